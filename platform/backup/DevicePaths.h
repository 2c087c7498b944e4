// Where the files of a backup go in a device folder. A backup names a file by a domain and a
// path relative to the domain's folder on the phone; only the files the product reads are
// restored: the message database (with its -wal and -shm), the message attachments, the address
// book, the call history of both layouts and the global preferences.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace backup {

// False for a path that could leave its domain's folder: absolute, empty, with a "." or ".."
// component, an empty component or a NUL.
bool isSafeRelativePath(std::string_view relativePath);

// The path in the device folder (relative to its root, "var/mobile/Library/SMS/sms.db"), or
// nothing when the file is not one that is restored. The path must be safe.
std::optional<std::string> devicePathFor(std::string_view domain, std::string_view relativePath);

}  // namespace backup

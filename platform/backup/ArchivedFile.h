// The file object of a manifest row (Manifest.db's Files.file): a keyed archive (a binary
// property list of "$objects" and "$top") whose root holds the file's Size and ProtectionClass
// and, in an encrypted backup, an EncryptionKey object whose "NS.data" is the protection class
// (4 bytes, little-endian) and the file's wrapped key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backup {

struct ArchivedFile {
  int64_t size = 0;
  std::optional<uint32_t> protectionClass;
  std::string wrappedKey;  // empty when the file is not encrypted
};

// Nothing when the bytes are not such an archive or its values have the wrong types.
std::optional<ArchivedFile> parseArchivedFile(std::string_view bytes);

}  // namespace backup

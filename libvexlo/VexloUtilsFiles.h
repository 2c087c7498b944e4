// The report folder, file tests and the shared date formatter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class AppType;

namespace ns {
class DateFormatter;
}

namespace VexloUtils {

// The process's home directory with "/Library/Preferences/Vexlo" appended; the same folder for
// every application type.
std::string defaultLocation(AppType appType);
// True when anything, file or folder, exists at the path.
bool isFolderAlreadyExists(std::string_view path);
// True only when this call created the folder (with any missing parents); logs either way.
bool createFolderAt(std::string_view path);

// True when the extension names an image type that Messages accepts as image media.
bool isImageFile(std::string_view path);
bool isPDFFile(std::string_view path);
// A value names an attachment file only when it is a path: it holds a "/".
bool isAttachmentPath(std::string_view text);

// The one date formatter of the process, created on first use.
ns::DateFormatter& dateFormatter();

}  // namespace VexloUtils

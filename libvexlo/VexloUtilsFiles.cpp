/*
 * Path helpers: the report folder under the process's home directory, a folder check and creation
 * that log their outcome, and file-type tests that look only at the lower-cased extension.
 * isAttachmentPath treats any text that contains a slash as a path.
 */
#include "libvexlo/VexloUtilsFiles.h"

#include <algorithm>
#include <array>

#include "libvexlo/VXLog.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TextCase.h"

namespace VexloUtils {

namespace {
// The extensions of the image types Messages takes as image media.
constexpr std::array<std::string_view, 14> kImageExtensions = {"jpg",  "jpeg", "jpe", "png",  "gif",
                                                               "heic", "heif", "tif", "tiff", "bmp",
                                                               "ico",  "webp", "dng", "avif"};
}  // namespace

// The application type is ignored, so every caller gets the same folder.
std::string defaultLocation(AppType /*appType*/) {
  return ns::appendingPathComponent(device::Process::current().homeDirectory(),
                                    "/Library/Preferences/Vexlo");
}

bool isFolderAlreadyExists(std::string_view path) {
  return ns::FileManager::defaultManager().fileExists(path);
}

bool createFolderAt(std::string_view path) {
  // Anything already at the path, a file included, gives false here without touching it. A false
  // result therefore does not by itself mean that creation failed.
  if (isFolderAlreadyExists(path)) {
    VXLogInfo("Folder already exists at '%@'.", path);
    return false;
  }
  ns::Error error;
  if (!ns::FileManager::defaultManager().createDirectory(path, &error)) {
    VXLogError("Unable to create directory %@, error : %@", path, error.localizedDescription());
    return false;
  }
  VXLogInfo("Folder successfully created at '%@'.", path);
  return true;
}

bool isImageFile(std::string_view path) {
  // Lower-casing makes "b.JPG" match. A name without a dot, such as "jpg", has no extension, and
  // "d.jpg.txt" yields only "txt", so neither counts as an image.
  std::string extension = ns::lowercased(ns::pathExtension(path));
  return std::find(kImageExtensions.begin(), kImageExtensions.end(), extension) !=
         kImageExtensions.end();
}

bool isPDFFile(std::string_view path) { return ns::lowercased(ns::pathExtension(path)) == "pdf"; }

bool isAttachmentPath(std::string_view text) { return text.find('/') != std::string_view::npos; }

}  // namespace VexloUtils

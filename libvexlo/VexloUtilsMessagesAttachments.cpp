/*
 * Turns stored attachment file names into paths from the root and sorts extensions into images or
 * PDFs versus other media, by a case-insensitive match against a fixed list.
 */
#include "libvexlo/VexloUtilsMessagesAttachments.h"

#include <strings.h>

#include <array>

namespace VexloUtils {

std::string attachmentPath(std::string_view filename) {
  if (filename.starts_with('~')) return "User" + std::string(filename.substr(1));
  return std::string(filename);
}

bool isImageOrPDFExtension(std::string_view extension) {
  // The extensions whose preferred uniform types conform to public.image or com.adobe.pdf.
  static constexpr std::array<std::string_view, 19> kImageOrPDF{
      "jpg", "jpeg", "jpe", "png", "gif", "heic", "heif", "tif", "tiff", "bmp",
      "ico", "webp", "dng", "cr2", "nef", "psd",  "tga",  "svg", "pdf"};
  for (std::string_view known : kImageOrPDF) {
    // The lengths are checked first so that strncasecmp compares whole strings; "jp" never matches
    // "jpg".
    if (known.size() == extension.size() &&
        strncasecmp(known.data(), extension.data(), known.size()) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace VexloUtils

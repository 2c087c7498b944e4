// Attachment paths and kinds for the message store query.
#pragma once

#include <string>
#include <string_view>

namespace VexloUtils {

// The stored "~/Library/SMS/Attachments/..." form as a path from the file-system root: a leading
// "~" becomes "User" (the link to the mobile user's home); a "~" elsewhere is part of a name.
std::string attachmentPath(std::string_view filename);

// True when a file-name extension names an image or a PDF document (any case); everything else,
// movies, sounds, contact cards, unknown or missing extensions, is other media.
bool isImageOrPDFExtension(std::string_view extension);

}  // namespace VexloUtils

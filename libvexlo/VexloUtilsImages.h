// Images of the settings bundle and square thumbnails of pictures and PDF documents.
//
// Every operation may run on any thread and keeps no state. Failures give nothing and a log
// line; a corrupt, truncated, empty or absurdly large file never ends the process or stalls it.
#pragma once

#include <memory>
#include <string>

namespace graphics {
class UIImage;
}

namespace VexloUtils {

// The settings bundle's folder on the device, where the image resources lie.
inline constexpr const char* kVexloBundleFolder =
    "/System/Library/PreferenceBundles/VexloSettings.bundle/";
// The side of a thumbnail when none is given.
inline constexpr double kThumbnailSide = 64;

// The image in the file at a device path, decoded in full; nothing when it cannot be read.
std::shared_ptr<graphics::UIImage> imageFromContentOfFile(const std::string& path);
// A resource of the settings bundle: a name without extension loads "<name>@<s>x.png" on a
// screen of scale s >= 2 and "<name>.png" otherwise; a name with an extension loads that file.
std::shared_ptr<graphics::UIImage> imageWithFileName(const std::string& name);

// The largest centred square of the image, scaled to ratio by ratio pixels at scale 1. Nothing
// (and an error line) without an image.
std::shared_ptr<graphics::UIImage> thumbnail(const std::shared_ptr<graphics::UIImage>& image,
                                             double ratio);
std::shared_ptr<graphics::UIImage> thumbnail(const std::shared_ptr<graphics::UIImage>& image);
// Thumbnails of the picture in a file, decoded at the smallest size that serves.
std::shared_ptr<graphics::UIImage> thumbnailFromFile(const std::string& path, double ratio);
std::shared_ptr<graphics::UIImage> thumbnailFromFile(const std::string& path);
// A 64-pixel thumbnail of the centre of a PDF document's first page, on white.
std::shared_ptr<graphics::UIImage> thumbnailForPDF(const std::string& path);

}  // namespace VexloUtils

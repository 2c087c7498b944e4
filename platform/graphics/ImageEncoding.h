// Encoding images into file formats: the stand-in for the platform's image representations
// (UIImagePNGRepresentation and friends). PNG, JPEG, TIFF and BMP go through gdk-pixbuf; GIF is
// written here (gdk-pixbuf cannot save it) with a palette of the image's exact colours.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace graphics {

class UIImage;

enum class ImageFileType { PNG, JPEG, TIFF, BMP, GIF };

// The encoded bytes, or nothing when the encoder fails (for GIF: more than 256 colours).
// quality (0 to 1) matters for JPEG only.
std::optional<ns::Data> imageRepresentation(const UIImage& image, ImageFileType type,
                                            double quality = 0.9);
inline std::optional<ns::Data> UIImagePNGRepresentation(const UIImage& image) {
  return imageRepresentation(image, ImageFileType::PNG);
}
inline std::optional<ns::Data> UIImageJPEGRepresentation(const UIImage& image, double quality) {
  return imageRepresentation(image, ImageFileType::JPEG, quality);
}

}  // namespace graphics

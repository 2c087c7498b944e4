// Bitmap images: decoded from files with gdk-pixbuf (PNG, JPEG, GIF, TIFF, BMP, WebP, HEIC and
// whatever other loaders are installed), held as cairo ARGB32 surfaces, cropped and scaled with
// cairo. An image is immutable once made, so it may be shared between threads and records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace graphics {

// One pixel, not premultiplied.
struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const RGBA&) const = default;
};

class UIImage : public ns::Object {
 public:
  // Pictures with more pixels than this are refused before they are decoded: a corrupt or
  // hostile header must not make us allocate gigabytes.
  static constexpr int64_t kMaxPixelCount = 100'000'000;

  // Decodes the file at a device path in full. A file name ending in "@2x" or "@3x" before its
  // extension gives an image of that scale. On failure returns null and describes why in error.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path,
                                                          ns::Error* error = nullptr);
  // Decodes at a reduced size whose shorter side is at least minShortSide pixels (never larger
  // than the picture): JPEG decodes a fraction of the work this way. The embedded orientation is
  // applied in both cases.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path,
                                                          double minShortSide, ns::Error* error);
  // An image of the given pixel size filled by pixel(x, y); for pictures drawn in code.
  static std::shared_ptr<UIImage> imageWithPixels(int width, int height, double scale,
                                                  const std::function<RGBA(int x, int y)>& pixel);
  // Takes its own reference to an ARGB32 image surface.
  UIImage(cairo_surface_t* surface, double scale);
  ~UIImage() override;
  UIImage(const UIImage&) = delete;
  UIImage& operator=(const UIImage&) = delete;

  // Size in points: pixels divided by the scale.
  CGSize size() const;
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;
  RGBA pixelAt(int x, int y) const;

  // The pixels inside rect (in pixels, made integral outwards and clipped to the image), at
  // scale 1; null when nothing is left.
  std::shared_ptr<UIImage> croppedToRect(CGRect rect) const;
  // The whole image drawn scaled into width by height pixels, at scale 1.
  std::shared_ptr<UIImage> scaledToSize(int width, int height) const;

  cairo_surface_t* cairoSurface() const { return surface_; }
  std::string description() const override;

 private:
  cairo_surface_t* surface_;
  double scale_;
};

}  // namespace graphics

#include "libvexlo/VexloUtilsImages.h"

#include <algorithm>
#include <cmath>

#include "libvexlo/VXLog.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIScreen.h"

namespace VexloUtils {

namespace {

// Thumbnail sides beyond this are refused: a thumbnail is a small picture by definition.
constexpr double kMaxThumbnailSide = 4096;

bool usableSide(double ratio) {
  return std::isfinite(ratio) && ratio >= 1 && ratio <= kMaxThumbnailSide;
}

// Why a picture could not be had: the decoder's message, or the file system's.
std::string reason(const ns::Error& error) {
  std::string message = error.underlyingMessage();
  return message.empty() ? error.localizedDescription() : message;
}

// The largest centred square of a w by h area.
graphics::CGRect centredSquare(double w, double h) {
  if (w > h) return graphics::CGRect::make((w - h) / 2, 0, h, h);
  return graphics::CGRect::make(0, (h - w) / 2, w, w);
}

}  // namespace

std::shared_ptr<graphics::UIImage> imageFromContentOfFile(const std::string& path) {
  ns::Error error;
  auto image = graphics::UIImage::imageWithContentsOfFile(path, &error);
  if (!image) VXLogError("Unable to load image at '%@': %@", path, reason(error));
  return image;
}

std::shared_ptr<graphics::UIImage> imageWithFileName(const std::string& name) {
  std::string path = ns::appendingPathComponent(kVexloBundleFolder, name);
  if (ns::pathExtension(path).empty()) {
    double scale = graphics::UIScreen::mainScreen().scale();
    std::string suffix = scale >= 2.0
                             ? ns::stringWithFormat("@%dx.png", static_cast<int64_t>(scale))
                             : std::string(".png");
    path = ns::stringWithFormat("%@%@", path, suffix);
  }
  return imageFromContentOfFile(path);
}

std::shared_ptr<graphics::UIImage> thumbnail(const std::shared_ptr<graphics::UIImage>& image,
                                             double ratio) {
  if (!image) {
    VXLogError("Image is nil, hence unable to generate thumbnail.");
    return nullptr;
  }
  if (!usableSide(ratio)) {
    VXLogError("Thumbnail side %@ is out of range.", ratio);
    return nullptr;
  }
  // The square is cut in the bitmap's pixels; the image's points are pixels divided by its scale.
  auto square = image->croppedToRect(centredSquare(image->pixelWidth(), image->pixelHeight()));
  int side = static_cast<int>(std::lround(ratio));
  return square ? square->scaledToSize(side, side) : nullptr;
}

std::shared_ptr<graphics::UIImage> thumbnail(const std::shared_ptr<graphics::UIImage>& image) {
  return thumbnail(image, kThumbnailSide);
}

std::shared_ptr<graphics::UIImage> thumbnailFromFile(const std::string& path, double ratio) {
  std::shared_ptr<graphics::UIImage> image;
  if (usableSide(ratio)) {
    ns::Error error;
    image = graphics::UIImage::imageWithContentsOfFile(path, std::ceil(ratio), &error);
    if (!image) VXLogError("Unable to load image at '%@': %@", path, reason(error));
  }
  return thumbnail(image, ratio);
}

std::shared_ptr<graphics::UIImage> thumbnailFromFile(const std::string& path) {
  return thumbnailFromFile(path, kThumbnailSide);
}

std::shared_ptr<graphics::UIImage> thumbnailForPDF(const std::string& path) {
  ns::Error error;
  auto document = graphics::PDFDocument::open(path, &error);
  if (!document) {
    VXLogError("Unable to open PDF document at '%@': %@", path, reason(error));
    return thumbnail(nullptr);
  }
  graphics::CGSize page = document->pageSize(0);
  if (!(page.width > 0 && page.height > 0 && std::isfinite(page.width) &&
        std::isfinite(page.height))) {
    VXLogError("PDF document at '%@' has no first page to show.", path);
    return thumbnail(nullptr);
  }
  // Rendering the centred square straight at thumbnail size gives what rendering the whole page
  // and cutting the square would, without a page-sized bitmap.
  int side = static_cast<int>(kThumbnailSide);
  return document->renderPage(0, centredSquare(page.width, page.height), side, side);
}

}  // namespace VexloUtils

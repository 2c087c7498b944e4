/*
 * Loads pictures from files into cairo ARGB32 surfaces wrapped in UIImage, and crops, scales and
 * samples them. load reads the file and, for a reduced decode, first tries decodeExifThumbnail.
 * Otherwise it calls decode, which feeds the bytes to a gdk-pixbuf loader whose signal handlers
 * fill a LoadState on decode's stack: they refuse oversized pictures, shrink JPEG decodes and
 * record which rows arrived. The upright pixbuf is then premultiplied into a surface by
 * surfaceFromPixbuf and scaled down to the asked short side. A failure returns null with a reason
 * in the caller's ns::Error; each UIImage takes its own surface reference, so creators destroy
 * theirs after wrapping.
 */
#include "platform/graphics/UIImage.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/JPEGExif.h"
#include "platform/graphics/UIImageLibraryLog.h"

namespace graphics {

namespace {

// Bytes handed to the loader per write, 256 KiB; between writes decode checks whether
// size-prepared has refused the picture.
constexpr size_t kFeedChunk = 256 * 1024;

// Shared between decode and the three signal handlers through the user-data pointer; it lives on
// decode's stack, so the loader is closed and released before decode returns.
struct LoadState {
  double minShortSide = 0;  // 0: full size
  // The size the header claims, before any reduction; it goes into the refusal message.
  int width = 0;
  int height = 0;
  // Set when the claimed size is zero, negative or over kMaxPixelCount; it stops the feeding and
  // decides the error.
  bool refused = false;
  // Chooses which completeness check decode applies after closing.
  bool isJPEG = false;
  int preparedHeight = 0;  // rows of the loader's picture
  int updatedBottom = 0;   // lowest row decoded so far
};

// Records the height the loader actually allocated, which is the reduced height when set_size
// shrank a JPEG; compared with updatedBottom for other formats.
void onAreaPrepared(GdkPixbufLoader* loader, gpointer data) {
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pixbuf) static_cast<LoadState*>(data)->preparedHeight = gdk_pixbuf_get_height(pixbuf);
}

// Areas may be reported in any order, hence the max: updates covering rows 0 to 16 and 16 to 32
// leave 32.
void onAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  state->updatedBottom = std::max(state->updatedBottom, y + height);
}

// Runs once the header is read, before pixels are allocated. The product is taken in 64 bits
// because 200,000 by 200,000 (4e10) overflows int, while 2,000,000,000 by 1 fits int but still
// exceeds kMaxPixelCount.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* state = static_cast<LoadState*>(data);
  state->width = width;
  state->height = height;
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > UIImage::kMaxPixelCount) {
    state->refused = true;
    // A zero size makes the loaders give up before they allocate the picture.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  double shortSide = std::min(width, height);
  // Only JPEG decodes less work at a smaller size (DCT scaling); other formats decode in full and
  // are scaled afterwards, which also lets area-updated tell whether every row arrived.
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  // The name is a newly allocated string, freed below; a loader that has no format yet gives null,
  // which counts as not JPEG.
  gchar* name = format ? gdk_pixbuf_format_get_name(format) : nullptr;
  state->isJPEG = name && std::string_view(name) == "jpeg";
  g_free(name);
  // Only shrinks: a picture whose short side is at most minShortSide decodes at full size.
  if (state->isJPEG && state->minShortSide > 0 && shortSide > state->minShortSide) {
    // Example: 1200 by 900 asked for 64 gives f = 64/900, so the loader is asked for ceil(85.3) =
    // 86 by 64. Ceil keeps the short side at least minShortSide, and max(1, ...) keeps a sliver
    // picture at least one pixel wide.
    double f = state->minShortSide / shortSide;
    gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::ceil(width * f))),
                               std::max(1, static_cast<int>(std::ceil(height * f))));
  }
}

// A complete JPEG ends with the end-of-image marker, possibly followed by padding.
bool endsWithJPEGEnd(std::string_view bytes) {
  // Trailing zero bytes are skipped first, so an empty or all-zero input is incomplete. The marker
  // is then searched for only from 4096 bytes before the last non-zero byte, so an earlier marker
  // does not count.
  size_t end = bytes.find_last_not_of('\0');
  if (end == std::string::npos) return false;
  size_t from = end > 4096 ? end - 4096 : 0;
  return bytes.find("\xff\xd9", from) != std::string::npos;
}

// Premultiplied native-endian ARGB32 from gdk-pixbuf's straight RGB(A) bytes.
cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf) {
  int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  // Only 8-bit samples with at least three channels are converted; for anything else load reports
  // an unsupported pixel format.
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo needs a flush before its data is written directly and mark_dirty afterwards.
  cairo_surface_flush(s);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    // Each side is addressed by its own stride, since either may pad rows beyond the pixels.
    const guchar* p = src + static_cast<size_t>(y) * srcStride;
    auto* q = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
    for (int x = 0; x < w; ++x, p += channels) {
      uint32_t a = alpha ? p[3] : 255;
      // Premultiplies with rounding: c = 200 at a = 128 gives (25600 + 127) / 255 = 100. Pictures
      // without alpha take a = 255, which leaves every channel unchanged.
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      // Cairo's ARGB32 pixel is a native-endian 32-bit word with alpha in the top byte, so the
      // word is built arithmetically rather than byte by byte.
      q[x] = (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// "name@2x.png" -> 2; anything else -> 1.
double scaleFromFileName(const std::string& path) {
  std::string base = ns::deletingPathExtension(ns::lastPathComponent(path));
  size_t n = base.size();
  if (n >= 3 && base[n - 3] == '@' && base[n - 2] >= '1' && base[n - 2] <= '9' &&
      base[n - 1] == 'x') {
    return base[n - 2] - '0';
  }
  return 1;
}

// Decodes bytes into an upright pixbuf (owned by the caller), or returns null and says why.
// orientation, when not 0, stands in for the EXIF orientation that bytes do not carry.
GdkPixbuf* decode(std::string_view bytes, double minShortSide, int orientation, std::string& why) {
  // The handlers are connected before any byte is written, because size-prepared fires during the
  // first writes.
  LoadState state;
  state.minShortSide = minShortSide;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &state);
  g_signal_connect(loader, "area-prepared", G_CALLBACK(onAreaPrepared), &state);
  g_signal_connect(loader, "area-updated", G_CALLBACK(onAreaUpdated), &state);
  GError* gerror = nullptr;
  bool ok = true;
  // Fed in chunks so that a refused size stops the decoding early.
  for (size_t at = 0; ok && at < bytes.size() && !state.refused; at += kFeedChunk) {
    size_t n = std::min(kFeedChunk, bytes.size() - at);
    ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()) + at, n,
                                 &gerror);
  }
  GError* closeError = nullptr;
  // Close is called even after a refusal or a write error. Its error is collected only when the
  // writes succeeded, so a write error is the one reported.
  bool closed = gdk_pixbuf_loader_close(loader, ok ? &closeError : nullptr);
  // The reasons are checked in order of precedence: a refused size wins over the loader errors
  // that refusal also causes, and both win over the truncation checks.
  if (state.refused) {
    why = ns::stringWithFormat("the picture claims %d by %d pixels", state.width, state.height);
  } else if (!ok || !closed) {
    GError* e = gerror ? gerror : closeError;
    why = e ? e->message : "the picture cannot be decoded";
  } else if (state.isJPEG && !endsWithJPEGEnd(bytes)) {
    // libjpeg fills a file that ends early with grey rows and reports success.
    why = "the JPEG data ends early";
  } else if (!state.isJPEG && state.updatedBottom < state.preparedHeight) {
    // Some loaders (PNG) accept a file that ends early and leave the missing rows empty.
    why = ns::stringWithFormat("the file ends after %d of %d rows", state.updatedBottom,
                               state.preparedHeight);
  }
  if (gerror) g_error_free(gerror);
  if (closeError) g_error_free(closeError);
  // The loader owns this pixbuf; only the oriented result below belongs to the caller, and the
  // loader is released after it is made.
  GdkPixbuf* pixbuf = why.empty() ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (why.empty() && !pixbuf) why = "the picture cannot be decoded";
  GdkPixbuf* oriented = nullptr;
  if (pixbuf) {
    // Values 0 and 1 leave the orientation the decoded bytes carry themselves.
    if (orientation > 1) {
      gdk_pixbuf_set_option(pixbuf, "orientation", std::to_string(orientation).c_str());
    }
    oriented = gdk_pixbuf_apply_embedded_orientation(pixbuf);
    if (!oriented) why = "the picture cannot be turned upright";
  }
  g_object_unref(loader);
  return oriented;
}

// A camera's embedded preview (about 160 by 120) decodes in a fraction of a millisecond where
// even a reduced decode of the picture takes tens. It serves when it is large enough and shows
// the whole picture: same proportions, so no letterbox bars. The picture itself must be complete,
// so that a damaged file is refused whether or not it carries a preview.
GdkPixbuf* decodeExifThumbnail(std::string_view bytes, double minShortSide) {
  // Any null return here makes load fall back to decoding the picture itself.
  JPEGHeader header = readJPEGHeader(bytes);
  if (header.thumbnail.empty() || header.width <= 0 || header.height <= 0 ||
      !endsWithJPEGEnd(bytes)) {
    return nullptr;
  }
  std::string why;
  // Decoded at full size; the picture's orientation is passed in because the thumbnail is turned
  // the same way.
  GdkPixbuf* pixbuf = decode(header.thumbnail, 0, header.orientation, why);
  if (!pixbuf) return nullptr;
  // Compared upright against the picture's stored size turned the same way.
  bool turned = header.orientation >= 5;
  double w = turned ? header.height : header.width, h = turned ? header.width : header.height;
  double tw = gdk_pixbuf_get_width(pixbuf), th = gdk_pixbuf_get_height(pixbuf);
  // Cross-multiplied aspect test with a 2% tolerance. A 160 by 120 preview of a 1200 by 900
  // picture gives 144000 - 144000 = 0 and is kept. Against 1600 by 900 it gives 48000, beyond 0.02
  // * 120 * 1600 = 3840, so it is dropped.
  bool sameShape = std::abs(tw * h - th * w) <= 0.02 * th * w;
  // A preview of 80 by 60 asked for 64 is too small and is released.
  if (!sameShape || std::min(tw, th) < minShortSide) {
    g_object_unref(pixbuf);
    return nullptr;
  }
  return pixbuf;
}

// minShortSide 0 means a full decode; the public reduced overload passes at least 1.
std::shared_ptr<UIImage> load(const std::string& path, double minShortSide, ns::Error* error) {
  // Installed before decoding, so messages from this decode already reach the log.
  routeImageLibraryMessagesToLog();
  auto fail = [&](const std::string& why) -> std::shared_ptr<UIImage> {
    if (error) *error = ns::Error::withMessage(EINVAL, why);
    return nullptr;
  };
  ns::Error readError;
  auto bytes = ns::FileManager::defaultManager().contentsAtPath(path, &readError);
  if (!bytes) {
    if (error) *error = readError;
    return nullptr;
  }
  // Checked before decoding so that an empty file gets its own reason.
  if (bytes->empty()) return fail("the file is empty");

  std::string why;
  // The preview is tried only for reduced decodes.
  GdkPixbuf* pixbuf = minShortSide > 0 ? decodeExifThumbnail(*bytes, minShortSide) : nullptr;
  if (!pixbuf) pixbuf = decode(*bytes, minShortSide, 0, why);
  if (!pixbuf) return fail(why);
  cairo_surface_t* surface = surfaceFromPixbuf(pixbuf);
  g_object_unref(pixbuf);
  if (!surface) return fail("the picture's pixel format is not supported");
  // Reduced images get scale 1; only full decodes take an @Nx scale from the file name.
  auto image = std::make_shared<UIImage>(surface, minShortSide > 0 ? 1 : scaleFromFileName(path));
  cairo_surface_destroy(surface);
  double shortSide = std::min(image->pixelWidth(), image->pixelHeight());
  // Pictures that were not reduced while loading, and previews larger than asked, are scaled down
  // here with the same rounding as onSizePrepared. A JPEG the loader already made 86 by 64 for 64
  // has its short side equal to minShortSide and is left alone.
  if (minShortSide > 0 && shortSide > minShortSide) {
    double f = minShortSide / shortSide;
    image = image->scaledToSize(std::max(1, static_cast<int>(std::ceil(image->pixelWidth() * f))),
                                std::max(1, static_cast<int>(std::ceil(image->pixelHeight() * f))));
  }
  // scaledToSize gives null for a non-positive size or one over kMaxPixelCount.
  if (!image) return fail("the picture cannot be scaled");
  return image;
}

}  // namespace

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path,
                                                          ns::Error* error) {
  return load(path, 0, error);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path,
                                                          double minShortSide, ns::Error* error) {
  // Clamped to at least 1, so a zero or negative request still takes the reduced path and scale 1.
  return load(path, std::max(1.0, minShortSide), error);
}

std::shared_ptr<UIImage> UIImage::imageWithPixels(int width, int height, double scale,
                                                  const std::function<RGBA(int, int)>& pixel) {
  // The same limits as decoding.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixelCount) {
    return nullptr;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      RGBA c = pixel(x, y);
      // Premultiplies the callback's straight colour with the same rounding as surfaceFromPixbuf.
      auto mul = [&c](uint32_t v) { return (v * c.a + 127) / 255; };
      row[x] = (uint32_t{c.a} << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
    }
  }
  cairo_surface_mark_dirty(s);
  auto image = std::make_shared<UIImage>(s, scale);
  cairo_surface_destroy(s);
  return image;
}

// A scale of zero or less becomes 1, so size() never divides by zero.
UIImage::UIImage(cairo_surface_t* surface, double scale)
    : surface_(cairo_surface_reference(surface)), scale_(scale > 0 ? scale : 1) {}

UIImage::~UIImage() { cairo_surface_destroy(surface_); }

int UIImage::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int UIImage::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

CGSize UIImage::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

RGBA UIImage::pixelAt(int x, int y) const {
  // Outside the image gives all-zero transparent black.
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return {};
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  uint32_t v = *reinterpret_cast<const uint32_t*>(
      data + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_) + 4 * x);
  uint32_t a = v >> 24;
  // Undoes premultiplication with rounding: stored 100 at alpha 128 gives (25500 + 64) / 128 =
  // 199. A fully transparent pixel has no colour left and gives 0.
  auto un = [a](uint32_t c) { return static_cast<uint8_t>(a ? (c * 255 + a / 2) / a : 0); };
  return {un((v >> 16) & 0xff), un((v >> 8) & 0xff), un(v & 0xff), static_cast<uint8_t>(a)};
}

std::shared_ptr<UIImage> UIImage::croppedToRect(CGRect rect) const {
  // The rect is rounded outwards, then clipped: (250, -10, 100, 50) on a 300 by 100 image gives x
  // 250 to 300 and y 0 to 40, a 50 by 40 result.
  double x0 = std::max(0.0, std::floor(rect.minX()));
  double y0 = std::max(0.0, std::floor(rect.minY()));
  double x1 = std::min<double>(pixelWidth(), std::ceil(rect.maxX()));
  double y1 = std::min<double>(pixelHeight(), std::ceil(rect.maxY()));
  // A rect lying wholly outside, such as one starting past the right edge, leaves nothing and
  // gives null.
  if (!(x1 > x0 && y1 > y0)) return nullptr;
  int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // SOURCE copies the pixels, alpha included, instead of blending them over the new surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // Offsetting the source by the crop's corner puts that corner at the origin.
  cairo_set_source_surface(cr, surface_, -x0, -y0);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto image = std::make_shared<UIImage>(s, 1);
  cairo_surface_destroy(s);
  return image;
}

std::shared_ptr<UIImage> UIImage::scaledToSize(int width, int height) const {
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixelCount) {
    return nullptr;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  // Separate factors map the whole source onto the target, so the proportions follow the asked
  // size.
  cairo_scale(cr, static_cast<double>(width) / pixelWidth(),
              static_cast<double>(height) / pixelHeight());
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // PAD keeps the edge pixels from blending with transparency outside the picture.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto image = std::make_shared<UIImage>(s, 1);
  cairo_surface_destroy(s);
  return image;
}

std::string UIImage::description() const {
  CGSize s = size();
  return ns::stringWithFormat("<UIImage: %@ x %@, scale %@>", s.width, s.height, scale_);
}

}  // namespace graphics

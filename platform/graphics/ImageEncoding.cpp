/*
 * Turns a UIImage into encoded file bytes. PNG, TIFF and BMP copy the pixels into an RGBA
 * gdk-pixbuf and save it to memory; JPEG first copies them into a pixbuf without alpha. GIF
 * bypasses gdk-pixbuf: encodeGIF builds a palette of the image's exact colours, BitWriter packs
 * each pixel's index as a 9-bit LZW literal, and the bytes are cut into GIF sub-blocks.
 */
#include "platform/graphics/ImageEncoding.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/graphics/UIImage.h"

namespace graphics {

namespace {

// Returns a pixbuf the caller must unref, or null when allocation fails; rows are reached through
// the rowstride, which may exceed 4 × width.
GdkPixbuf* pixbufFrom(const UIImage& image) {
  int w = image.pixelWidth(), h = image.pixelHeight();
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  if (!pixbuf) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBA c = image.pixelAt(x, y);
      guchar* p = pixels + static_cast<size_t>(y) * stride + 4 * x;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  return pixbuf;
}

// Appends codes of `width` bits, least significant bit first, as GIF wants.
struct BitWriter {
  std::string bytes;
  uint32_t accumulator = 0;
  int bits = 0;
  // New bits go above the pending ones and whole bytes leave from the bottom: put(256, 9) on an
  // empty writer emits 0x00 and keeps one bit set.
  void put(uint32_t code, int width) {
    accumulator |= code << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(static_cast<char>(accumulator & 0xff));
      accumulator >>= 8;
      bits -= 8;
    }
  }
  void finish() {
    if (bits > 0) bytes.push_back(static_cast<char>(accumulator & 0xff));
    accumulator = 0, bits = 0;
  }
};

// Little-endian: 300 becomes 0x2C then 0x01.
void put16(std::string& out, int v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
}

// A GIF of 8-bit palette indices. Every index is sent as a literal code and the code table is
// reset before it would need 10-bit codes, which keeps the encoder trivial and still valid.
std::optional<ns::Data> encodeGIF(const UIImage& image) {
  int w = image.pixelWidth(), h = image.pixelHeight();
  if (w > 0xffff || h > 0xffff) return std::nullopt;
  // Keyed by RGB alone, so alpha is dropped; indices follow first appearance, and a 257th distinct
  // colour fails the encoding.
  std::map<uint32_t, uint8_t> palette;
  std::vector<uint8_t> indices;
  indices.reserve(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBA c = image.pixelAt(x, y);
      uint32_t key = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      auto [it, added] = palette.emplace(key, static_cast<uint8_t>(palette.size()));
      if (added && palette.size() > 256) return std::nullopt;
      indices.push_back(it->second);
    }
  }
  std::string out = "GIF89a";
  put16(out, w);
  put16(out, h);
  out.push_back(static_cast<char>(0xf7));  // global table of 256 entries
  out.push_back(0);
  out.push_back(0);
  std::string table(256 * 3, '\0');
  for (auto [rgb, i] : palette) {
    table[3 * i] = static_cast<char>(rgb >> 16);
    table[3 * i + 1] = static_cast<char>((rgb >> 8) & 0xff);
    table[3 * i + 2] = static_cast<char>(rgb & 0xff);
  }
  out += table;
  // Image descriptor for the whole screen from (0, 0), with no local table and no interlacing.
  out.push_back(',');
  put16(out, 0);
  put16(out, 0);
  put16(out, w);
  put16(out, h);
  out.push_back(0);
  out.push_back(8);  // minimum code size
  constexpr uint32_t kClear = 256, kEnd = 257;
  BitWriter bits;
  bits.put(kClear, 9);
  int sinceClear = 0;
  for (uint8_t index : indices) {
    // After a clear the decoder adds one table entry per code from 258 on; clearing every 250
    // codes keeps its next code under 512, so codes never have to grow to 10 bits.
    if (sinceClear == 250) {
      bits.put(kClear, 9);
      sinceClear = 0;
    }
    bits.put(index, 9);
    ++sinceClear;
  }
  bits.put(kEnd, 9);
  bits.finish();
  // Sub-blocks of at most 255 bytes, each after its length: 600 bytes go out as 255, 255 and 90,
  // then the 0 terminator.
  for (size_t at = 0; at < bits.bytes.size(); at += 255) {
    size_t n = std::min<size_t>(255, bits.bytes.size() - at);
    out.push_back(static_cast<char>(n));
    out.append(bits.bytes, at, n);
  }
  out.push_back(0);
  out.push_back(';');
  return ns::Data{std::move(out)};
}

}  // namespace

std::optional<ns::Data> imageRepresentation(const UIImage& image, ImageFileType type,
                                            double quality) {
  if (type == ImageFileType::GIF) return encodeGIF(image);
  GdkPixbuf* pixbuf = pixbufFrom(image);
  if (!pixbuf) return std::nullopt;
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  gboolean ok = FALSE;
  switch (type) {
    case ImageFileType::PNG:
      ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
      break;
    case ImageFileType::JPEG: {
      // JPEG has no alpha channel.
      GdkPixbuf* opaque = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, gdk_pixbuf_get_width(pixbuf),
                                         gdk_pixbuf_get_height(pixbuf));
      for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
        // Alpha is dropped without blending, so a transparent pixel keeps whatever colour it
        // stores.
        const guchar* s = gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf);
        guchar* d = gdk_pixbuf_get_pixels(opaque) + y * gdk_pixbuf_get_rowstride(opaque);
        for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
          d[3 * x] = s[4 * x], d[3 * x + 1] = s[4 * x + 1], d[3 * x + 2] = s[4 * x + 2];
        }
      }
      // Quality 0.9 gives "90"; out-of-range values clamp, so 0 gives 1.
      std::string q =
          std::to_string(std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100));
      ok = gdk_pixbuf_save_to_buffer(opaque, &buffer, &size, "jpeg", &error, "quality", q.c_str(),
                                     nullptr);
      g_object_unref(opaque);
      break;
    }
    case ImageFileType::TIFF:
      ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "tiff", &error, nullptr);
      break;
    case ImageFileType::BMP:
      ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "bmp", &error, nullptr);
      break;
    case ImageFileType::GIF:
      break;
  }
  g_object_unref(pixbuf);
  if (error) g_error_free(error);
  std::optional<ns::Data> result;
  // The bytes are copied out so the gdk buffer can be freed right after.
  if (ok) result = ns::Data{std::string(buffer, size)};
  g_free(buffer);
  return result;
}

}  // namespace graphics

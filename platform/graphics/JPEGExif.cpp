/*
 * Reads a JPEG's frame size, EXIF orientation and embedded preview from its markers, and builds
 * files carrying such a preview. readJPEGHeader walks the segments after SOI and passes APP1
 * bodies to readExif, which reads them through Tiff in their declared byte order: orientation from
 * IFD0, the preview's offset and length from IFD1. jpegWithExifThumbnail writes the same layout
 * big-endian and inserts it after SOI.
 */
#include "platform/graphics/JPEGExif.h"

#include <cstdint>
#include <optional>

namespace graphics {

namespace {

constexpr uint16_t kTagCompression = 0x0103;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagThumbnailOffset = 0x0201;
constexpr uint16_t kTagThumbnailLength = 0x0202;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

uint16_t be16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]));
}

// The TIFF structure inside the EXIF segment, in its own byte order; every read is bounds-checked.
class Tiff {
 public:
  explicit Tiff(std::string_view bytes) : bytes_(bytes) {}
  bool valid() const {
    return bytes_.size() >= 8 && (bytes_.substr(0, 2) == "II" || bytes_.substr(0, 2) == "MM") &&
           u16(2) == 42;
  }
  std::optional<uint32_t> u16(size_t at) const {
    // Tested as a subtraction, so a huge offset read from the file cannot wrap past the end.
    if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at + i])); };
    return little() ? b(0) | b(1) << 8 : b(0) << 8 | b(1);
  }
  std::optional<uint32_t> u32(size_t at) const {
    auto a = u16(at), b = u16(at + 2);
    if (!a || !b) return std::nullopt;
    return little() ? *a | *b << 16 : *a << 16 | *b;
  }
  // Calls entry(tag, value) for each SHORT or LONG entry of the IFD at offset; returns the offset
  // of the next IFD (0: none).
  template <typename F>
  uint32_t forEachEntry(uint32_t offset, F entry) const {
    // Entries are 12 bytes: tag, type, count, then a value field at +8 whose first two bytes hold
    // a SHORT. An IFD at 8 with one entry has its next offset at 8 + 2 + 12 = 22. An entry running
    // past the end stops the walk with no next IFD.
    auto count = u16(offset);
    if (!count) return 0;
    for (uint32_t i = 0; i < *count; ++i) {
      size_t at = offset + 2 + 12 * static_cast<size_t>(i);
      auto tag = u16(at), type = u16(at + 2);
      if (!tag || !type) return 0;
      std::optional<uint32_t> value = *type == kTypeShort  ? u16(at + 8)
                                      : *type == kTypeLong ? u32(at + 8)
                                                           : std::nullopt;
      if (value) entry(static_cast<uint16_t>(*tag), *value);
    }
    return u32(offset + 2 + 12 * static_cast<size_t>(*count)).value_or(0);
  }
  std::string_view bytes() const { return bytes_; }

 private:
  bool little() const { return bytes_[0] == 'I'; }
  std::string_view bytes_;
};

void readExif(std::string_view segment, JPEGHeader& header) {
  // TIFF offsets count from just after this 6-byte header.
  if (segment.size() < 6 || segment.substr(0, 6) != std::string_view("Exif\0\0", 6)) return;
  Tiff tiff(segment.substr(6));
  if (!tiff.valid()) return;
  uint32_t ifd1 = tiff.forEachEntry(tiff.u32(4).value_or(0), [&](uint16_t tag, uint32_t value) {
    if (tag == kTagOrientation && value >= 1 && value <= 8)
      header.orientation = static_cast<int>(value);
  });
  if (ifd1 == 0) return;
  uint32_t offset = 0, length = 0;
  tiff.forEachEntry(ifd1, [&](uint16_t tag, uint32_t value) {
    if (tag == kTagThumbnailOffset) offset = value;
    if (tag == kTagThumbnailLength) length = value;
  });
  std::string_view all = tiff.bytes();
  // A subtraction again, so offset + length cannot overflow; the preview, when kept, is a view
  // into the caller's bytes.
  if (length < 4 || offset >= all.size() || all.size() - offset < length) return;
  std::string_view thumbnail = all.substr(offset, length);
  if (thumbnail.substr(0, 2) == "\xff\xd8") header.thumbnail = thumbnail;
}

}  // namespace

JPEGHeader readJPEGHeader(std::string_view bytes) {
  JPEGHeader header;
  if (bytes.size() < 4 || bytes.substr(0, 2) != "\xff\xd8") return header;
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<uint8_t>(bytes[at]) != 0xff) return header;
    uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length
      at += 2;
      continue;
    }
    // The length counts its own two bytes, so the body is length - 2 bytes from at + 4; at + 4 ≤
    // size keeps the next check's subtraction from wrapping.
    size_t length = be16(bytes, at + 2);
    if (length < 2 || bytes.size() - at - 2 < length) return header;
    std::string_view segment = bytes.substr(at + 4, length - 2);
    // APP1 segments are tried until one yields a preview; a non-EXIF one returns early in
    // readExif.
    if (marker == 0xe1 && header.thumbnail.empty()) readExif(segment, header);
    // SOF0 to SOF15, less C4, C8 and CC, which are not frame headers.
    bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (segment.size() >= 5) {
        header.height = be16(segment, 1);
        header.width = be16(segment, 3);
      }
      return header;
    }
    // After SOS comes entropy-coded data, not markers.
    if (marker == 0xda || marker == 0xd9) return header;
    at += 2 + length;
  }
  return header;
}

std::string jpegWithExifThumbnail(std::string_view jpeg, std::string_view thumbnail,
                                  int orientation) {
  if (jpeg.size() < 4 || jpeg.substr(0, 2) != "\xff\xd8") return {};
  std::string tiff;
  auto put16 = [&](uint32_t v) {
    tiff.push_back(static_cast<char>(v >> 8));
    tiff.push_back(static_cast<char>(v));
  };
  auto put32 = [&](uint32_t v) {
    put16(v >> 16);
    put16(v & 0xffff);
  };
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    put16(tag);
    put16(type);
    put32(1);
    if (type == kTypeShort) {
      put16(value);
      put16(0);
    } else {
      put32(value);
    }
  };
  // IFD0 has 1 entry (2 + 12 + 4 bytes), so IFD1 sits at 26; IFD1 has 3 (2 + 36 + 4), so the
  // preview starts at 68. The writes below must match these counts and this order.
  constexpr uint32_t kIfd0 = 8, kIfd1 = kIfd0 + 2 + 12 + 4, kData = kIfd1 + 2 + 3 * 12 + 4;
  tiff += "MM";
  put16(42);
  put32(kIfd0);
  put16(1);
  entry(kTagOrientation, kTypeShort, static_cast<uint32_t>(orientation));
  put32(kIfd1);
  put16(3);
  entry(kTagCompression, kTypeShort, 6);  // 6: JPEG-compressed preview
  entry(kTagThumbnailOffset, kTypeLong, kData);
  entry(kTagThumbnailLength, kTypeLong, static_cast<uint32_t>(thumbnail.size()));
  put32(0);
  tiff += thumbnail;
  std::string segment = std::string("Exif\0\0", 6) + tiff;
  // The length field counts itself and has 16 bits, so the preview can be at most 65535 - 2 - 6 -
  // 68 = 65459 bytes.
  if (segment.size() + 2 > 0xffff) return {};
  // Placed right after SOI, ahead of every existing segment.
  std::string out(jpeg.substr(0, 2));
  out += "\xff\xe1";
  out.push_back(static_cast<char>((segment.size() + 2) >> 8));
  out.push_back(static_cast<char>((segment.size() + 2) & 0xff));
  out += segment;
  out += jpeg.substr(2);
  return out;
}

}  // namespace graphics

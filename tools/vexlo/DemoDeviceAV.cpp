// Sound and movie attachments of the demo: a Core Audio Format file of linear PCM and a QuickTime
// movie of uncompressed frames, both written field by field (big-endian, as the formats are).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

#include "tools/vexlo/DemoDeviceMedia.h"

namespace demo::media {

namespace {

class BigEndian {
 public:
  BigEndian& u8(uint8_t v) { return bytes(std::string_view(reinterpret_cast<char*>(&v), 1)); }
  BigEndian& u16(uint16_t v) {
    return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v));
  }
  BigEndian& u32(uint32_t v) {
    return u16(static_cast<uint16_t>(v >> 16)).u16(static_cast<uint16_t>(v));
  }
  BigEndian& u64(uint64_t v) {
    return u32(static_cast<uint32_t>(v >> 32)).u32(static_cast<uint32_t>(v));
  }
  BigEndian& f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u64(bits);
  }
  BigEndian& zeros(size_t count) {
    out_.append(count, '\0');
    return *this;
  }
  // Four-character codes and raw bytes.
  BigEndian& bytes(std::string_view b) {
    out_.append(b);
    return *this;
  }
  const std::string& str() const { return out_; }
  size_t size() const { return out_.size(); }

 private:
  std::string out_;
};

// A QuickTime atom: 32-bit size, type, body.
std::string atom(std::string_view type, std::string_view body) {
  return BigEndian().u32(static_cast<uint32_t>(8 + body.size())).bytes(type).bytes(body).str();
}

// The identity transform of movie and track headers (16.16 and 2.30 fixed point).
BigEndian& identityMatrix(BigEndian& b) {
  return b.u32(0x00010000)
      .u32(0)
      .u32(0)
      .u32(0)
      .u32(0x00010000)
      .u32(0)
      .u32(0)
      .u32(0)
      .u32(0x40000000);
}

constexpr int kFrameWidth = 64, kFrameHeight = 48, kFrames = 10;
constexpr uint32_t kTimeScale = 600, kFrameDuration = 60;  // 10 frames a second
constexpr uint32_t kFrameBytes = kFrameWidth * kFrameHeight * 3;

// Frames of a ball crossing a gradient, as packed 24-bit RGB rows.
std::string frames() {
  std::string data;
  data.reserve(static_cast<size_t>(kFrameBytes) * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    double cx = 8 + f * 5.0, cy = 24;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        bool ball = std::hypot(x - cx, y - cy) < 7;
        data.push_back(static_cast<char>(ball ? 250 : 20 + x * 2));
        data.push_back(static_cast<char>(ball ? 200 : 40 + y * 3));
        data.push_back(static_cast<char>(ball ? 40 : 120));
      }
    }
  }
  return data;
}

std::string sampleTable(uint32_t chunkOffset) {
  BigEndian description;
  description.bytes("raw ").zeros(6).u16(1);                // data reference 1
  description.u16(0).u16(0).bytes("appl").u32(0).u32(512);  // version, vendor, quality
  description.u16(kFrameWidth).u16(kFrameHeight);
  description.u32(72 << 16).u32(72 << 16).u32(0).u16(1);  // resolution, frames per sample
  description.u8(4).bytes("None").zeros(27);              // compressor name (Pascal, 32)
  description.u16(24).u16(0xffff);                        // depth, no colour table
  std::string entry =
      BigEndian().u32(static_cast<uint32_t>(4 + description.size())).str() + description.str();
  std::string stsd = atom("stsd", BigEndian().u32(0).u32(1).bytes(entry).str());
  std::string stts = atom("stts", BigEndian().u32(0).u32(1).u32(kFrames).u32(kFrameDuration).str());
  std::string stsc = atom("stsc", BigEndian().u32(0).u32(1).u32(1).u32(kFrames).u32(1).str());
  std::string stsz = atom("stsz", BigEndian().u32(0).u32(kFrameBytes).u32(kFrames).str());
  std::string stco = atom("stco", BigEndian().u32(0).u32(1).u32(chunkOffset).str());
  return atom("stbl", stsd + stts + stsc + stsz + stco);
}

std::string videoTrack(uint32_t chunkOffset) {
  constexpr uint32_t kDuration = kFrames * kFrameDuration;
  BigEndian tkhd;
  tkhd.u32(0x00000003).u32(0).u32(0).u32(1).u32(0).u32(kDuration).zeros(8);
  tkhd.u16(0).u16(0).u16(0).u16(0);  // layer, alternate group, volume, reserved
  identityMatrix(tkhd).u32(kFrameWidth << 16).u32(kFrameHeight << 16);
  std::string mdhd = atom(
      "mdhd", BigEndian().u32(0).u32(0).u32(0).u32(kTimeScale).u32(kDuration).u16(0).u16(0).str());
  std::string mediaHandler =
      atom("hdlr", BigEndian().u32(0).bytes("mhlr").bytes("vide").zeros(12).u8(0).str());
  std::string vmhd = atom("vmhd", BigEndian().u32(0x000001).u16(0x0040).zeros(6).str());
  std::string dataHandler =
      atom("hdlr", BigEndian().u32(0).bytes("dhlr").bytes("alis").zeros(12).u8(0).str());
  // One data reference: the movie file itself.
  std::string dref =
      atom("dref", BigEndian().u32(0).u32(1).str() + atom("alis", BigEndian().u32(1).str()));
  std::string minf =
      atom("minf", vmhd + dataHandler + atom("dinf", dref) + sampleTable(chunkOffset));
  return atom("trak", atom("tkhd", tkhd.str()) + atom("mdia", mdhd + mediaHandler + minf));
}

}  // namespace

std::string voiceCAF() {
  constexpr double kSampleRate = 8000;
  constexpr int kSamples = 8000;
  BigEndian samples;
  for (int i = 0; i < kSamples; ++i) {
    double t = i / kSampleRate;
    double envelope = std::sin(std::numbers::pi * i / kSamples);  // fades in and out
    double value = 0.4 * envelope * std::sin(2 * std::numbers::pi * 440 * t);
    samples.u16(static_cast<uint16_t>(static_cast<int16_t>(value * 32767)));
  }
  BigEndian file;
  file.bytes("caff").u16(1).u16(0);
  // Audio description: rate, 'lpcm', flags 0 (big-endian integers), bytes and frames per packet,
  // channels, bits per channel.
  file.bytes("desc").u64(32).f64(kSampleRate).bytes("lpcm").u32(0).u32(2).u32(1).u32(1).u32(16);
  file.bytes("data").u64(4 + samples.size()).u32(0).bytes(samples.str());  // edit count 0
  return file.str();
}

std::string clipMOV() {
  std::string ftyp = atom("ftyp", BigEndian().bytes("qt  ").u32(0x20050300).bytes("qt  ").str());
  std::string mdat = atom("mdat", frames());
  uint32_t chunkOffset = static_cast<uint32_t>(ftyp.size() + 8);
  BigEndian mvhd;
  mvhd.u32(0).u32(0).u32(0).u32(kTimeScale).u32(kFrames * kFrameDuration);
  mvhd.u32(0x00010000).u16(0x0100).zeros(10);  // rate 1.0, volume 1.0
  identityMatrix(mvhd).zeros(24).u32(2);       // preview/poster/selection times, next track
  std::string moov = atom("moov", atom("mvhd", mvhd.str()) + videoTrack(chunkOffset));
  return ftyp + mdat + moov;
}

}  // namespace demo::media

// Helpers shared by the graphics tests and the report tests: a scratch device root and pictures
// made in code. Test code only; nothing in a library includes this.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/UIImage.h"

namespace graphics {
inline std::ostream& operator<<(std::ostream& os, RGBA c) {
  return os << "rgba(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.a} << ")";
}
}  // namespace graphics

namespace graphics::testing {

// A fresh folder standing for the device's "/" for the lifetime of the object.
class ScratchRoot {
 public:
  ScratchRoot() {
    std::string pattern = std::filesystem::temp_directory_path() / "vx-graphics-XXXXXX";
    folder_ = mkdtemp(pattern.data());
    ns::FileManager::defaultManager().setRoot(folder_);
  }
  ~ScratchRoot() {
    ns::FileManager::defaultManager().setRoot("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;
  const std::string& folder() const { return folder_; }
  std::string host(const std::string& devicePath) const {
    return ns::FileManager::defaultManager().hostPath(devicePath);
  }

 private:
  std::string folder_;
};

// Writes the bytes at a device path, making the folders on the way.
inline bool writeFile(const std::string& devicePath, const std::string& bytes) {
  auto& fm = ns::FileManager::defaultManager();
  fm.createDirectory(ns::deletingLastPathComponent(devicePath));
  return fm.writeAtomically(devicePath, bytes);
}

// Vertical bands of equal width, one per colour, left to right.
inline std::shared_ptr<UIImage> bands(int width, int height, std::vector<RGBA> colours) {
  return UIImage::imageWithPixels(width, height, 1, [&](int x, int) {
    return colours[static_cast<size_t>(x) * colours.size() / static_cast<size_t>(width)];
  });
}
// Horizontal bands, top to bottom.
inline std::shared_ptr<UIImage> rows(int width, int height, std::vector<RGBA> colours) {
  return UIImage::imageWithPixels(width, height, 1, [&](int, int y) {
    return colours[static_cast<size_t>(y) * colours.size() / static_cast<size_t>(height)];
  });
}

inline constexpr RGBA kRed{220, 30, 30, 255};
inline constexpr RGBA kGreen{30, 200, 60, 255};
inline constexpr RGBA kBlue{30, 60, 220, 255};

// Writes the image at a device path in the format; HEIC goes through heif-enc from a PNG.
enum class TestFormat { PNG, JPEG, GIF, TIFF, BMP, HEIC };
inline bool writeImage(const UIImage& image, const std::string& devicePath, TestFormat format) {
  ImageFileType type = ImageFileType::PNG;
  switch (format) {
    case TestFormat::PNG:
    case TestFormat::HEIC:
      type = ImageFileType::PNG;
      break;
    case TestFormat::JPEG:
      type = ImageFileType::JPEG;
      break;
    case TestFormat::GIF:
      type = ImageFileType::GIF;
      break;
    case TestFormat::TIFF:
      type = ImageFileType::TIFF;
      break;
    case TestFormat::BMP:
      type = ImageFileType::BMP;
      break;
  }
  auto data = imageRepresentation(image, type, 0.95);
  if (!data) return false;
  if (format != TestFormat::HEIC) return writeFile(devicePath, data->bytes);
  std::string png = devicePath + ".source.png";
  if (!writeFile(png, data->bytes)) return false;
  auto& fm = ns::FileManager::defaultManager();
  std::string command = "heif-enc -q 95 -o '" + fm.hostPath(devicePath) + "' '" + fm.hostPath(png) +
                        "' >/dev/null 2>&1";
  bool ok = std::system(command.c_str()) == 0;
  fm.removeItem(png);
  return ok && fm.fileExists(devicePath);
}

// Colours within a tolerance (lossy formats, scaling).
inline bool near(RGBA a, RGBA b, int tolerance = 24) {
  auto d = [](int x, int y) { return std::abs(x - y); };
  return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
         d(a.a, b.a) <= tolerance;
}

}  // namespace graphics::testing

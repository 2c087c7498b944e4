// Shared by the PDF report and image tests: installs the bundle images into a test device and
// reads words back from a written PDF page.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "libvexlo/VexloUtilsImages.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/graphics/PDFDocument.h"

namespace vxtest {

// The committed bundle images, beside this source tree.
// The build names the folder: __FILE__ may be relative (a compiler cache rewrites paths).
inline std::filesystem::path resourcesFolder() { return VEXLO_RESOURCES_DIR; }

// Copies every PNG of the resources folder into the device's settings bundle folder.
inline size_t installBundleImages(const device::TemporaryDevice& device) {
  std::filesystem::path bundle = device.host(VexloUtils::kVexloBundleFolder);
  std::filesystem::create_directories(bundle);
  size_t copied = 0;
  for (const auto& entry : std::filesystem::directory_iterator(resourcesFolder())) {
    if (entry.path().extension() != ".png") continue;
    std::filesystem::copy_file(entry.path(), bundle / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
    ++copied;
  }
  return copied;
}

// A word of a page: its characters and the box of all of them (points, top-left origin).
struct Word {
  std::string text;
  graphics::CGRect rect;
  size_t glyph = 0;  // index of its first glyph, for textRuns()
};

inline std::vector<Word> words(const graphics::PDFDocument& document, int page) {
  std::vector<Word> out;
  auto glyphs = document.glyphs(page);
  Word current;
  auto flush = [&] {
    if (!current.text.empty()) out.push_back(current);
    current = {};
  };
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const auto& g = glyphs[i];
    if (g.text == " " || g.text == "\n" || g.text == "\t") {
      flush();
      continue;
    }
    // poppler joins texts drawn apart on one baseline; a gap wider than a space splits them, and
    // so does a glyph on another line.
    if (!current.text.empty() && (g.rect.minX() - current.rect.maxX() > 3 ||
                                  std::abs(g.rect.minY() - current.rect.minY()) > 3))
      flush();
    if (current.text.empty()) {
      current.rect = g.rect;
      current.glyph = i;
    } else {
      double x0 = std::min(current.rect.minX(), g.rect.minX());
      double y0 = std::min(current.rect.minY(), g.rect.minY());
      double x1 = std::max(current.rect.maxX(), g.rect.maxX());
      double y1 = std::max(current.rect.maxY(), g.rect.maxY());
      current.rect = graphics::CGRect::make(x0, y0, x1 - x0, y1 - y0);
    }
    current.text += g.text;
  }
  flush();
  return out;
}

// The first word with this text on the page, or nothing.
inline std::optional<Word> find(const std::vector<Word>& list, const std::string& text) {
  for (const auto& w : list)
    if (w.text == text) return w;
  return std::nullopt;
}

}  // namespace vxtest

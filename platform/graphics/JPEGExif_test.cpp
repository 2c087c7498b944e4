#include "platform/graphics/JPEGExif.h"

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsTestSupport.h"

namespace graphics {
namespace {

using namespace graphics::testing;

std::string jpegOf(int width, int height, RGBA colour) {
  return UIImageJPEGRepresentation(*bands(width, height, {colour}), 0.9)->bytes;
}

TEST(JPEGExifTest, ReadsSizeOrientationAndPreviewOfACameraFile) {
  const std::string preview = jpegOf(160, 120, kBlue);
  const std::string file = jpegWithExifThumbnail(jpegOf(400, 300, kGreen), preview, 6);
  ASSERT_FALSE(file.empty());
  JPEGHeader header = readJPEGHeader(file);
  EXPECT_EQ(header.width, 400);
  EXPECT_EQ(header.height, 300);
  EXPECT_EQ(header.orientation, 6);
  EXPECT_EQ(header.thumbnail, preview);
}

TEST(JPEGExifTest, APlainJPEGHasNoPreview) {
  JPEGHeader header = readJPEGHeader(jpegOf(40, 30, kRed));
  EXPECT_EQ(header.width, 40);
  EXPECT_EQ(header.height, 30);
  EXPECT_EQ(header.orientation, 1);
  EXPECT_TRUE(header.thumbnail.empty());
}

// Every cut of a camera file's header, and bytes flipped in its EXIF segment, stay within the
// bytes given (the sanitizer builds check) and never yield a preview that runs past the cut.
TEST(JPEGExifTest, DamagedHeadersAreReadWithinTheirBytes) {
  const std::string file = jpegWithExifThumbnail(jpegOf(64, 48, kGreen), jpegOf(32, 24, kBlue));
  for (size_t n = 0; n <= file.size(); ++n) {
    std::string cut = file.substr(0, n);
    JPEGHeader header = readJPEGHeader(cut);
    if (!header.thumbnail.empty()) {
      EXPECT_GE(header.thumbnail.data(), cut.data());
      EXPECT_LE(header.thumbnail.data() + header.thumbnail.size(), cut.data() + cut.size());
    }
  }
  for (size_t at = 6; at < 120; ++at) {
    std::string damaged = file;
    damaged[at] = static_cast<char>(~damaged[at]);
    readJPEGHeader(damaged);
    damaged[at] = '\xff';
    readJPEGHeader(damaged);
  }
  EXPECT_EQ(readJPEGHeader("not a jpeg").width, 0);
}

}  // namespace
}  // namespace graphics

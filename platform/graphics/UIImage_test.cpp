/*
 * Tests UIImage: decoding of each format, reduced decodes, EXIF orientation, camera previews,
 * scale from the file name, refusal of bad files, cropping and scaling. Each test writes pictures
 * built from colour bands to paths such as /p/..., loads them through imageWithContentsOfFile and
 * checks pixel sizes and the colours at band centres. A file-level CRC-32 and big-endian helper
 * build PNG chunks that claim absurd sizes for the refusal test.
 */
#include "platform/graphics/UIImage.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/graphics/JPEGExif.h"

namespace graphics {
namespace {

using namespace graphics::testing;

class UIImageTest : public ::testing::Test {
 protected:
  ScratchRoot root;
};

TEST_F(UIImageTest, DecodesEveryFormatWithItsPixels) {
  struct Case {
    TestFormat format;
    const char* name;
  };
  const std::array<Case, 6> cases{{{TestFormat::PNG, "a.png"},
                                   {TestFormat::JPEG, "a.jpg"},
                                   {TestFormat::GIF, "a.gif"},
                                   {TestFormat::TIFF, "a.tiff"},
                                   {TestFormat::BMP, "a.bmp"},
                                   {TestFormat::HEIC, "a.heic"}}};
  // Three bands across 96 pixels are 32 wide each, so x = 16, 48 and 80 are band centres.
  auto source = bands(96, 48, {kRed, kGreen, kBlue});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("/pictures/") + c.name;
    ASSERT_TRUE(writeImage(*source, path, c.format));
    ns::Error error;
    auto image = UIImage::imageWithContentsOfFile(path, &error);
    ASSERT_TRUE(image) << error.underlyingMessage();
    EXPECT_EQ(image->pixelWidth(), 96);
    EXPECT_EQ(image->pixelHeight(), 48);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_TRUE(near(image->pixelAt(16, 24), kRed)) << image->pixelAt(16, 24);
    EXPECT_TRUE(near(image->pixelAt(48, 24), kGreen)) << image->pixelAt(48, 24);
    EXPECT_TRUE(near(image->pixelAt(80, 24), kBlue)) << image->pixelAt(80, 24);
  }
}

TEST_F(UIImageTest, ReducedDecodeKeepsTheShortSideAtLeastAsAsked) {
  auto source = bands(1200, 900, {kRed, kGreen, kBlue});
  ASSERT_TRUE(writeImage(*source, "/p/big.jpg", TestFormat::JPEG));
  ns::Error error;
  auto image = UIImage::imageWithContentsOfFile("/p/big.jpg", 64, &error);
  ASSERT_TRUE(image) << error.underlyingMessage();
  EXPECT_EQ(image->pixelHeight(), 64);
  EXPECT_EQ(image->pixelWidth(), 86);  // 1200 * 64 / 900, rounded up
  EXPECT_TRUE(near(image->pixelAt(43, 32), kGreen));
  // A picture already smaller than asked is never enlarged.
  auto small = UIImage::imageWithContentsOfFile("/p/big.jpg", 5000, &error);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelWidth(), 1200);
}

// A JPEG whose EXIF says "rotate 90 degrees clockwise" (orientation 6) is turned upright.
TEST_F(UIImageTest, AppliesTheEmbeddedOrientation) {
  auto source = bands(40, 20, {kRed, kBlue});  // red left, blue right
  auto jpeg = UIImageJPEGRepresentation(*source, 0.95);
  ASSERT_TRUE(jpeg);
  const std::string tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
  std::string exif = "Exif" + std::string(2, '\0') + tiff;
  std::string app1 = "\xff\xe1";
  // The segment's two-byte big-endian length counts its own two bytes plus the EXIF payload.
  app1.push_back(static_cast<char>((exif.size() + 2) >> 8));
  app1.push_back(static_cast<char>((exif.size() + 2) & 0xff));
  // Spliced in right after the file's first two bytes, so the new segment comes before all the
  // others.
  std::string bytes = jpeg->bytes.substr(0, 2) + app1 + exif + jpeg->bytes.substr(2);
  ASSERT_TRUE(writeFile("/p/rotated.jpg", bytes));
  auto image = UIImage::imageWithContentsOfFile("/p/rotated.jpg");
  ASSERT_TRUE(image);
  // The 40 by 20 source comes back 20 by 40.
  EXPECT_EQ(image->pixelWidth(), 20);
  EXPECT_EQ(image->pixelHeight(), 40);
  // Turned clockwise, the left (red) half comes on top.
  EXPECT_TRUE(near(image->pixelAt(10, 5), kRed));
  EXPECT_TRUE(near(image->pixelAt(10, 35), kBlue));
}

// A camera file's embedded preview (blue here, while the picture is green) stands in for a
// reduced decode when it is large enough and shows the whole picture; otherwise the picture is
// decoded.
TEST_F(UIImageTest, ReducedDecodeUsesACameraPreviewThatServes) {
  auto jpeg = [](const std::shared_ptr<UIImage>& image) {
    return UIImageJPEGRepresentation(*image, 0.9)->bytes;
  };
  const std::string picture = jpeg(bands(1200, 900, {kGreen}));
  const std::string preview = jpeg(bands(160, 120, {kBlue}));
  struct Case {
    const char* name;
    std::string bytes;
    double minSide;
    RGBA expected;  // at the centre
    int width, height;
  };
  // Sizes follow the reduced-decode rounding. 1200 by 900 asked for 64 gives 86 by 64; 1600 by 900
  // gives ceil(113.8) = 114 by 64. The 160 by 120 preview is itself scaled by load to 86 by 64.
  const std::vector<Case> cases{
      {"preview.jpg", jpegWithExifThumbnail(picture, preview), 64, kBlue, 86, 64},
      {"full decode.jpg", jpegWithExifThumbnail(picture, preview), 0, kGreen, 1200, 900},
      {"preview too small.jpg", jpegWithExifThumbnail(picture, jpeg(bands(80, 60, {kBlue}))), 64,
       kGreen, 86, 64},
      {"letterboxed preview.jpg", jpegWithExifThumbnail(jpeg(bands(1600, 900, {kGreen})), preview),
       64, kGreen, 114, 64},
      {"corrupt preview.jpg", jpegWithExifThumbnail(picture, preview.substr(0, 300)), 64, kGreen,
       86, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFile(std::string("/p/") + c.name, c.bytes));
    ns::Error error;
    auto image =
        c.minSide > 0
            ? UIImage::imageWithContentsOfFile(std::string("/p/") + c.name, c.minSide, &error)
            : UIImage::imageWithContentsOfFile(std::string("/p/") + c.name, &error);
    ASSERT_TRUE(image) << error.underlyingMessage();
    EXPECT_EQ(image->pixelWidth(), c.width);
    EXPECT_EQ(image->pixelHeight(), c.height);
    RGBA centre = image->pixelAt(c.width / 2, c.height / 2);
    EXPECT_TRUE(near(centre, c.expected)) << centre;
  }
}

// The preview is stored as the sensor saw it, like the picture; the picture's orientation turns
// it upright. A truncated picture is refused even though its preview is intact.
TEST_F(UIImageTest, ACameraPreviewIsTurnedUprightAndNeedsACompletePicture) {
  const std::string picture = UIImageJPEGRepresentation(*bands(1200, 900, {kGreen}), 0.9)->bytes;
  const std::string preview =
      UIImageJPEGRepresentation(*bands(160, 120, {kRed, kBlue}), 0.95)->bytes;
  // Turned, the 160 by 120 preview becomes 120 by 160, which load scales to 64 by ceil(85.3) = 86;
  // its left red band ends on top.
  const std::string file = jpegWithExifThumbnail(picture, preview, 6);
  ASSERT_TRUE(writeFile("/p/turned.jpg", file));
  ns::Error error;
  auto image = UIImage::imageWithContentsOfFile("/p/turned.jpg", 64, &error);
  ASSERT_TRUE(image) << error.underlyingMessage();
  EXPECT_EQ(image->pixelWidth(), 64);
  EXPECT_EQ(image->pixelHeight(), 86);
  EXPECT_TRUE(near(image->pixelAt(32, 10), kRed)) << image->pixelAt(32, 10);
  EXPECT_TRUE(near(image->pixelAt(32, 75), kBlue)) << image->pixelAt(32, 75);

  // Half the file loses the picture's end marker, so decodeExifThumbnail declines before trying
  // the preview, and the picture's own decode is refused.
  ASSERT_TRUE(writeFile("/p/cut.jpg", file.substr(0, file.size() / 2)));
  EXPECT_FALSE(UIImage::imageWithContentsOfFile("/p/cut.jpg", 64, &error));
}

TEST_F(UIImageTest, ScaleComesFromTheFileName) {
  auto source = bands(30, 30, {kRed});
  ASSERT_TRUE(writeImage(*source, "/p/icon@3x.png", TestFormat::PNG));
  ASSERT_TRUE(writeImage(*source, "/p/icon.png", TestFormat::PNG));
  // A 30-pixel-wide image at scale 3 measures 10 points.
  auto triple = UIImage::imageWithContentsOfFile("/p/icon@3x.png");
  auto single = UIImage::imageWithContentsOfFile("/p/icon.png");
  ASSERT_TRUE(triple && single);
  EXPECT_EQ(triple->scale(), 3);
  EXPECT_EQ(triple->size().width, 10);
  EXPECT_EQ(single->size().width, 30);
}

// Bitwise CRC-32, the checksum each PNG chunk stores over its type and data; 0 - (crc & 1) is all
// ones when the low bit is set, which selects the polynomial without a branch.
uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xffffffff;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Big-endian, the byte order of PNG lengths and sizes.
std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A well-formed PNG header that claims an absurd size, followed by a little data.
std::string hugePNG(uint32_t width, uint32_t height) {
  // The length 13 counts the IHDR data: two 4-byte sizes and five one-byte fields.
  std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\0\0\0", 5);
  std::string png = "\x89PNG\r\n\x1a\n" + be32(13) + ihdr + be32(crc32(ihdr));
  std::string idat = "IDAT" + std::string(64, '\0');
  return png + be32(64) + idat + be32(crc32(idat));
}

// Assembled byte by byte; it serves only as a case that must fail in both decode modes.
std::string hugeGIF() {
  std::string gif = "GIF89a\xff\xff\xff\xff";
  gif += std::string("\0\0\0", 3);
  gif += ",";
  gif += std::string("\0\0\0\0\xff\xff\xff\xff\0\x08", 10);
  gif += std::string(40, '\x01');
  return gif;
}

TEST_F(UIImageTest, BadFilesGiveNothingAndSayWhy) {
  auto source = bands(200, 100, {kRed, kBlue});
  auto png = UIImagePNGRepresentation(*source);
  auto jpeg = UIImageJPEGRepresentation(*source, 0.9);
  ASSERT_TRUE(png && jpeg);
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file at all
  };
  // Each case must fail in both full and reduced decodes. At 2,000,000,000 by 1 the size fits int
  // but exceeds kMaxPixelCount; at 200,000 by 200,000 the size needs the 64-bit product.
  const std::vector<Case> cases{
      {"missing.png", std::nullopt},
      {"empty.png", std::string()},
      {"garbage.jpg", std::string(5000, 'x')},
      {"truncated.png", png->bytes.substr(0, png->bytes.size() / 3)},
      {"truncated.jpg", jpeg->bytes.substr(0, 200)},
      {"half.jpg", jpeg->bytes.substr(0, jpeg->bytes.size() / 2)},
      {"huge.png", hugePNG(200000, 200000)},
      {"wide.png", hugePNG(2000000000, 1)},
      {"huge.gif", hugeGIF()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("/bad/") + c.name;
    // No file is written for the missing case, so the read error itself comes back.
    if (c.bytes) {
      ASSERT_TRUE(writeFile(path, *c.bytes));
    }
    for (double minSide : {0.0, 64.0}) {
      ns::Error error;
      auto image = minSide > 0 ? UIImage::imageWithContentsOfFile(path, minSide, &error)
                               : UIImage::imageWithContentsOfFile(path, &error);
      EXPECT_FALSE(image);
      // The reason may sit in either field of the error; at least one must be non-empty.
      EXPECT_FALSE(error.underlyingMessage().empty() && error.localizedDescription().empty());
    }
  }
}

TEST_F(UIImageTest, CroppingKeepsExactPixelsAndClipsToTheImage) {
  auto source = bands(300, 100, {kRed, kGreen, kBlue});
  // An integer offset with the SOURCE operator copies pixels unchanged, so exact equality holds.
  auto middle = source->croppedToRect(CGRect::make(100, 0, 100, 100));
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->pixelWidth(), 100);
  EXPECT_EQ(middle->pixelAt(0, 0), kGreen);
  EXPECT_EQ(middle->pixelAt(99, 99), kGreen);
  // Clipped to x 250 to 300 and y 0 to 40.
  auto edge = source->croppedToRect(CGRect::make(250, -10, 100, 50));
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->pixelWidth(), 50);
  EXPECT_EQ(edge->pixelHeight(), 40);
  // A rect wholly right of the 300-pixel image leaves nothing.
  EXPECT_FALSE(source->croppedToRect(CGRect::make(400, 0, 10, 10)));
}

TEST_F(UIImageTest, ScalingFillsTheTargetWithoutBleedingAtTheEdges) {
  auto green = bands(100, 100, {kGreen});
  // 100 to 64 is a non-integer factor, so edge samples reach past the picture; PAD keeps the
  // corners green instead of faded.
  auto scaled = green->scaledToSize(64, 64);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->pixelWidth(), 64);
  for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{0, 0}, {63, 0}, {0, 63}, {63, 63}}}) {
    EXPECT_TRUE(near(scaled->pixelAt(x, y), kGreen)) << x << "," << y;
  }
  // A zero width gives null.
  EXPECT_FALSE(green->scaledToSize(0, 64));
}

}  // namespace
}  // namespace graphics

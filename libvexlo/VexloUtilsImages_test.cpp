/*
 * Exercises the image helpers on a temporary device: bundle resources chosen by screen scale or by
 * exact file name, centred-square thumbnails at several ratios, thumbnails decoded from each image
 * format, logged failures for broken or missing files, and PDF first-page thumbnails. The pictures
 * are built from coloured bands or rows whose centre is green, so a thumbnail that keeps the
 * centred square comes out green in every pixel. The fixture captures log lines and puts the
 * screen scale back to 2 after each test.
 */
#include "libvexlo/VexloUtilsImages.h"

#include <gtest/gtest.h>

#include <cmath>

#include "libvexlo/VXReportsGeneratorPDF_testsupport.h"
#include "platform/foundation/LogCapture.h"
#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/graphics/PDFContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIScreen.h"

namespace {

using graphics::CGRect;
using graphics::RGBA;
using namespace graphics::testing;

class ImagesTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device;
  ns::log::LogCapture log;
  // Several tests change the shared main screen's scale, so resetting it here keeps a later test
  // from inheriting 1.5 or 3.0.
  ~ImagesTest() override { graphics::UIScreen::mainScreen().setScale(2.0); }
  bool logged(const std::string& part) const { return log.contains(part); }
  // Every pixel of the image is near the colour.
  static void expectAll(const graphics::UIImage& image, RGBA colour) {
    // ASSERT_TRUE inside this void helper returns from the helper at the first pixel that differs
    // by more than the tolerance of 30, so one bad thumbnail gives one failure line, not
    // thousands.
    for (int y = 0; y < image.pixelHeight(); ++y)
      for (int x = 0; x < image.pixelWidth(); ++x)
        ASSERT_TRUE(near(image.pixelAt(x, y), colour, 30))
            << x << "," << y << " " << image.pixelAt(x, y);
  }
};

TEST_F(ImagesTest, BundleImagesFollowTheScreenScale) {
  ASSERT_GT(vxtest::installBundleImages(device), 0u);
  struct Case {
    double scale;
    std::string name;
    int pixels;  // "check" is 24 points
  } cases[] = {{1.0, "check", 24}, {1.5, "check", 24},     {2.0, "check", 48},
               {3.0, "check", 72}, {3.0, "check.png", 24}, {2.0, "uncheck@3x.png", 72}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.scale));
    graphics::UIScreen::mainScreen().setScale(c.scale);
    auto image = VexloUtils::imageWithFileName(c.name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), c.pixels);
  }
  // Every listed resource must load at scales 1, 2 and 3, so the plain, @2x and @3x variants must
  // all be installed.
  for (const char* name :
       {"Vexlo", "action", "generate", "cancel", "nav", "twitter", "csv", "pdf", "txt"}) {
    for (double scale : {1.0, 2.0, 3.0}) {
      graphics::UIScreen::mainScreen().setScale(scale);
      EXPECT_TRUE(VexloUtils::imageWithFileName(name)) << name << " at " << scale;
    }
  }
}

TEST_F(ImagesTest, ANameWithAnExtensionLoadsExactlyThatFile) {
  // A uniform colour survives JPEG compression closely enough for near() at the centre pixel.
  auto picture = bands(10, 10, {kBlue});
  ASSERT_TRUE(writeImage(*picture, std::string(VexloUtils::kVexloBundleFolder) + "photo.jpg",
                         TestFormat::JPEG));
  graphics::UIScreen::mainScreen().setScale(3.0);
  auto image = VexloUtils::imageWithFileName("photo.jpg");
  ASSERT_TRUE(image);
  EXPECT_TRUE(near(image->pixelAt(5, 5), kBlue));
  EXPECT_FALSE(VexloUtils::imageWithFileName("photo"));  // no photo@3x.png
  EXPECT_TRUE(logged("photo@3x.png"));
}

TEST_F(ImagesTest, ThumbnailsKeepTheCentredSquare) {
  // A 300x100 image in three bands has bands 100 pixels wide, so its centred 100x100 square is
  // exactly the green one; rows() gives the same vertically, and the 30x10 case keeps x 10 to 20
  // and enlarges it to 64.
  struct Case {
    const char* what;
    std::shared_ptr<graphics::UIImage> image;
    double ratio;
  } cases[] = {
      {"wide keeps x 100 to 200", bands(300, 100, {kRed, kGreen, kBlue}), 64},
      {"tall keeps y 100 to 200", rows(100, 300, {kRed, kGreen, kBlue}), 64},
      {"square is only scaled", bands(90, 90, {kGreen}), 64},
      {"other sides", bands(300, 100, {kRed, kGreen, kBlue}), 32},
      {"enlarged", bands(30, 10, {kRed, kGreen, kBlue}), 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto thumb = VexloUtils::thumbnail(c.image, c.ratio);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->pixelWidth(), static_cast<int>(c.ratio));
    EXPECT_EQ(thumb->pixelHeight(), static_cast<int>(c.ratio));
    EXPECT_EQ(thumb->scale(), 1);
    expectAll(*thumb, kGreen);
  }
  auto standard = VexloUtils::thumbnail(bands(300, 100, {kRed, kGreen, kBlue}));
  ASSERT_TRUE(standard);
  EXPECT_EQ(standard->pixelWidth(), 64);
}

TEST_F(ImagesTest, AThumbnailOfNothingLogsAndGivesNothing) {
  EXPECT_FALSE(VexloUtils::thumbnail(nullptr));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].starts_with("com.kelbrin.Vexlo: Error => "));
  EXPECT_TRUE(log.lines()[0].ends_with("Image is nil, hence unable to generate thumbnail."));
  // A zero, negative, huge or NaN ratio must give no thumbnail.
  for (double absurd : {0.0, -5.0, 1e9, std::nan("")}) {
    EXPECT_FALSE(VexloUtils::thumbnail(bands(10, 10, {kRed}), absurd)) << absurd;
  }
}

TEST_F(ImagesTest, FileThumbnailsDecodeEveryFormat) {
  // Three 300-pixel bands: the centred 300x300 square is x 300 to 600, all green.
  auto picture = bands(900, 300, {kRed, kGreen, kBlue});
  struct Case {
    const char* name;
    TestFormat format;
  } cases[] = {{"/p/a.png", TestFormat::PNG},   {"/p/a.jpeg", TestFormat::JPEG},
               {"/p/a.gif", TestFormat::GIF},   {"/p/a.heic", TestFormat::HEIC},
               {"/p/a.tiff", TestFormat::TIFF}, {"/p/a.bmp", TestFormat::BMP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeImage(*picture, c.name, c.format));
    auto thumb = VexloUtils::thumbnailFromFile(c.name);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->pixelWidth(), 64);
    expectAll(*thumb, kGreen);
    auto small = VexloUtils::thumbnailFromFile(c.name, 20);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelHeight(), 20);
  }
}

TEST_F(ImagesTest, BadFilesGiveNoThumbnailAndSayWhy) {
  // Each bad file must log both the load failure and the nil-image error, which shows that
  // thumbnailFromFile hands the missing image on to thumbnail.
  ASSERT_TRUE(writeFile("/p/empty.jpg", ""));
  ASSERT_TRUE(writeFile("/p/noise.png", std::string(3000, 'n')));
  for (const char* path : {"/p/empty.jpg", "/p/noise.png", "/p/missing.gif"}) {
    log.clear();
    EXPECT_FALSE(VexloUtils::thumbnailFromFile(path)) << path;
    EXPECT_TRUE(logged(std::string("Unable to load image at '") + path)) << path;
    EXPECT_TRUE(logged("Image is nil, hence unable to generate thumbnail.")) << path;
  }
  ASSERT_TRUE(writeFile("/p/empty.pdf", ""));
  // A valid PDF header followed by noise must fail too, not only an empty file.
  ASSERT_TRUE(writeFile("/p/noise.pdf", "%PDF-1.7\n" + std::string(3000, 'n')));
  for (const char* path : {"/p/empty.pdf", "/p/noise.pdf", "/p/missing.pdf"}) {
    log.clear();
    EXPECT_FALSE(VexloUtils::thumbnailForPDF(path)) << path;
    EXPECT_TRUE(logged(path)) << path;
  }
}

// A PDF page: a band of `centre` in the middle half (across the longer side), red outside.
void writePage(const std::string& path, double width, double height) {
  // The ASSERTs here return from writePage alone; a failed page then shows up as a missing
  // thumbnail in the test.
  auto context = graphics::PDFContext::create(path, CGRect::make(0, 0, width, height));
  ASSERT_TRUE(context);
  context->beginPage(CGRect::make(0, 0, width, height));
  auto image = width > height ? bands(400, 100, {kRed, kGreen, kGreen, kRed})
                              : rows(100, 400, {kRed, kGreen, kGreen, kRed});
  context->drawImage(*image, CGRect::make(0, 0, width, height));
  ASSERT_TRUE(context->close());
}

// On the 800x200 page the centred square spans x 300 to 500, inside the green half x 200 to 600;
// on the 150x600 page it spans y 225 to 375, inside y 150 to 450.
TEST_F(ImagesTest, PDFThumbnailsShowTheCentreOfTheFirstPage) {
  ns::FileManager::defaultManager().createDirectory("/d");
  writePage("/d/landscape.pdf", 800, 200);
  writePage("/d/portrait.pdf", 150, 600);
  for (const char* path : {"/d/landscape.pdf", "/d/portrait.pdf"}) {
    SCOPED_TRACE(path);
    auto thumb = VexloUtils::thumbnailForPDF(path);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->pixelWidth(), 64);
    EXPECT_EQ(thumb->pixelHeight(), 64);
    expectAll(*thumb, kGreen);
  }
}

}  // namespace

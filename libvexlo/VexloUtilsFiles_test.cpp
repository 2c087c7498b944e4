/*
 * Checks that the image and PDF tests go only by the extension, ignoring case; a bare "jpg" or a
 * trailing ".txt" is not an image.
 */
#include "libvexlo/VexloUtilsFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(FilesTest, FileTestsLookOnlyAtTheExtension) {
  for (const char* image : {"a.jpeg", "b.JPG", "c.png", "d.gif", "e.heic", "f.HEIF", "g.tiff",
                            "h.webp", "holiday.jpg"}) {
    EXPECT_TRUE(VexloUtils::isImageFile(image)) << image;
  }
  for (const char* other : {"a.mov", "b.pdf", "c.caf", "jpg", "d.jpg.txt", ""}) {
    EXPECT_FALSE(VexloUtils::isImageFile(other)) << other;
  }
  EXPECT_TRUE(VexloUtils::isPDFFile("x/Doc.PDF"));
  EXPECT_FALSE(VexloUtils::isPDFFile("x/Doc.png"));
}

}  // namespace

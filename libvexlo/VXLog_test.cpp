/*
 * Captures three lines and checks their text: the short form, the common form built by
 * vexlo_log::common, and a located platform line. The platform line comes out in the product's
 * common form because loading the library installed commonLine as the platform's line format.
 */
#include "libvexlo/VXLog.h"

#include <gtest/gtest.h>

#include "platform/foundation/LogCapture.h"

namespace {

TEST(VXLog, ProductLinesAndPlatformLinesReadAlike) {
  ns::log::LogCapture capture;
  VXLogShort("Settings file exists, checking version..");
  vexlo_log::common(ns::log::Level::Warning, "void f()", 12, "low on %@", std::string("space"));
  // A platform line, written where the platform knows nothing of the product.
  ns::log::located(ns::log::Level::Error, "void g()", 34, "Error while reading rows.");

  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "com.kelbrin.Vexlo => Info: Settings file exists, checking version..");
  EXPECT_EQ(lines[1], "com.kelbrin.Vexlo: Warning => void f(), [Line 12], low on space");
  EXPECT_EQ(lines[2], "com.kelbrin.Vexlo: Error => void g(), [Line 34], Error while reading rows.");
}

}  // namespace

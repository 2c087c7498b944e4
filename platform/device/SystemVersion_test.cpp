/*
 * Table-driven check that parse takes the leading number as a fixed-format float parser would.
 */
#include "platform/device/SystemVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemVersion, ReadsTheLeadingNumberAsAFloatParserDoes) {
  struct Case {
    const char* text;
    double number;
    int major;
  } cases[] = {
      {"9.3", 9.3, 9}, {"10.3.1", 10.3, 10}, {"13", 13, 13},   {"7.0.6", 7.0, 7},
      {"", 0, 0},      {"beta", 0, 0},       {" 9.3", 9.3, 9}, {"99999999999999999999", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // "10.3.1" stops at its second dot, which gives 10.3. The 20-digit text exceeds the 1e6 bound,
    // so it gives zeros.
    const auto version = device::SystemVersion::parse(c.text);
    EXPECT_DOUBLE_EQ(version.number, c.number);
    EXPECT_EQ(version.major, c.major);
  }
}

}  // namespace

#include "libvexlo/VXReportRequest.h"

#include <gtest/gtest.h>

namespace {

// The codes are what the settings file stores and the log lines show: each type keeps its code,
// and a code reads back as its type.
TEST(VXReportRequest, TypesAndTheirCodes) {
  struct FormatCase {
    FileFormat format;
    int64_t code;
    const char* name;
    const char* extension;
  } formats[] = {{FileFormat::CSV, 0, "CSV", "csv"},
                 {FileFormat::PDF, 1, "PDF", "pdf"},
                 {FileFormat::Text, 2, "Text", "txt"}};
  for (const FormatCase& c : formats) {
    EXPECT_EQ(VXFileFormatCode(c.format), c.code);
    EXPECT_EQ(VXFileFormatFromCode(c.code), c.format);
    EXPECT_EQ(VXFileFormatName(c.format), c.name);
    EXPECT_EQ(VXFileExtensionForFormat(c.format), c.extension);
  }
  for (int64_t code : {-1, 3, 5}) {
    EXPECT_FALSE(VXFileFormatFromCode(code)) << code;
    EXPECT_FALSE(VXAppTypeFromCode(code)) << code;
  }
  EXPECT_EQ(VXAppTypeCode(AppType::Messages), 0);
  EXPECT_EQ(VXAppTypeCode(AppType::Phone), 1);
  EXPECT_EQ(VXAppTypeCode(AppType::FaceTime), 2);
  for (AppType type : kVXAppTypes) EXPECT_EQ(VXAppTypeFromCode(VXAppTypeCode(type)), type);

  // Sort order: 0 oldest first, any other code newest first.
  struct OrderCase {
    int64_t code;
    SortOrder order;
  } orders[] = {{0, SortOrder::OldestFirst},
                {1, SortOrder::NewestFirst},
                {2, SortOrder::NewestFirst},
                {-1, SortOrder::NewestFirst}};
  for (const OrderCase& c : orders) EXPECT_EQ(VXSortOrderFromCode(c.code), c.order) << c.code;
  EXPECT_EQ(VXSortOrderCode(SortOrder::OldestFirst), 0);
  EXPECT_EQ(VXSortOrderCode(SortOrder::NewestFirst), 1);
}

}  // namespace

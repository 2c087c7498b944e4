#include "libvexlo/VXMessagesExport.h"

#include <gtest/gtest.h>

#include "platform/device/TemporaryDevice.h"

namespace {

TEST(VXMessagesExport, AConversationNameBecomesASafeReportName) {
  struct Case {
    const char* name;
    const char* identifier;
    const char* expected;
  } cases[] = {
      {"Ann Example", "+15551234567", "Ann Example"},
      {"AC/DC fans", "chat1", "AC-DC fans"},
      {"..\\..\\etc/passwd", "chat1", "-..-etc-passwd"},
      {"  ", "+15551234567", "+15551234567"},
      {"", "chat/77", "chat-77"},
      {"..", "", "Messages"},
      {".hidden", "chat1", "hidden"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VXReportBaseName(c.name, c.identifier), c.expected) << c.name;
  }
}

TEST(VXMessagesExport, TheRequestHasTheFiveEntriesAndAFreeName) {
  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
  const ns::Array records{ns::Dictionary{{"Name", "Ann"}, {"Text", "Hi"}, {"Date", ns::Date{1}}}};
  ns::Dictionary request = VXMessagesReportRequest(records, "Ann");
  EXPECT_EQ(request.keys(), (std::vector<std::string>{"FILE_FORMAT", "APP_TYPE", "COLUMNS",
                                                      "RECORDS", "FILE_NAME"}));
  EXPECT_EQ(request["APP_TYPE"], ns::Value(0));
  EXPECT_EQ(request["COLUMNS"], ns::Value(ns::Array{"Name", "Text", "Date"}));
  EXPECT_EQ(request["RECORDS"], ns::Value(records));
  EXPECT_EQ(request["FILE_NAME"], ns::Value("Ann"));
}

TEST(VXMessagesExport, AMissingMessageDatabaseGathersNothing) {
  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
  auto conversation = std::make_shared<ck::CKConversation>(
      ck::CKChat{{"iMessage;-;+15551234567"}}, std::vector<std::shared_ptr<ck::CKEntity>>{});
  EXPECT_FALSE(VXGatherConversation(conversation, {}, "Ann").has_value());
}

}  // namespace

/*
 * Covers the three shared steps. The first is conversation names made into report names, including
 * separators, path climbing, blank and dot-only names, and the fallbacks to the identifier and to
 * "Messages". The second is the hand-off request, which takes the Text format set in the settings
 * and skips the name of a report already in the Messages folder. The third is gathering on a
 * device with no message database, which yields nothing.
 */
#include "libvexlo/VXMessagesExport.h"

#include <gtest/gtest.h>

#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"

namespace {

// Blanks fall through to the identifier, a separator in the identifier becomes "-", and a leading
// dot is dropped.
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

TEST(VXMessagesExport, TheHandOffTakesTheSettingsFormatAndAFreeName) {
  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
  VexloSettings::sharedSettings().setMsgDefaultFileFormat(FileFormat::Text);
  ns::FileManager::defaultManager().createDirectory(VexloUtils::defaultLocation(AppType::Messages));
  // An earlier "Ann.txt" in the report folder already takes the plain name, so the request is
  // expected to be named "Ann - 1".
  ns::FileManager::defaultManager().writeAtomically(
      VexloUtils::defaultLocation(AppType::Messages) + "/Ann.txt", "earlier");
  const ns::Array records{ns::Dictionary{{"Name", "Ann"}, {"Text", "Hi"}, {"Date", ns::Date{1}}}};
  const ReportRequest request = VXHandOffReportRequest(records, "Ann");
  EXPECT_EQ(request.fileFormat, FileFormat::Text);
  EXPECT_EQ(request.appType, AppType::Messages);
  // The expected columns are the record's keys in the order they were written.
  EXPECT_EQ(request.columns, (std::vector<std::string>{"Name", "Text", "Date"}));
  EXPECT_EQ(request.records, ns::Value(records));
  EXPECT_EQ(request.fileName, "Ann - 1");
  EXPECT_FALSE(request.lineFormat);
}

TEST(VXMessagesExport, AMissingMessageDatabaseGathersNothing) {
  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
  // A conversation with one chat and no participants, on a fresh device without a message
  // database.
  auto conversation = std::make_shared<ck::CKConversation>(
      ck::CKChat{{"iMessage;-;+15551234567"}}, std::vector<std::shared_ptr<ck::CKEntity>>{});
  EXPECT_FALSE(VXGatherConversation(conversation, {}, "Ann").has_value());
}

}  // namespace

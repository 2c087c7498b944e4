// The three roads from a conversation to a report give the same records for the same messages:
// messages picked in the transcript, "Select All" in the transcript, and `vexlo export`. Each
// names a sender the same way (the address book's name, else the handle as the database stores
// it), and a photo sent with words gives the photo and then the words.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/addressbook/AddressBookWriter.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "tools/vexlo/MessagesScriptTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

constexpr const char* kChatName = "Roads";

class VexloExportRoadsTest : public MessagesScriptTest {
 protected:
  // A group chat: a stranger (no card) greets, Ann (a card) sends a photo with the word "Me" and
  // the owner answers. Reports are CSV, oldest first.
  void writeDevice() {
    writeFixtureDevice("13.0", false);
    if (HasFatalFailure()) return;
    auto book = ab::AddressBookWriter::create();
    ASSERT_TRUE(book);
    auto ann = book->addPerson("Ann", "Archer");
    book->addPhone(ann, "(555) 000-2222", "_$!<Mobile>!$_");
    auto me = book->addPerson("Jo", "Owner");
    book->setMe(me);

    auto sms = ck::MessageDatabaseWriter::create();
    ASSERT_TRUE(sms);
    const int64_t stranger = sms->addHandle("+15550001111");
    const int64_t annHandle = sms->addHandle("+15550002222");
    const int64_t chat = sms->addChat("iMessage;+;chat-roads", "chat-roads", "iMessage",
                                      ck::kChatStyleGroup, {stranger, annHandle}, kChatName);
    auto message = [&](const char* guid, std::string text, int64_t handle, double at) {
      ck::MessageDatabaseWriter::Message m;
      m.guid = guid;
      m.text = std::move(text);
      m.date = ns::Date::fromReferenceDate(800000000 + at);
      m.handle = handle;
      m.isFromMe = handle == 0;
      return sms->addMessage(chat, m);
    };
    message("m-1", "Hello there", stranger, 0);
    const int64_t photo = message("m-2", "\xEF\xBF\xBCMe", annHandle, 60);
    sms->addAttachment(photo, "~/Library/SMS/Attachments/ab/IMG_0001.JPG", "image/jpeg");
    message("m-3", "Back home", 0, 120);
    // Ann alone, over SMS and iMessage: one conversation.
    const int64_t annSMS = sms->addHandle("+15550002222", "SMS");
    for (auto [guid, handle] : {std::pair{"iMessage;-;+15550002222", annHandle},
                                std::pair{"SMS;-;+15550002222", annSMS}}) {
      const int64_t alone =
          sms->addChat(guid, "+15550002222", handle == annSMS ? "SMS" : "iMessage",
                       ck::kChatStyleOneToOne, {handle});
      ck::MessageDatabaseWriter::Message m;
      m.guid = std::string("alone-") + guid;
      m.text = "Just us";
      m.date = ns::Date::fromReferenceDate(800000500);
      m.handle = handle;
      sms->addMessage(alone, m);
    }

    for (const auto& setting :
         std::vector<std::vector<std::string>>{{"springboard"},
                                               {"settings", "set", "format", "csv"},
                                               {"settings", "set", "order", "oldest"}}) {
      Outcome run = vexlo(setting);
      ASSERT_EQ(run.status, 0) << run.err;
    }
  }

  // The one CSV report the Messages app wrote, taken out of the report folder.
  std::string takeReport() {
    std::vector<fs::path> found;
    for (const auto& entry :
         fs::recursive_directory_iterator(device / "var/mobile/Containers/Data/Application")) {
      if (entry.path().extension() == ".csv") found.push_back(entry.path());
    }
    EXPECT_EQ(found.size(), 1u);
    if (found.empty()) return {};
    std::string report = slurp(found.front());
    fs::remove(found.front());
    return report;
  }
};

TEST_F(VexloExportRoadsTest, PickedSelectAllAndTheCommandGiveTheSameRecords) {
  writeDevice();
  ASSERT_FALSE(HasFatalFailure());

  // The transcript shows the photo and its words as two items of one message.
  Outcome run = app("13.0", std::string("open ") + kChatName + "\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 1u);
  const auto& items = shown[0]["items"];
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1]["guid"], "m-2");
  EXPECT_EQ(items[2]["guid"], "m-2");
  EXPECT_EQ(items[2]["text"], "Me");

  // Ticking the photo ticks its words too: they are one message.
  run = app("13.0", std::string("open ") + kChatName +
                        "\ntap action\ntap Select\ntick 0\ntick 1\ntick 3\ntap generate\n"
                        "tap Generate\ntap Continue\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string picked = takeReport();

  run = app("13.0", std::string("open ") + kChatName +
                        "\ntap action\ntap Select All\ntap generate\ntap Generate\ntap Continue\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string selectAll = takeReport();

  run = vexlo({"export", kChatName});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string exported = takeReport();

  const std::vector<std::string> rows = lines(exported);
  ASSERT_EQ(rows.size(), 5u) << exported;
  EXPECT_EQ(rows[1].rfind("+15550001111,Hello there,", 0), 0u) << rows[1];
  // CSV reports leave pictures out.
  EXPECT_EQ(rows[2].rfind("Ann Archer,,", 0), 0u) << rows[2];
  EXPECT_EQ(rows[3].rfind("Ann Archer,Me,", 0), 0u) << rows[3];
  EXPECT_EQ(rows[4].rfind("Jo Owner,Back home,", 0), 0u) << rows[4];
  EXPECT_EQ(picked, exported);
  EXPECT_EQ(selectAll, exported);
}

TEST_F(VexloExportRoadsTest, AnAddressNamesThePersonsConversationAndReplaceKeepsTheName) {
  writeDevice();
  ASSERT_FALSE(HasFatalFailure());
  // Ann's number, in any of the forms people write it, names her conversation.
  for (const std::string address : {"+15550002222", "(555) 000-2222", "555.000.2222"}) {
    Outcome run = vexlo({"export", address, "--replace"});
    ASSERT_EQ(run.status, 0) << address << ": " << run.err;
    EXPECT_EQ(fs::path(lines(run.out).at(0)).filename(), "Ann Archer.csv") << address;
  }
  // Replacing again and again kept one report of the default name.
  const std::string report = takeReport();
  EXPECT_NE(report.find("Just us"), std::string::npos) << report;

  // The stranger is only in the group: the error names it, and nothing is written.
  Outcome inGroup = vexlo({"export", "+1 555 000 1111"});
  EXPECT_EQ(inGroup.status, 1);
  EXPECT_NE(inGroup.err.find("\"Roads\""), std::string::npos) << inGroup.err;
  EXPECT_EQ(lines(inGroup.err).size(), 1u) << inGroup.err;
  Outcome nobody = vexlo({"export", "nobody@example.com"});
  EXPECT_EQ(nobody.status, 1);
  EXPECT_NE(nobody.err.find("no conversation 'nobody@example.com'"), std::string::npos)
      << nobody.err;
  for (const auto& entry :
       fs::recursive_directory_iterator(device / "var/mobile/Containers/Data/Application")) {
    EXPECT_NE(entry.path().extension(), ".csv") << entry.path();
  }
}

}  // namespace

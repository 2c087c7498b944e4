// The Messages app's conversation screens over a real sms.db in the phone's schema.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/chatkit/AttributedBodyTestSupport.h"
#include "platform/chatkit/CKChatController.h"
#include "platform/chatkit/CKTranscriptController.h"
#include "platform/chatkit/ChatKitHostClasses.h"
#include "platform/chatkit/ChatKitObjects.h"
#include "platform/chatkit/ChatTranscriptStore.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/chatkit/MessagesFixture.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIKitFactory.h"

namespace {

namespace fixture = ck::fixture;

// The single chat GUID that makes up the fixture's group conversation.
std::vector<std::string> groupGuids() { return {fixture::kGroupGuid}; }

// Anything at the key path that is not a string reads as "", so a failed lookup shows up as a
// mismatch in the assertion instead of a crash.
std::string stringAt(const ns::Value& root, const char* keyPath) {
  auto value = objc::valueForKeyPath(root, keyPath);
  return value.string() ? *value.string() : "";
}

// Writes four messages into one one-to-one chat with nanosecond dates. Only text in the text
// column, or text that body_text can decode, should become an item.
TEST(ChatTranscriptStore, AMessageKeptOnlyInItsAttributedBodyIsAnItemWithThatText) {
  device::TemporaryDevice device({device::kMessages, "16.0", std::nullopt, 2.0});
  std::string error;
  auto sms = ck::MessageDatabaseWriter::create(ck::kMessageDatabasePath, ck::DateUnit::Nanoseconds,
                                               &error);
  ASSERT_TRUE(sms) << error;
  const int64_t ann = sms->addHandle("+15551230001");
  const int64_t chat = sms->addChat("iMessage;-;+15551230001", "+15551230001", "iMessage",
                                    ck::kChatStyleOneToOne, {ann});
  const std::vector<uint8_t> edited = chatkit_test::archivedAttributedBody("Edited: at 7 instead");
  // The first 20 bytes of a valid archive, so body_text cannot recover the text and yields NULL.
  const std::vector<uint8_t> cut(edited.begin(), edited.begin() + 20);
  struct Row {
    std::optional<std::string> text;
    const std::vector<uint8_t>* body;
  } rows[] = {{"plain", nullptr},
              {std::nullopt, &edited},
              {std::nullopt, &cut},      // an archive cut short: no text to show
              {std::nullopt, nullptr}};  // a system event: neither
  for (size_t i = 0; i < std::size(rows); ++i) {
    ck::MessageDatabaseWriter::Message message;
    message.guid = "m" + std::to_string(i);
    message.text = rows[i].text;
    // The messages are one minute apart in insertion order, so m0 is the oldest and pages read m0
    // before m1.
    message.date = ns::Date::fromReferenceDate(800000000.0 + static_cast<double>(i) * 60);
    message.handle = ann;
    const int64_t row = sms->addMessage(chat, message);
    // Rows without a body keep a NULL attributedBody. The others get the archive written directly,
    // because the writer's insert has no column for it.
    if (!rows[i].body) continue;
    sqlite::Statement update(sms->database(),
                             "UPDATE message SET attributedBody = ? WHERE ROWID = ?");
    update.bindBlob(1, *rows[i].body);
    update.bind(2, row);
    ASSERT_EQ(update.step(), sqlite::Statement::Step::Done);
  }

  ck::ChatTranscriptStore store({"iMessage;-;+15551230001"}, fixture::kOwnName);
  // Only m0 (plain text) and m1 (text only in its archive) count; m2 and m3 have neither decodable
  // text nor an attachment.
  EXPECT_EQ(store.messageCount(), 2);
  auto items = store.page(0, 50);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "plain");
  EXPECT_EQ(items[1].guid, "m1");
  EXPECT_EQ(items[1].text, "Edited: at 7 instead");
}

TEST(ChatTranscriptStore, PagesComeNewestFirstAndReadOldestFirstWithSendersAndAttachments) {
  device::TemporaryDevice device({device::kMessages, "13.0", std::nullopt, 2.0});
  auto written = fixture::writeMessages();
  ck::ChatTranscriptStore store(groupGuids(), fixture::kOwnName);

  // The message with an empty archive and the rename are no items.
  EXPECT_EQ(store.messageCount(), fixture::kGroupMessages);
  // With 260 group items, the newest page covers indices 210..259 of the written order, and it is
  // returned oldest first.
  auto newest = store.page(0, ck::kTranscriptFirstPage);
  ASSERT_EQ(newest.size(), 50u);
  EXPECT_EQ(newest.front().guid, written.groupGuids[210]);
  EXPECT_EQ(newest.back().guid, written.groupGuids[259]);
  // Offset 50 skips the newest 50 and yields indices 160..209.
  auto earlier = store.page(50, ck::kTranscriptPageSize);
  ASSERT_EQ(earlier.size(), 50u);
  EXPECT_EQ(earlier.front().guid, written.groupGuids[160]);
  EXPECT_EQ(earlier.back().guid, written.groupGuids[209]);
  // At offset 250 only 10 items remain; at 260 there are none.
  EXPECT_TRUE(store.page(250, 50).size() == 10u);
  EXPECT_TRUE(store.page(260, 50).empty());

  auto whole = store.page(0, 1000);
  ASSERT_EQ(whole.size(), static_cast<size_t>(fixture::kGroupMessages));
  for (size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(whole[i].guid, written.groupGuids[i]) << i;
    EXPECT_EQ(whole[i].text, written.groupTexts[i]) << i;
    EXPECT_EQ(whole[i].senderName, written.groupSenders[i]) << i;
    // The fixture gives an attachment to every tenth item: indices 9, 19, 29 and so on.
    EXPECT_EQ(whole[i].attachment.has_value(), i % 10 == 9) << i;
  }
  // The attachments take turns through picture, video, voice memo and document.
  struct Case {
    size_t item;
    int64_t mediaType;
    const char* filename;
  };
  // Item i's file is named item-(i+1), and the media types cycle image, video, audio, other every
  // ten items.
  for (const Case& c :
       {Case{9, ck::kMediaTypeImage, "~/Library/SMS/Attachments/9/item-10.jpg"},
        Case{19, ck::kMediaTypeVideo, "~/Library/SMS/Attachments/19/item-20.mov"},
        Case{29, ck::kMediaTypeAudio, "~/Library/SMS/Attachments/29/item-30.m4a"},
        Case{39, ck::kMediaTypeOther, "~/Library/SMS/Attachments/39/item-40.pdf"}}) {
    ASSERT_TRUE(whole[c.item].attachment);
    EXPECT_EQ(whole[c.item].attachment->mediaType, c.mediaType) << c.item;
    EXPECT_EQ(whole[c.item].attachment->filename, c.filename);
  }

  // Unread messages of the other conversations: Dan's three when the group is open.
  EXPECT_EQ(ck::unreadCountOutside(groupGuids()), fixture::kOneToOneUnread);
  // Excluding the one-to-one chat leaves 0, so every unread incoming message in the fixture lies
  // in that chat.
  EXPECT_EQ(ck::unreadCountOutside({fixture::kOneToOneGuid}), 0);
}

// Covers the MIME prefixes, a non-media MIME type that outranks an image extension, extensions in
// upper case and a file name without a dot.
TEST(ChatTranscriptStore, MediaTypesFollowTheMimeTypeElseTheExtension) {
  struct Case {
    const char *mime, *file;
    int64_t type;
  } cases[] = {
      {"image/heic", "a.bin", ck::kMediaTypeImage}, {"video/mp4", "", ck::kMediaTypeVideo},
      {"audio/amr", "", ck::kMediaTypeAudio},       {"text/vcard", "a.jpg", ck::kMediaTypeOther},
      {"", "~/x/IMG_1.JPEG", ck::kMediaTypeImage},  {"", "clip.MOV", ck::kMediaTypeVideo},
      {"", "memo.caf", ck::kMediaTypeAudio},        {"", "noextension", ck::kMediaTypeOther}};
  for (const Case& c : cases)
    EXPECT_EQ(ck::mediaTypeFor(c.mime, c.file), c.type) << c.mime << c.file;
}

TEST(ChatTranscriptStore, AMissingOrUnreadableDatabaseReadsAsNoMessages) {
  device::TemporaryDevice device({device::kMessages, "13.0", std::nullopt, 2.0});
  std::vector<std::string> lines;
  // Captures log lines so the test can tell a missing database (silent) from an unreadable one
  // (logged). The previous sink is kept so it can be restored.
  auto previous = ns::log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  ck::ChatTranscriptStore store(groupGuids(), "Me");
  EXPECT_TRUE(store.page(0, 50).empty());
  EXPECT_EQ(store.messageCount(), 0);
  EXPECT_TRUE(lines.empty());  // nothing to complain about: the phone has no messages yet

  // A text file at the database path exists but is not SQLite, so opening fails with a status
  // other than Missing and an Error line is logged.
  std::filesystem::create_directories(device.host("/var/mobile/Library/SMS"));
  std::ofstream(device.host(ck::kMessageDatabasePath)) << "not a database, just some text";
  EXPECT_TRUE(store.page(0, 50).empty());
  EXPECT_EQ(ck::unreadCountOutside({}), 0);
  ns::log::setSink(previous);
  EXPECT_FALSE(lines.empty());
}

// The conversation screen of 13.0, driven through its runtime messages as loaded code would.
class ChatControllerTest : public ::testing::Test {
 protected:
  // Members are initialized in declaration order, so the temporary device exists before
  // writeMessages writes the database into it.
  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
  fixture::Messages written = fixture::writeMessages();
  std::shared_ptr<ck::CKConversation> group = std::make_shared<ck::CKConversation>(
      ck::CKChat{{fixture::kGroupGuid}}, std::vector<std::shared_ptr<ck::CKEntity>>{},
      fixture::kGroupName);

  // Registers the 13.0 runtime classes before each test, so instantiate can find CKChatController.
  void SetUp() override { chatkit::registerHostClasses("13.0"); }

  // Creates the screen by class name and sets the conversation through a runtime message. It then
  // asks for the view so the transcript is built before tests read its items.
  std::shared_ptr<ck::CKChatController> openGroup() {
    auto chat = objc::as<ck::CKChatController>(uikit::instantiate("CKChatController"));
    EXPECT_TRUE(chat);
    if (!chat) return nullptr;
    objc::send(chat, "setConversation:", {objc::box(group)});
    chat->view();
    return chat;
  }
  // The transcript's chat items, read by key path; empty when the path yields no array.
  static ns::Array chatItems(const objc::id& chat) {
    auto value = objc::valueForKeyPath(chat, "collectionViewController.chatItems");
    return value.array() ? *value.array() : ns::Array{};
  }
};

TEST_F(ChatControllerTest, OpensOnTheNewestPageAndLoadsEarlierOnesAtTheTop) {
  auto chat = openGroup();
  ASSERT_TRUE(chat);
  auto transcript = objc::sendObject(chat, "collectionViewController");
  // The first page holds 50 items: indices 210..259.
  ASSERT_EQ(chatItems(chat).size(), 50u);
  EXPECT_EQ(stringAt(chatItems(chat)[0], "guid"), written.groupGuids[210]);
  EXPECT_EQ(stringAt(chatItems(chat)[49], "message.text.string"), written.groupTexts[259]);
  EXPECT_EQ(stringAt(chatItems(chat)[48], "message.sender.name"), written.groupSenders[258]);
  EXPECT_TRUE(objc::sendBool(group, "moreMessagesToLoad"));
  // messageCount is the total of all 260 items, not just the loaded ones.
  EXPECT_EQ(objc::valueForKeyPath(objc::box(group), "chat.messageCount").integerValue(), 260);

  // An attachment item answers its media object.
  const ns::Value attachment = chatItems(chat)[49];  // item 259 of the group
  EXPECT_EQ(objc::asObject(attachment)->className(), "CKAttachmentMessagePartChatItem");
  // Item 259 is attachment number (259 - 9) / 10 = 25 in the four-step cycle, and 25 mod 4 = 1
  // selects video.
  EXPECT_EQ(objc::valueForKeyPath(attachment, "mediaObject.mediaType").integerValue(),
            ck::kMediaTypeVideo);

  // Earlier messages are prepended: 50 more at the top, so the former first item (index 210) moves
  // to position 50.
  objc::send(transcript, "loadEarlierMessages");
  ASSERT_EQ(chatItems(chat).size(), 100u);
  EXPECT_EQ(stringAt(chatItems(chat)[0], "guid"), written.groupGuids[160]);
  EXPECT_EQ(stringAt(chatItems(chat)[50], "guid"), written.groupGuids[210]);
  // 50, 50, 50, then the last 10.
  for (int i = 0; i < 4; ++i) objc::send(transcript, "touchUpInsideHeaderCellLoadMoreButton:", {});
  // From 100 loaded: 150, 200, 250, then 260.
  EXPECT_EQ(chatItems(chat).size(), 260u);
  EXPECT_EQ(stringAt(chatItems(chat)[0], "guid"), written.groupGuids[0]);
  // Loading again when nothing is left changes nothing, and both the conversation and its chat
  // report no more to load.
  objc::send(transcript, "loadEarlierMessages");
  EXPECT_EQ(chatItems(chat).size(), 260u);
  EXPECT_FALSE(objc::sendBool(group, "moreMessagesToLoad"));
  EXPECT_FALSE(objc::valueForKeyPath(objc::box(group), "chat.hasMoreMessagesToLoad").boolValue());
}

TEST_F(ChatControllerTest, TheEntryFieldsHintFollowsTheChatsService) {
  auto chat = openGroup();
  ASSERT_TRUE(chat);
  // The group's chat gives the iMessage hint. Setting a chat whose GUID begins with SMS on the
  // same screen switches the hint to "Text Message".
  EXPECT_EQ(chat->inputController()->entryField()->placeholder(), "iMessage");
  auto sms = std::make_shared<ck::CKConversation>(ck::CKChat{{"SMS;-;+15551230009"}},
                                                  std::vector<std::shared_ptr<ck::CKEntity>>{});
  objc::send(chat, "setConversation:", {objc::box(sms)});
  EXPECT_EQ(chat->inputController()->entryField()->placeholder(), "Text Message");
}

TEST_F(ChatControllerTest, TheHostsEditModeTicksKeepsTicksOnTheirMessagesAndCancels) {
  auto chat = openGroup();
  ASSERT_TRUE(chat);
  auto transcript = chat->collectionViewController();
  auto canvas = chat->navbarCanvasViewController();
  auto view = transcript->collectionView();
  // The navigation bar's unread count covers the chats other than the open group, which here is
  // the one-to-one chat's unread messages.
  EXPECT_EQ(objc::sendInteger(canvas, "_unreadCount"), fixture::kOneToOneUnread);
  EXPECT_FALSE(canvas->editButtonView()->isHidden());

  // Outside editing a tap ticks nothing.
  view->tapItem({0, 4});
  EXPECT_EQ(transcript->selectedItems()->count(), 0u);
  EXPECT_TRUE(view->indexPathsForSelectedItems().empty());

  ASSERT_TRUE(canvas->editButtonView()->tap());
  EXPECT_TRUE(objc::sendBool(chat, "isEditing"));
  EXPECT_TRUE(canvas->backButtonView()->isHidden());
  EXPECT_TRUE(canvas->editCancelButtonView()->isVisibleOnScreen());
  // In edit mode a tap toggles: item 2 on, item 7 on, item 2 off, leaving only 7.
  view->tapItem({0, 2});
  view->tapItem({0, 7});
  view->tapItem({0, 2});
  auto selected = objc::as<uikit::NSMutableIndexSet>(objc::send(transcript, "selectedItems"));
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->indexes(), (std::set<int64_t>{7}));
  EXPECT_TRUE(view->cellForItemAtIndexPath({0, 7})->isSelected());

  // Prepending 50 earlier items shifts every index by 50. The tick follows its message from 7 to
  // 57 instead of staying at index 7.
  objc::send(transcript, "loadEarlierMessages");
  EXPECT_EQ(selected->indexes(), (std::set<int64_t>{57}));
  EXPECT_TRUE(view->cellForItemAtIndexPath({0, 57})->isSelected());
  EXPECT_FALSE(view->cellForItemAtIndexPath({0, 7})->isSelected());

  // Cancel leaves edit mode, empties both the selection set and the cells' selection, and shows
  // the back button again.
  ASSERT_TRUE(canvas->editCancelButtonView()->tap());
  EXPECT_FALSE(objc::sendBool(chat, "isEditing"));
  EXPECT_EQ(selected->count(), 0u);
  EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
  EXPECT_FALSE(canvas->backButtonView()->isHidden());
}

TEST_F(ChatControllerTest, TheBalloonMenuOffersCopyAndMoreWhichEntersTheEditModeWithItsMessage) {
  auto chat = openGroup();
  ASSERT_TRUE(chat);
  auto transcript = chat->collectionViewController();
  // Item 12's balloon cell. Its menu is expected as an alert controller presented by the
  // transcript.
  auto cell = objc::as<ck::CKTranscriptBalloonCell>(
      transcript->collectionView()->cellForItemAtIndexPath({0, 12}));
  ASSERT_TRUE(cell);
  objc::send(cell->balloonView(), "showMenu");
  auto menu =
      std::dynamic_pointer_cast<uikit::UIAlertController>(transcript->presentedViewController());
  ASSERT_TRUE(menu);
  std::vector<std::string> titles;
  for (const auto& action : menu->actions()) titles.push_back(action->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"Copy", "More...", "Cancel"}));
  // actions[1] is "More...", which enters edit mode with the message the menu was opened on
  // already ticked.
  ASSERT_TRUE(menu->tapAction(menu->actions()[1]));
  EXPECT_TRUE(chat->isEditing());
  EXPECT_EQ(transcript->selectedItems()->indexes(), (std::set<int64_t>{12}));
}

// Each system version's shape, in a process of its own (the classes are per process).
void expectShape(const std::string& version) {
  // Runs in a child process and reports through its exit code. Each check has its own code from 10
  // to 23, so a failing code names the check, and 0 means every check passed.
  device::TemporaryDevice device({device::kMessages, version, std::nullopt, 2.0});
  // Systems before 11 store seconds and later ones nanoseconds, the two cases dateFromStored tells
  // apart by magnitude.
  fixture::writeMessages(std::atoi(version.c_str()) < 11 ? ck::DateUnit::Seconds
                                                         : ck::DateUnit::Nanoseconds);
  chatkit::registerHostClasses(version);
  const int major = std::atoi(version.c_str());
  auto group = std::make_shared<ck::CKConversation>(ck::CKChat{{fixture::kGroupGuid}},
                                                    std::vector<std::shared_ptr<ck::CKEntity>>{},
                                                    fixture::kGroupName);
  const char* screenClass = major >= 10 ? "CKChatController" : "CKTranscriptController";
  // Exactly one screen class may exist per version: CKChatController from 10,
  // CKTranscriptController before it.
  if (objc::objc_getClass(major >= 10 ? "CKTranscriptController" : "CKChatController")) exit(10);
  auto screen = uikit::instantiate(screenClass);
  if (!screen) exit(11);
  objc::send(screen, "setConversation:", {objc::box(group)});
  auto transcript = objc::sendObject(screen, "collectionViewController");
  // The first page must hold 50 items in every version, asked through the data-source method.
  if (objc::sendInteger(transcript, "collectionView:numberOfItemsInSection:",
                        {objc::send(transcript, "collectionView"), 0}) != 50) {
    exit(12);
  }
  // Only 10 and later answer moreMessagesToLoad on the conversation, but every version's chat must
  // report more to load.
  if (group->respondsToSelector("moreMessagesToLoad") != (major >= 10)) exit(13);
  if (!objc::valueForKeyPath(objc::box(group), "chat.hasMoreMessagesToLoad").boolValue()) exit(14);
  auto data = objc::sendObject(transcript, "transcriptData");
  // transcriptData exists only before 8. There the 50th message's parts must be an array whose
  // first part is a media part, and the message must have text.
  if ((data != nullptr) != (major < 8)) exit(15);
  if (major < 8) {
    auto message = objc::send(data, "messageAtIndex:", {49});
    if (objc::sendInteger(data, "count") != 50) exit(16);
    if (objc::asObject(objc::valueForKeyPath(message, "parts"))) exit(17);  // parts is an array
    auto parts = objc::valueForKeyPath(message, "parts");
    if (!parts.array() || parts.array()->empty() ||
        objc::asObject((*parts.array())[0])->className() != "CKMediaObjectMessagePart") {
      exit(18);
    }
    if (!objc::valueForKeyPath(message, "IMMessage.text.string").string()) exit(19);
  }
  if (major < 10) {
    auto entry = objc::sendObject(screen, "entryView");
    // The entry view answers setKnocksOutTextField: before 9 and knockoutCoverView from 9 on.
    if (!entry || entry->respondsToSelector("setKnocksOutTextField:") != (major < 9) ||
        entry->respondsToSelector("knockoutCoverView") != (major >= 9)) {
      exit(20);
    }
    if (!objc::sendObject(screen, "_actionsToolbar")) exit(21);
  } else {
    // From 10 on, the navbar canvas and the input controller must both have the screen as their
    // delegate.
    auto canvas = objc::sendObject(screen, "navbarCanvasViewController");
    if (!canvas || objc::sendObject(canvas, "delegate") != screen) exit(22);
    if (objc::sendObject(objc::sendObject(screen, "inputController"), "delegate") != screen)
      exit(23);
  }
  exit(0);
}

TEST(ChatKitShapes, EachSystemVersionHasItsOwnConversationScreen) {
  // A fresh process for each version, not a fork of this one with its classes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 7.1, 8.4 and 9.3 fall on different sides of the 8 and 9 checks, while 10.3, 13.0 and 17.0 take
  // the CKChatController branch.
  for (const char* version : {"7.1", "8.4", "9.3", "10.3", "13.0", "17.0"}) {
    EXPECT_EXIT(expectShape(version), ::testing::ExitedWithCode(0), "") << version;
  }
}

}  // namespace

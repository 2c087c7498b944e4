/*
 * Writes the fixture's address book and message database in one pass. It first adds four cards,
 * including the own card, then writes the handles, both chats and their messages inside one
 * transaction that is committed at the end. Group items take turns through four senders, and every
 * tenth item carries an attachment. The returned Messages records only those items, in order, for
 * tests to compare with what the app shows. Two extra group rows are written midway outside that
 * record, and three incoming one-to-one messages are then marked unread.
 */
#include "platform/chatkit/MessagesFixture.h"

#include <gtest/gtest.h>

#include "platform/addressbook/AddressBookWriter.h"

namespace ck::fixture {

namespace {

// A MIME type paired with a file extension. Attachments cycle through the four entries in order.
struct Kind {
  const char* mime;
  const char* extension;
};
constexpr Kind kAttachmentKinds[] = {{"image/jpeg", "jpg"},
                                     {"video/quicktime", "mov"},
                                     {"audio/x-m4a", "m4a"},
                                     {"application/pdf", "pdf"}};

// 2026-03-01 09:00:00 UTC, in seconds since 2001.
constexpr double kStart = 794048400;

}  // namespace

// Indexes 9, 19, 29 and so on are the items that carry an attachment, and they get the fixed text.
// Every other index reads "Trip message" with a 1-based number, so index 0 gives "Trip message 1".
std::string groupText(int64_t index) {
  if (index % 10 == 9) return "\xEF\xBF\xBC";
  return "Trip message " + std::to_string(index + 1);
}

Messages writeMessages(DateUnit unit) {
  Messages written;
  auto book = ab::AddressBookWriter::create();
  EXPECT_TRUE(book) << "cannot write the address book";
  // Returns an empty Messages after the failed expectation, without writing the message database.
  if (!book) return written;
  auto ann = book->addPerson("Ann", "Archer");
  book->addPhone(ann, "+1 (555) 123-0001", "_$!<Mobile>!$_");
  auto bob = book->addPerson("Bob", "Baker");
  book->addPhone(bob, "(555) 123-0002", "iPhone");
  auto dan = book->addPerson("Dan", "Dixon");
  book->addPhone(dan, "+15551230004", "_$!<Mobile>!$_");
  auto me = book->addPerson("Jo", "Owner");
  book->addPhone(me, "+15551230009", "_$!<Mobile>!$_");
  book->setMe(me);

  std::string error;
  auto sms = MessageDatabaseWriter::create(kMessageDatabasePath, unit, &error);
  EXPECT_TRUE(sms) << error;
  if (!sms) return written;
  // Everything from here up to commit runs in one transaction.
  sms->begin();
  const int64_t annHandle = sms->addHandle("+15551230001");
  const int64_t bobHandle = sms->addHandle("+15551230002");
  const int64_t carlaHandle = sms->addHandle("carla@example.com");
  const int64_t danHandle = sms->addHandle("+15551230004");
  const int64_t group = sms->addChat(kGroupGuid, "chat-weekend-trip", "iMessage", kChatStyleGroup,
                                     {annHandle, bobHandle, carlaHandle}, kGroupName);
  const int64_t one =
      sms->addChat(kOneToOneGuid, "+15551230004", "iMessage", kChatStyleOneToOne, {danHandle});

  // A 0 handle marks an own message. With i % 4 as the index, item 5 goes to the second sender and
  // item 3 is an own message.
  const int64_t handles[] = {annHandle, bobHandle, carlaHandle, 0};
  const char* senders[] = {"Ann Archer", "Bob Baker", "carla@example.com", kOwnName};
  double at = kStart;
  for (int64_t i = 0; i < kGroupMessages; ++i, at += 60) {
    const size_t who = static_cast<size_t>(i % 4);
    MessageDatabaseWriter::Message message;
    message.guid = "group-" + std::to_string(i + 1);
    message.text = groupText(i);
    message.date = ns::Date::fromReferenceDate(at);
    message.handle = handles[who];
    message.isFromMe = handles[who] == 0;
    int64_t row = sms->addMessage(group, message);
    if (i % 10 == 9) {
      // The kind advances once per attachment, so item 9 gets the first kind, 19 the second, and
      // 49 the first again. Item 9's file is ~/Library/SMS/Attachments/9/item-10.jpg.
      const Kind& kind = kAttachmentKinds[static_cast<size_t>(i / 10) % 4];
      sms->addAttachment(row,
                         "~/Library/SMS/Attachments/" + std::to_string(i) + "/item-" +
                             std::to_string(i + 1) + "." + kind.extension,
                         kind.mime);
    }
    written.groupGuids.push_back(message.guid);
    written.groupTexts.push_back(*message.text);
    written.groupSenders.push_back(senders[who]);
    // After item 130 of 260, the two extra rows are dated 20 and 40 seconds later. Item 131 comes
    // at 60 seconds, so they fall between items. They are not added to the written lists.
    if (i == kGroupMessages / 2) {
      // A message whose archive holds no text and a group rename, between items.
      MessageDatabaseWriter::Message edited;
      edited.guid = written.editedGuid = "group-edited";
      edited.date = ns::Date::fromReferenceDate(at + 20);
      edited.handle = annHandle;
      int64_t editedRow = sms->addMessage(group, edited);
      // The body is set by a separate UPDATE on the new row, because Message has no field for it.
      sqlite::Statement body(sms->database(),
                             "UPDATE message SET attributedBody = ? WHERE ROWID = ?");
      const uint8_t archived[] = {0x04, 0x0b, 's', 't', 'r', 'e', 'a',
                                  'm',  't',  'y', 'p', 'e', 'd'};
      body.bindBlob(1, archived);
      body.bind(2, editedRow);
      body.step();
      MessageDatabaseWriter::Message rename;
      rename.guid = "group-renamed";
      rename.date = ns::Date::fromReferenceDate(at + 40);
      // An own message with no text, no handle and no attachment.
      rename.isFromMe = true;
      sms->addMessage(group, rename);
    }
  }
  // The one-to-one chat starts three days after the group's first item, with one message every 300
  // seconds.
  at = kStart + 3 * 86400;
  for (int64_t i = 0; i < kOneToOneMessages; ++i, at += 300) {
    MessageDatabaseWriter::Message message;
    message.guid = "dan-" + std::to_string(i + 1);
    message.text = "Dan message " + std::to_string(i + 1);
    message.date = ns::Date::fromReferenceDate(at);
    // Odd indexes are own, so dan-2, dan-4 and so on are sent, while dan-1, dan-3 up to dan-11
    // come in.
    message.isFromMe = i % 2 == 1;
    message.handle = message.isFromMe ? 0 : danHandle;
    sms->addMessage(one, message);
    written.oneToOneGuids.push_back(message.guid);
  }
  // The last incoming messages of Dan's chat are unread.
  sms->database().exec("UPDATE message SET is_read = 0 WHERE guid IN ('dan-7', 'dan-9', 'dan-11')");
  // The three rows marked unread just above, dan-7, dan-9 and dan-11, are the last three incoming
  // messages, which matches kOneToOneUnread.
  EXPECT_TRUE(sms->commit()) << sms->database().errorMessage();
  return written;
}

}  // namespace ck::fixture

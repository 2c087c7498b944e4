/*
 * Checks the message store queries against a throw-away device whose sms.db and address book the
 * fixture fills. Most tests add handles, chats and messages through the writer, build a
 * conversation either by loading it or straight from chat GUIDs, and read it through query(),
 * which captures the completion's arguments. They cover the records' keys and sender names,
 * attachment records and flags, date order and date units, values bound rather than matched as
 * patterns, and reads that fail: a missing, foreign, old-layout, corrupt or locked database, and a
 * writer in another process. Log lines are checked through the capture that TestDevice starts.
 */
#include "libvexlo/VexloUtilsMessages.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "libvexlo/VexloUtilsContacts.h"
#include "libvexlo/VexloUtilsMessagesTestDevice.h"
#include "platform/chatkit/AttributedBodyTestSupport.h"
#include "platform/dispatch/Clock.h"

namespace {

using Message = ck::MessageDatabaseWriter::Message;
using VexloUtils::allMessagesForConversation;

// The writer takes dates as seconds since 1970, so at(1.6e9 + i) gives rows one second apart.
ns::Date at(double secondsSince1970) { return ns::Date{secondsSince1970}; }

// calls counts completions, so tests can check that the completion ran exactly once, also when the
// read fails.
struct Result {
  ns::Array records;
  bool hasAttachments = false;
  bool hasMultiMedia = false;
  int calls = 0;
};

// The completion runs on this thread before allMessagesForConversation returns, so r is filled by
// the time it is returned. With no order given, the overload without one is called, which reads
// newest first.
Result query(const ck::CKConversation& conversation, std::vector<std::string> excluded = {},
             std::optional<int64_t> order = std::nullopt) {
  Result r;
  auto completion = [&r](const ns::Array& records, bool a, bool m) {
    r.records = records;
    r.hasAttachments = a;
    r.hasMultiMedia = m;
    ++r.calls;
  };
  if (order) {
    allMessagesForConversation(conversation, excluded, *order, completion);
  } else {
    allMessagesForConversation(conversation, excluded, completion);
  }
  return r;
}

// "<absent>" marks a key the record lacks, so a missing key can be told from an empty value.
// Present values compare by their description, as in is_from_me giving "1".
std::string field(const ns::Value& record, std::string_view key) {
  const ns::Value* v = record.dictionary()->get(key);
  if (!v) return "<absent>";
  return v->description();
}

std::vector<std::string> column(const ns::Array& records, std::string_view key) {
  std::vector<std::string> out;
  for (const ns::Value& r : records) out.push_back(field(r, key));
  return out;
}

// Builds a conversation from chat GUIDs without loading it from the database, so a test chooses
// the GUIDs and recipients the query sees.
ck::CKConversation conversationOf(std::vector<std::string> guids,
                                  std::vector<std::shared_ptr<ck::CKEntity>> recipients = {}) {
  return ck::CKConversation(ck::CKChat{std::move(guids)}, std::move(recipients));
}

class MessagesTest : public vexlo_test::TestDevice {
 protected:
  // A one-to-one conversation with Ann over SMS and iMessage, and a second chat with someone else.
  void SetUp() override {
    TestDevice::SetUp();
    ann_ = book().addPerson("Ann", "Lee");
    book().addPhone(ann_, "(555) 999-0000", ab::kABHomeLabel);
    book().addPhone(ann_, "(555) 123-4567", ab::kABMobileLabel);
    // Ann's SMS and iMessage handles carry the same number, which her mobile "(555) 123-4567"
    // matches, so her messages are labeled mobile. The third handle matches no card.
    int64_t annSMS = sms().addHandle("+15551234567", "SMS");
    int64_t annIM = sms().addHandle("+15551234567", "iMessage");
    int64_t other = sms().addHandle("+15550001111", "SMS");
    smsChat_ = sms().addChat("SMS;-;+15551234567", "+15551234567", "SMS", ck::kChatStyleOneToOne,
                             {annSMS});
    imChat_ = sms().addChat("iMessage;-;+15551234567", "+15551234567", "iMessage",
                            ck::kChatStyleOneToOne, {annIM});
    otherChat_ =
        sms().addChat("SMS;-;+15550001111", "+15550001111", "SMS", ck::kChatStyleOneToOne, {other});
    annSMS_ = annSMS;
    annIM_ = annIM;
    other_ = other;
  }

  // Loads conversations the way the app does. Ann's two one-to-one chats come back merged as the
  // only conversation with two chat GUIDs; the test fails if no such conversation is found.
  std::shared_ptr<ck::CKConversation> annConversation() {
    auto all = ck::loadConversations(ck::kMessageDatabasePath, *ab::AddressBook::create(), 14);
    for (auto& c : all) {
      if (c->chat().guids.size() == 2) return c;
    }
    ADD_FAILURE() << "no merged conversation";
    return nullptr;
  }

  // Own messages pass handle 0 with fromMe true. The returned ROWID is the one attachments are
  // added to.
  int64_t add(int64_t chat, std::string guid, std::optional<std::string> text, double date,
              int64_t handle, bool fromMe = false) {
    return sms().addMessage(chat,
                            Message{std::move(guid), std::move(text), at(date), handle, fromMe});
  }

  ab::ABRecordID ann_ = 0;
  int64_t smsChat_ = 0, imChat_ = 0, otherChat_ = 0, annSMS_ = 0, annIM_ = 0, other_ = 0;
};

TEST_F(MessagesTest, ConversationOfTwoChatsLessExcludedMessages) {
  // Odd i goes to the SMS chat and even i to the iMessage chat, one second apart, so m1 to m6
  // alternate between the two chats of Ann's conversation.
  for (int i = 1; i <= 6; ++i) {
    add(i % 2 ? smsChat_ : imChat_, "m" + std::to_string(i), "text " + std::to_string(i), 1.6e9 + i,
        i % 2 ? annSMS_ : annIM_);
  }
  // A message in another chat at the same time must count neither in the total nor among the
  // records.
  add(otherChat_, "x1", "elsewhere", 1.6e9, other_);
  auto conversation = annConversation();
  ASSERT_TRUE(conversation);
  EXPECT_EQ(VexloUtils::totalMessageCount(*conversation), 6);

  // Order 0 reads oldest first. Taking out m2, m5 and m3 leaves m1, m4 and m6 in date order across
  // both chats.
  Result r = query(*conversation, {"m2", "m5", "m3"}, 0);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(column(r.records, "guid"), (std::vector<std::string>{"m1", "m4", "m6"}));
  EXPECT_TRUE(logged("Getting all messages for GUIDs => "));
  // Both chat GUIDs and all three excluded GUIDs appear as ? placeholders in the logged
  // statements, one placeholder per value.
  EXPECT_TRUE(logged("select ROWID FROM chat WHERE guid=? OR guid=?)) ORDER BY m.date ASC)"));
  EXPECT_TRUE(
      logged("a.ROWID=attachment_id WHERE message_guid not in (?, ?, ?) ORDER BY date ASC"));
}

TEST_F(MessagesTest, RecordsCarryTheListedKeys) {
  add(smsChat_, "in", "hello", 1.6e9, annSMS_);
  add(smsChat_, "out", "hi back", 1.6e9 + 1, 0, true);
  // A row with neither text nor attributed body is skipped, which leaves two records.
  add(smsChat_, "silent", std::nullopt, 1.6e9 + 2, annSMS_);
  // Sam is set as the owner's card, which names the own message.
  book().setMe(book().addPerson("Sam", "Owner"));
  Result r = query(*annConversation(), {}, 0);
  ASSERT_EQ(r.records.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : *r.records[0].dictionary()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"guid", "Text", "Date", "is_from_me", "Name", "label",
                                            "cache_has_attachments"}));
  EXPECT_EQ(field(r.records[0], "Name"), "Ann Lee");
  // The label comes from the card's number that matches the handle: mobile, not Ann's home number.
  EXPECT_EQ(field(r.records[0], "label"), "mobile");
  EXPECT_EQ(field(r.records[1], "Name"), "Sam Owner");
  EXPECT_EQ(field(r.records[1], "label"), "<absent>");
  EXPECT_EQ(field(r.records[1], "is_from_me"), "1");
}

TEST_F(MessagesTest, SendersByName) {
  // The handle's address differs from the card's only in case, yet Ann is found through it and
  // labeled home.
  int64_t email = sms().addHandle("Ann.Lee@Example.com", "iMessage");
  book().addEmail(ann_, "ann.lee@example.com", ab::kABHomeLabel);
  int64_t stranger = sms().addHandle("+14441234567", "SMS");
  int64_t group = sms().addChat("iMessage;+;chat1", "chat1", "iMessage", ck::kChatStyleGroup,
                                {annIM_, email, stranger});
  add(group, "a", "from the number", 1.6e9 + 1, annIM_);
  add(group, "b", "from the address", 1.6e9 + 2, email);
  add(group, "c", "from a stranger", 1.6e9 + 3, stranger);
  add(group, "d", "mine", 1.6e9 + 4, 0, true);
  auto all = ck::loadConversations(ck::kMessageDatabasePath, *ab::AddressBook::create(), 14);
  std::shared_ptr<ck::CKConversation> conversation;
  for (auto& c : all) {
    if (c->chat().guids == std::vector<std::string>{"iMessage;+;chat1"}) conversation = c;
  }
  ASSERT_TRUE(conversation);
  Result r = query(*conversation, {}, 0);
  // A stranger whose last seven digits are Ann's stays a stranger; no own card gives "Me".
  EXPECT_EQ(column(r.records, "Name"),
            (std::vector<std::string>{"Ann Lee", "Ann Lee", "+14441234567", "Me"}));
  EXPECT_EQ(column(r.records, "label"),
            (std::vector<std::string>{"mobile", "home", "<absent>", "<absent>"}));

  // The streaming source resolves senders lazily on its record-making thread, while its reading
  // thread steps the statement: the same names and labels.
  std::vector<std::string> names, labels;
  ns::Error error;
  ASSERT_TRUE(VexloUtils::messageRecordSource(conversation, {}, SortOrder::OldestFirst)
                  ->forEachRecord(
                      [&](const ns::Dictionary& record) {
                        const ns::Value* name = record.get("Name");
                        const ns::Value* label = record.get("label");
                        names.push_back(name ? name->description() : "<absent>");
                        labels.push_back(label ? label->description() : "<absent>");
                        return true;
                      },
                      &error));
  EXPECT_EQ(names, column(r.records, "Name"));
  EXPECT_EQ(labels, column(r.records, "label"));
}

// The message comes from Bob, and each case builds the conversation with recipients of a different
// shape. The record's name is the name of the recipient entity that matches Bob, found through the
// handle's person, the entity's own record ID, or a contact identifier.
TEST_F(MessagesTest, RecipientMatchingAcrossEntityShapes) {
  ab::ABRecordID bob = book().addPerson("Bob", "Ray");
  book().addPhone(bob, "(555) 310-0200", ab::kABiPhoneLabel);
  int64_t bobHandle = sms().addHandle("+15553100200", "SMS");
  int64_t group = sms().addChat("SMS;+;g", "g", "SMS", ck::kChatStyleGroup, {annSMS_, bobHandle});
  add(group, "1", "from Bob", 1.6e9, bobHandle);
  auto person = [](ab::ABRecordID id) {
    auto handle = std::make_shared<ck::IMHandle>();
    handle->person = std::optional<ab::ABRecordID>(id);
    return handle;
  };
  auto contact = [](std::string identifier) {
    auto handle = std::make_shared<ck::IMHandle>();
    handle->cnContact = std::optional<std::string>(std::move(identifier));
    return handle;
  };
  // The contact identifier that the store gives for Bob's person, used by the contact-shaped
  // recipient.
  std::string bobContact = *VexloUtils::contactStore()->contactIdentifierFromPersonID(bob);
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<ck::CKEntity>> recipients;
    std::string expected;
  };
  std::vector<Case> cases = {
      {"handle person",
       {std::make_shared<ck::CKEntity>(ck::CKEntity{"A", person(ann_), {}}),
        std::make_shared<ck::CKEntity>(ck::CKEntity{"B by person", person(bob), {}})},
       "B by person"},
      {"entity record",
       {std::make_shared<ck::CKEntity>(
            ck::CKEntity{"A", std::make_shared<ck::IMHandle>(),
                         std::optional<std::optional<ab::ABRecordID>>(ann_)}),
        std::make_shared<ck::CKEntity>(
            ck::CKEntity{"B by record", std::make_shared<ck::IMHandle>(),
                         std::optional<std::optional<ab::ABRecordID>>(bob)})},
       "B by record"},
      {"contact",
       {std::make_shared<ck::CKEntity>(ck::CKEntity{"A", contact("nobody"), {}}),
        std::make_shared<ck::CKEntity>(ck::CKEntity{"B by contact", contact(bobContact), {}})},
       "B by contact"},
      {"none matches",
       {std::make_shared<ck::CKEntity>(ck::CKEntity{"A", person(ann_), {}}),
        std::make_shared<ck::CKEntity>(ck::CKEntity{"C", contact("nobody"), {}})},
       "+15553100200"},
      {"only recipient",
       {std::make_shared<ck::CKEntity>(ck::CKEntity{"Whoever", person(ann_), {}})},
       "Whoever"},
  };
  // With two recipients and no match, the name falls back to the handle's number. With a single
  // recipient, that recipient's name is used even though it points at Ann. The label is iPhone in
  // every case, taken from Bob's card through the handle's number.
  for (auto& c : cases) {
    Result r = query(conversationOf({"SMS;+;g"}, c.recipients), {}, 0);
    ASSERT_EQ(r.records.size(), 1u) << c.what;
    EXPECT_EQ(field(r.records[0], "Name"), c.expected) << c.what;
    EXPECT_EQ(field(r.records[0], "label"), "iPhone") << c.what;
  }
}

TEST_F(MessagesTest, AttachmentsAndFlags) {
  struct Case {
    std::vector<std::string> files;
    bool hasAttachments, hasMultiMedia;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"~/Library/SMS/Attachments/ab/01/IMG_1.jpeg"}, true, false},
      {{"~/Library/SMS/Attachments/ab/02/Scan.PDF"}, true, false},
      {{"~/Library/SMS/Attachments/ab/03/clip.mov"}, true, true},
      {{"~/Library/SMS/Attachments/ab/04/a.jpeg", "~/Library/SMS/Attachments/ab/04/b.mov"},
       true,
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string chatGuid = "SMS;-;case" + std::to_string(++n);
    int64_t chat = sms().addChat(chatGuid, "case", "SMS", ck::kChatStyleOneToOne, {annSMS_});
    // The text is only U+FFFC (UTF-8 EF BF BC), the attachment placeholder, so no record of words
    // follows the attachment records.
    int64_t message = add(chat, chatGuid + "-m", "\xEF\xBF\xBC", 1.6e9, annSMS_);
    for (const std::string& f : c.files) sms().addAttachment(message, f);
    Result r = query(conversationOf({chatGuid}), {}, 0);
    // Scan.PDF counts as not multimedia because the extension match ignores case. One .mov
    // anywhere in the message makes it multimedia.
    EXPECT_EQ(r.hasAttachments, c.hasAttachments) << chatGuid;
    EXPECT_EQ(r.hasMultiMedia, c.hasMultiMedia) << chatGuid;
    // A message without attachments still gives its one record; otherwise there is one record per
    // file.
    ASSERT_EQ(r.records.size(), std::max<size_t>(1, c.files.size())) << chatGuid;
    for (size_t i = 0; i < c.files.size(); ++i) {
      // The leading ~ becomes User, so ~/Library/... reads User/Library/... in both Text and
      // attachment_location.
      std::string expected = "User" + c.files[i].substr(1);
      EXPECT_EQ(field(r.records[i], "Text"), expected);
      EXPECT_EQ(field(r.records[i], "attachment_location"), expected);
      EXPECT_EQ(field(r.records[i], "guid"), chatGuid + "-m");
    }
  }
  // The reason for the flag is logged once for each extension.
  EXPECT_TRUE(logged("hasMultiMediaAttachments: 1 for fileExtension: mov"));
  EXPECT_TRUE(logged("hasMultiMediaAttachments: 0 for fileExtension: jpeg"));
}

// Words sent with photos follow the photos as a record of their own, in either order; a photo
// without words, and blanks around the placeholders, give no such record.
TEST_F(MessagesTest, WordsSentWithAttachmentsFollowThem) {
  // Two placeholders, a newline, then words. The words become a third record after the two
  // attachment records.
  const int64_t two = add(smsChat_, "two", "\xEF\xBF\xBC\xEF\xBF\xBC\nLook at us", 1.6e9, annSMS_);
  sms().addAttachment(two, "~/Library/SMS/Attachments/a/1.jpeg");
  sms().addAttachment(two, "~/Library/SMS/Attachments/a/2.mov");
  // Only blanks surround the placeholder, so no record of words is made.
  const int64_t bare = add(smsChat_, "bare", " \xEF\xBF\xBC ", 1.6e9 + 60, annSMS_);
  sms().addAttachment(bare, "~/Library/SMS/Attachments/a/3.jpeg");
  add(smsChat_, "plain", "Me too", 1.6e9 + 120, annSMS_);
  auto conversation = conversationOf({"SMS;-;+15551234567"});
  const std::vector<std::string> oldest{"User/Library/SMS/Attachments/a/1.jpeg",
                                        "User/Library/SMS/Attachments/a/2.mov", "Look at us",
                                        "User/Library/SMS/Attachments/a/3.jpeg", "Me too"};
  Result r = query(conversation, {}, 0);
  EXPECT_EQ(column(r.records, "Text"), oldest);
  EXPECT_EQ(column(r.records, "guid"),
            (std::vector<std::string>{"two", "two", "two", "bare", "plain"}));
  ASSERT_EQ(r.records.size(), 5u);
  // The words record has no attachment_location but carries the same name and date as the
  // attachments before it.
  EXPECT_EQ(field(r.records[2], "attachment_location"), "<absent>");
  EXPECT_EQ(field(r.records[2], "Name"), field(r.records[0], "Name"));
  EXPECT_EQ(field(r.records[2], "Date"), field(r.records[0], "Date"));
  // Newest first reverses the messages but not the records within one message: Me too, then bare's
  // photo, then two's photos and words in their own order.
  EXPECT_EQ(column(query(conversation, {}, 1).records, "Text"),
            (std::vector<std::string>{"Me too", "User/Library/SMS/Attachments/a/3.jpeg",
                                      "User/Library/SMS/Attachments/a/1.jpeg",
                                      "User/Library/SMS/Attachments/a/2.mov", "Look at us"}));

  // The report screen's survey counts the same records and reads them in the order asked.
  auto shared = std::make_shared<ck::CKConversation>(ck::CKChat{{"SMS;-;+15551234567"}},
                                                     std::vector<std::shared_ptr<ck::CKEntity>>{});
  // The survey counts the same 5 records as the query, and the .mov sets both flags.
  auto survey = VexloUtils::surveyConversation(shared, {});
  ASSERT_TRUE(survey);
  EXPECT_EQ(survey->records->recordCount(), 5);
  EXPECT_TRUE(survey->hasAttachments);
  EXPECT_TRUE(survey->hasMultiMediaAttachments);
  std::vector<std::string> read;
  ns::Error error;
  // inDateOrder(false) gives the oldest-first order here, matching the plain query above.
  ASSERT_TRUE(survey->records->inDateOrder(false)->forEachRecord(
      [&](const ns::Dictionary& record) {
        read.push_back(record.get("Text")->description());
        return true;
      },
      &error));
  EXPECT_EQ(read, oldest);
}

TEST_F(MessagesTest, TildeOnlyLeadingBecomesUser) {
  int64_t m = add(smsChat_, "t", "\xEF\xBF\xBC", 1.6e9, annSMS_);
  // Only the leading ~ is replaced; the ~ inside backup~1.png stays.
  sms().addAttachment(m, "~/Library/SMS/Attachments/ab/05/backup~1.png");
  Result r = query(conversationOf({"SMS;-;+15551234567"}), {}, 0);
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(field(r.records[0], "Text"), "User/Library/SMS/Attachments/ab/05/backup~1.png");
}

TEST_F(MessagesTest, RowsStoredLateComeBackInDateOrder) {
  // The rows are stored out of date order, with a1 and a2 sharing a date; a1 is stored second and
  // a2 last.
  const double dates[] = {1.6e9 + 30, 1.6e9 + 10, 1.6e9 + 40, 1.6e9 + 20, 1.6e9 + 10};
  const char* guids[] = {"c", "a1", "d", "b", "a2"};
  for (int i = 0; i < 5; ++i) add(smsChat_, guids[i], "text", dates[i], annSMS_);
  auto conversation = conversationOf({"SMS;-;+15551234567"});
  // Oldest first sorts by date and keeps a1 ahead of a2, their storage order.
  EXPECT_EQ(column(query(conversation, {}, 0).records, "guid"),
            (std::vector<std::string>{"a1", "a2", "b", "c", "d"}));
  // Newest first reverses the whole list, so a2 comes before a1.
  EXPECT_EQ(column(query(conversation, {}, 1).records, "guid"),
            (std::vector<std::string>{"d", "c", "b", "a2", "a1"}));
  // Any order other than 1, here 7, reads oldest first.
  EXPECT_EQ(column(query(conversation, {}, 7).records, "guid").front(), "a1");
  EXPECT_EQ(column(query(conversation).records, "guid").front(), "d");  // newest first
}

TEST_F(MessagesTest, DatesFromEverySystem) {
  // 1.2e18 is above 1e11, so it is read as nanoseconds: 1.2e9 seconds after 2001, plus
  // 978,307,200, the seconds from 1970 to 2001.
  EXPECT_EQ(VexloUtils::messageDate(1'200'000'000'000'000'000).secondsSince1970,
            978'307'200.0 + 1'200'000'000);  // 2039, 19 digits
  // Truncated to whole seconds: the last nanosecond of 2026 (UTC) stays in 2026.
  EXPECT_EQ(VexloUtils::messageDate(820'454'399'999'999'999).secondsSince1970, 1'798'761'599.0);
  // The quarter second after 700,000,000 whole seconds is dropped.
  EXPECT_EQ(VexloUtils::messageDate(700'000'000'250'000'000).secondsSince1970,
            978'307'200.0 + 700'000'000);
  // 300,000,000 is below 1e11, so it is read as seconds.
  EXPECT_EQ(VexloUtils::messageDate(300'000'000).secondsSince1970, 978'307'200.0 + 300'000'000);
  // Zero is the start of 2001.
  EXPECT_EQ(VexloUtils::messageDate(0).secondsSince1970, 978'307'200.0);

  const double in2035 = 2'068'000'123.0;  // 2035-07-14
  // Written in nanoseconds by the default writer, a 2035 date comes back unchanged.
  add(smsChat_, "future", "x", in2035, annSMS_);
  Result r = query(conversationOf({"SMS;-;+15551234567"}), {}, 0);
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].dictionary()->get("Date")->date()->secondsSince1970, in2035);

  // A database of a system before 11 stores whole seconds since 2001.
  sms_.reset();
  // The writer is dropped and the folder removed, so sms() makes a new database that stores
  // seconds.
  std::filesystem::remove_all(root_ + "/var/mobile/Library/SMS");
  auto& old = sms(ck::DateUnit::Seconds);
  int64_t h = old.addHandle("+15551234567", "SMS");
  int64_t chat = old.addChat("SMS;-;old", "+15551234567", "SMS", ck::kChatStyleOneToOne, {h});
  const double in2012 = 1'330'000'000.0;
  old.addMessage(chat, Message{"o", "old", at(in2012), h, false});
  r = query(conversationOf({"SMS;-;old"}), {}, 0);
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].dictionary()->get("Date")->date()->secondsSince1970, in2012);
}

TEST_F(MessagesTest, HostileValuesSelectOnlyThemselves) {
  // The handle, the chat GUID and the message GUIDs carry quotes and %. None of the lists below
  // may select them.
  int64_t odd = sms().addHandle("+1555%", "SMS");
  int64_t chat = sms().addChat("SMS;-;it's 100%", "x", "SMS", ck::kChatStyleOneToOne, {odd});
  add(chat, "q'1", "first", 1.6e9, odd);
  add(chat, "q'2", "second", 1.6e9 + 1, odd);
  add(smsChat_, "ann", "not this one", 1.6e9, annSMS_);
  const std::vector<std::string> hostile[] = {
      {"x' OR guid LIKE '%"}, {"%"}, {"' OR 1=1 --"}, {"SMS;-;it's 100_"}};
  for (const auto& guids : hostile) {
    EXPECT_TRUE(query(conversationOf(guids), {}, 0).records.empty()) << guids[0];
    EXPECT_EQ(VexloUtils::totalMessageCount(conversationOf(guids)), 0) << guids[0];
  }
  // Only q'1 is excluded, since the other value matches no GUID. That leaves q'2, named by its raw
  // handle and unlabeled because no card matches it.
  Result r = query(conversationOf({"SMS;-;it's 100%"}), {"q'1", "') OR ('1'='1"}, 0);
  EXPECT_EQ(column(r.records, "guid"), std::vector<std::string>{"q'2"});
  EXPECT_EQ(column(r.records, "Name"), std::vector<std::string>{"+1555%"});
  EXPECT_EQ(column(r.records, "label"), std::vector<std::string>{"<absent>"});
}

TEST_F(MessagesTest, UnreadableDatabasesGiveEmptyResults) {
  add(smsChat_, "m", "text", 1.6e9, annSMS_);
  auto conversation = conversationOf({"SMS;-;+15551234567"});
  // The writer is dropped before its file is moved or replaced.
  sms_.reset();
  const std::string path = hostPath(ck::kMessageDatabasePath);

  // Missing file: quietly empty.
  std::filesystem::rename(path, path + ".away");
  // A missing file gives the one completion with no records and no error line.
  Result r = query(conversation);
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.records.empty());
  EXPECT_FALSE(logged("Error =>"));

  // Not a database.
  std::ofstream(path) << "plain text, not SQLite";
  // A file that is not SQLite fails when the statement is prepared, and the count falls to 0.
  EXPECT_TRUE(query(conversation).records.empty());
  EXPECT_EQ(VexloUtils::totalMessageCount(conversation), 0);
  EXPECT_TRUE(logged("Error while preparing statement. Error: 'file is not a database'"));

  // A database of a layout before chat_message_join says so in words.
  std::filesystem::remove(path);
  {
    // A database with chat and message tables but no chat_message_join is refused with
    // kOldMessageDatabase, which messageDatabaseProblem returns and the log shows.
    auto db = sqlite::Database::open(path, sqlite::Database::Mode::ReadWriteCreate);
    ASSERT_TRUE(db && db->exec("CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, guid TEXT);"
                               "CREATE TABLE message (ROWID INTEGER PRIMARY KEY, guid TEXT)"));
  }
  EXPECT_TRUE(query(conversation).records.empty());
  EXPECT_EQ(VexloUtils::messageDatabaseProblem(), VexloUtils::kOldMessageDatabase);
  EXPECT_TRUE(logged(VexloUtils::kOldMessageDatabase));
}

TEST_F(MessagesTest, TablesTheListingNeedsMustBeThere) {
  add(smsChat_, "m", "text", 1.6e9, annSMS_);
  EXPECT_EQ(VexloUtils::messageDatabaseProblem(), std::nullopt);
  sms_.reset();
  // Each table is renamed away, the problem names it, and it is renamed back before the next one,
  // so only one table is missing at a time.
  for (const char* table : {"handle", "chat", "chat_handle_join"}) {
    SCOPED_TRACE(table);
    auto db = sqlite::Database::open(hostPath(ck::kMessageDatabasePath),
                                     sqlite::Database::Mode::ReadWriteCreate);
    ASSERT_TRUE(db && db->exec(std::string("ALTER TABLE ") + table + " RENAME TO away"));
    EXPECT_EQ(VexloUtils::messageDatabaseProblem(), std::string("it has no ") + table + " table");
    ASSERT_TRUE(db->exec(std::string("ALTER TABLE away RENAME TO ") + table));
  }
}

// A page of the message table broken on disk: the read fails as a whole, never with part of
// the conversation passed off as all of it.
TEST_F(MessagesTest, ACorruptPageGivesNoRecordsAndAFailingSource) {
  const std::string filler(400, 'x');
  // 400 messages of 400 characters in one transaction make the message table span many pages.
  sms().begin();
  for (int i = 0; i < 400; ++i) add(smsChat_, "m" + std::to_string(i), filler, 1.6e9 + i, annSMS_);
  sms().commit();
  sms_.reset();
  const std::string path = hostPath(ck::kMessageDatabasePath);
  const auto size = std::filesystem::file_size(path);
  {
    // Overwrites the file from a third to two thirds of its size with filler bytes.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size / 3));
    const std::string garbage(size / 3, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  auto conversation = std::make_shared<ck::CKConversation>(
      ck::CKChat{{"SMS;-;+15551234567"}}, std::vector<std::shared_ptr<ck::CKEntity>>{});
  // The whole query gives no records, yet its completion still runs once.
  Result r = query(*conversation, {}, 0);
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.records.empty());

  auto source = VexloUtils::messageRecordSource(conversation, {}, SortOrder::OldestFirst);
  ns::Error error;
  // The streaming source fails instead, with kMessageDatabaseError and SQLite's "malformed"
  // reason.
  EXPECT_FALSE(source->forEachRecord([](const ns::Dictionary&) { return true; }, &error));
  EXPECT_EQ(error.code, VexloUtils::kMessageDatabaseError);
  EXPECT_NE(error.underlyingMessage().find("malformed"), std::string::npos)
      << error.underlyingMessage();
}

TEST_F(MessagesTest, TextKeptOnlyInTheAttributedBodyIsRead) {
  add(smsChat_, "plain", "plain text", 1.6e9, annSMS_);
  // This row has no text, only the attributed body set below.
  add(smsChat_, "edited", std::nullopt, 1.6e9 + 1, annSMS_);
  add(smsChat_, "event", std::nullopt, 1.6e9 + 2, annSMS_);  // a group renamed: no text at all
  add(smsChat_, "junk", std::nullopt, 1.6e9 + 3, annSMS_);   // a body that is no archive
  const auto body = chatkit_test::archivedAttributedBody("edited \u00e9 text");
  const std::vector<uint8_t> junk{4, 11, 's', 't', 'r', 'e', 'a', 'm', 't', 'y'};
  // Bodies are set after the rows are added, through a bound UPDATE on the writer's database.
  for (auto [guid, bytes] : {std::pair{"edited", body}, std::pair{"junk", junk}}) {
    sqlite::Statement update(sms().database(),
                             "UPDATE message SET attributedBody = ? WHERE guid = ?");
    ASSERT_TRUE(update.bindBlob(1, bytes));
    update.bind(2, guid);
    ASSERT_EQ(update.step(), sqlite::Statement::Step::Done);
  }
  Result r = query(conversationOf({"SMS;-;+15551234567"}), {}, 0);
  // event has neither text nor body, and junk's body is not an archive, so both are skipped. The
  // text read from the body keeps its é.
  EXPECT_EQ(column(r.records, "guid"), (std::vector<std::string>{"plain", "edited"}));
  EXPECT_EQ(column(r.records, "Text"),
            (std::vector<std::string>{"plain text", "edited \u00e9 text"}));
}

TEST_F(MessagesTest, LockedDatabaseGivesAnErrorNotAHang) {
  dispatch::VirtualTime virtualTime;  // the busy timeout passes without waiting for it
  add(smsChat_, "m", "text", 1.6e9, annSMS_);
  sms_.reset();
  const std::string path = hostPath(ck::kMessageDatabasePath);
  auto locker = sqlite::Database::open(path, sqlite::Database::Mode::ReadWriteCreate);
  // An exclusive transaction in rollback-journal mode keeps readers out, while in WAL mode readers
  // would still get through. The query waits out its busy timeout, then logs the lock and gives no
  // records.
  ASSERT_TRUE(locker && locker->exec("PRAGMA journal_mode=DELETE") &&
              locker->exec("BEGIN EXCLUSIVE"));
  Result r = query(conversationOf({"SMS;-;+15551234567"}));
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.records.empty());
  EXPECT_TRUE(logged("database is locked"));
}

// Another process writes the conversation while it is read: every read sees whole transactions.
TEST_F(MessagesTest, ReadsWhileAnotherProcessWrites) {
  add(smsChat_, "seed", "first", 1.6e9, annSMS_);
  sms_.reset();
  constexpr int kBatches = 40, kPerBatch = 25;
  // The child writes 40 transactions of 25 messages each into chat and handle ROWID 1, with a 2 ms
  // pause after each commit.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto writer = ck::MessageDatabaseWriter::create();
    bool ok = writer != nullptr;
    for (int b = 0; ok && b < kBatches; ++b) {
      ok = writer->begin();
      for (int i = 0; ok && i < kPerBatch; ++i) {
        ok = writer->addMessage(1, Message{"w" + std::to_string(b * kPerBatch + i), "w",
                                           at(1.6e9 + b), 1, false}) > 0;
      }
      ok = ok && writer->commit();
      usleep(2000);
    }
    // _exit skips the gtest and atexit teardown that the forked copy inherited from the parent.
    _exit(ok ? 0 : 1);
  }
  auto conversation = conversationOf({"SMS;-;+15551234567"});
  int reads = 0;
  int status = 0;
  // Reads repeat until the child exits, since WNOHANG returns 0 while it runs. Each read must hold
  // the seed plus a whole number of batches.
  while (waitpid(child, &status, WNOHANG) == 0) {
    Result r = query(conversation, {}, 0);
    EXPECT_EQ((r.records.size() - 1) % kPerBatch, 0u) << "a read saw half a transaction";
    ++reads;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(reads, 0);
  // Once the child has ended, the seed and all 1000 written messages are read.
  EXPECT_EQ(query(conversation).records.size(), 1u + kBatches * kPerBatch);
  EXPECT_FALSE(logged("Error =>"));
}

}  // namespace

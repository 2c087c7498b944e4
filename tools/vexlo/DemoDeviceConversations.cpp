// The demo's hand-written conversations: Ann over iMessage and SMS around New Year, and the
// "Weekend Plans" group.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "tools/vexlo/DemoDeviceMedia.h"
#include "tools/vexlo/DemoDeviceParts.h"

namespace demo::detail {

namespace {

// The text of a message that is only an attachment: the object replacement character, as the
// phone stores it.
constexpr const char* kAttachmentText = "\xEF\xBF\xBC";

// Advances the state by a fixed step and scrambles it, so the same starting state always yields
// the same sequence and stableGuid gives the same GUID for a seed on every run.
uint64_t splitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Sets the message only when a destination is given and always returns false, so callers can write
// return fail(...).
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// A text that crosses a page: a letter in paragraphs.
std::string longLetter() {
  static constexpr const char* kSentences[] = {
      "I wanted to write down everything about this year before the details fade.",
      "In January we finally repainted the kitchen, and you were right about the green.",
      "Spring was mostly rain, the garden, and that endless argument about the fence.",
      "The trip to the coast in July was the best week I have had in a long time: the little "
      "harbour, the fish market at six in the morning, the lighthouse we never managed to find "
      "open.",
      "Work got busier in the autumn, but the new team is kind, and I have learned a lot.",
      "Thank you for the long phone calls in October, when things were hard; they helped more "
      "than you know.",
      "Next year I want to read more, cook more, and see the people I love more often.",
      "Let's plan the mountains in June, and this time we book the cabin early.",
  };
  std::string letter = "Dear Alex,\n\n";
  // Whole paragraphs are added until the text reaches 5000 bytes, so it ends a little past that.
  // Paragraph p takes five sentences from index 3p, wrapping over the eight: paragraph 0 uses 0–4,
  // paragraph 1 uses 3–7, paragraph 2 uses 6, 7, 0, 1, 2.
  for (int paragraph = 0; letter.size() < 5000; ++paragraph) {
    for (int i = 0; i < 5; ++i) {
      letter += kSentences[(paragraph * 3 + i) % std::size(kSentences)];
      letter += ' ';
    }
    // Turns the space after the fifth sentence into a line break; the next line adds an empty line
    // between paragraphs.
    letter.back() = '\n';
    letter += '\n';
  }
  return letter + "With love and all good wishes for 2026,\nAnn";
}

// Writes one conversation's messages. Message n of a writer (counting from 1) gets stableGuid(seed
// + n), so the same sequence of calls always produces the same GUIDs.
class ConversationWriter {
 public:
  ConversationWriter(ck::MessageDatabaseWriter& writer, uint64_t seed, std::string* error)
      : writer_(writer), seed_(seed), error_(error) {}

  // A message in the chat; handle 0 for own messages.
  bool say(int64_t chat, int64_t handle, double secondsFromNewYear, const std::string& text,
           const char* service = "iMessage") {
    return add(chat, handle, secondsFromNewYear, text, service) > 0;
  }

  // A message holding one attachment file; a file the host cannot make is left out.
  bool attach(int64_t chat, int64_t handle, double secondsFromNewYear, const std::string& name,
              const std::optional<std::string>& bytes, const char* mimeType) {
    // A nullopt from the encoder, for instance when the HEIC encoder cannot run, is not an error;
    // the conversation just lacks that message.
    if (!bytes) return true;
    // The message row goes in first because its id seeds the attachment's GUID and links the
    // attachment to it.
    int64_t message = add(chat, handle, secondsFromNewYear, kAttachmentText, "iMessage");
    if (message <= 0) return false;
    std::string stored =
        writeAttachmentFile(stableGuid(seed_ + 5000 + message), name, *bytes, error_);
    if (stored.empty()) return false;
    // The home-relative path returned by writeAttachmentFile is what gets stored against the
    // message.
    if (writer_.addAttachment(message, stored, mimeType) <= 0) {
      return fail(error_, "cannot add an attachment: " + writer_.database().errorMessage());
    }
    return true;
  }

 private:
  int64_t add(int64_t chat, int64_t handle, double secondsFromNewYear, const std::string& text,
              const char* service) {
    ck::MessageDatabaseWriter::Message message;
    // Pre-increment: a writer seeded 1000 gives its first message stableGuid(1001) and its second
    // stableGuid(1002).
    message.guid = stableGuid(seed_ + ++count_);
    message.text = text;
    // Offsets count from midnight of New Year in New York, so negative offsets fall on 31
    // December.
    message.date = ns::Date{newYearInNewYork().secondsSince1970 + secondsFromNewYear};
    message.handle = handle;
    message.isFromMe = handle == 0;
    message.service = service;
    int64_t id = writer_.addMessage(chat, message);
    // The id is returned unchanged, and the caller treats any value not above zero as failure.
    if (id <= 0) fail(error_, "cannot add a message: " + writer_.database().errorMessage());
    return id;
  }

  ck::MessageDatabaseWriter& writer_;
  uint64_t seed_;
  std::string* error_;
  uint64_t count_ = 0;
};

constexpr double kMinute = 60, kHour = 3600;

// Ann gets one handle per service on the same number, and so gets two separate chats: one over
// iMessage and one over SMS.
bool writeAnnConversation(ck::MessageDatabaseWriter& writer, std::string* error) {
  int64_t annIMessage = writer.addHandle(kAnnNumber, "iMessage");
  int64_t annSMS = writer.addHandle(kAnnNumber, "SMS");
  int64_t chat =
      writer.addChat(kFirstChatGuid, kAnnNumber, "iMessage", ck::kChatStyleOneToOne, {annIMessage});
  int64_t smsChat =
      writer.addChat("SMS;-;+15551234567", kAnnNumber, "SMS", ck::kChatStyleOneToOne, {annSMS});
  // All four rows are created before the check, so a single error message covers any of them
  // failing.
  if (annIMessage <= 0 || annSMS <= 0 || chat <= 0 || smsChat <= 0) {
    return fail(error, "cannot add Ann's chats: " + writer.database().errorMessage());
  }
  ConversationWriter w(writer, 1000, error);
  const int64_t ann = annIMessage, me = 0;
  // The && chain stops at the first failure and returns false, and writeConversations then rolls
  // back. Offsets rise from first to last message. For example, -10 * kHour + 10 * kMinute is
  // 14:10 on 31 December, and 10 * kHour is 10:00 on New Year's Day.
  return w.say(smsChat, annSMS, -10 * kHour + 10 * kMinute,
               "My data plan is almost used up, so texting instead. Still on for tonight?",
               "SMS") &&
         w.say(smsChat, me, -10 * kHour + 12 * kMinute, "Yes, 9 o'clock. See you there!", "SMS") &&
         w.say(chat, ann, -3 * kHour, "Happy almost New Year! \U0001F389\U0001F942") &&
         w.say(chat, me, -3 * kHour + 2 * kMinute,
               "Same to you! I'm bringing the cake \U0001F382, the \"good\" plates, and cider.") &&
         w.say(chat, ann, -3 * kHour + 5 * kMinute,
               "Great, thanks! Parking is on Elm St., behind the library, not in front.") &&
         w.attach(chat, ann, -2 * kHour - 50 * kMinute, "IMG_0412.jpeg", media::photoJPEG(),
                  "image/jpeg") &&
         w.say(chat, ann, -2 * kHour - 49 * kMinute,
               "View from the balcony, just before sunset \U0001F305") &&
         w.attach(chat, me, -2 * kHour - 40 * kMinute, "balloon.png", media::drawingPNG(),
                  "image/png") &&
         w.attach(chat, ann, -2 * kHour - 30 * kMinute, "Concert Ticket.pdf", media::ticketPDF(),
                  "application/pdf") &&
         w.say(chat, me, -2 * kHour,
               "Shopping list:\nmilk, eggs, \"fancy\" cheese\nconfetti \U0001F38A\n\nanything "
               "else?") &&
         w.say(chat, ann, -2 * kHour + kMinute,
               "Sparklers, \"just in case\". And ice, lots of ice.") &&
         w.attach(chat, ann, -90 * kMinute, "Audio Message.caf", media::voiceCAF(),
                  "audio/x-caf") &&
         w.attach(chat, me, -30 * kMinute, "IMG_0415.mov", media::clipMOV(), "video/quicktime") &&
         w.say(chat, ann, -50, "10\u2026 9\u2026 8\u2026") &&
         w.say(chat, me, 5, "HAPPY NEW YEAR!!! \U0001F386\U0001F386\U0001F386") &&
         w.say(chat, ann, kMinute,
               "Happy 2026! \U0001F49B "
               "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 \U0001F1FA\U0001F1F8") &&
         w.attach(chat, ann, 2 * kMinute, "IMG_0420.HEIC", media::photoHEIC(), "image/heic") &&
         w.say(chat, ann, 30 * kMinute, longLetter()) &&
         w.say(chat, me, 35 * kMinute,
               "That was a long one \U0001F604 I'll read it again tomorrow, with coffee.") &&
         w.say(chat, me, 10 * kHour, "Thanks for a lovely evening, Ann. Same time next year?");
}

bool writeGroupConversation(ck::MessageDatabaseWriter& writer, std::string* error) {
  int64_t unknown = writer.addHandle(kUnknownNumber, "iMessage");
  int64_t carol = writer.addHandle(kCarolEmail, "iMessage");
  int64_t bob = writer.addHandle(kBobNumber, "iMessage");
  // The chat GUID joins the service, ';+;' and the identifier for this group, while the one-to-one
  // SMS chat above uses ';-;'.
  const char* identifier = "chat471120398562846112";
  int64_t chat = writer.addChat(std::string("iMessage;+;") + identifier, identifier, "iMessage",
                                ck::kChatStyleGroup, {unknown, carol, bob}, kGroupChatName);
  if (unknown <= 0 || carol <= 0 || bob <= 0 || chat <= 0) {
    return fail(error, "cannot add the group chat: " + writer.database().errorMessage());
  }
  ConversationWriter w(writer, 2000, error);
  const double day = 24 * kHour + 13 * kHour;  // 2 January, 1 p.m. in New York
  return w.say(chat, carol, day, "Who's up for a hike on Saturday? \u26F0\uFE0F") &&
         w.say(chat, bob, day + 3 * kMinute, "Me! What time?") &&
         w.say(chat, unknown, day + 5 * kMinute, "Count me in. It's Dana, new number by the way") &&
         w.say(chat, 0, day + 9 * kMinute, "I'm in, and I can drive four people.") &&
         w.say(chat, carol, day + 12 * kMinute,
               "Trailhead at 9:30. Bring water, snacks, and \"real\" boots this time, Bob "
               "\U0001F602") &&
         w.say(chat, bob, day + 13 * kMinute, "Fine, fine.") &&
         w.say(chat, unknown, day + 20 * kMinute,
               "Should I bring my dog? She's very good, mostly.") &&
         w.say(chat, 0, day + 22 * kMinute, "Yes! See you all Saturday.");
}

// A group long enough that its transcript opens on the newest messages and loads earlier ones:
// a book club reading through the autumn, one message an hour.
bool writeBookClubConversation(ck::MessageDatabaseWriter& writer, std::string* error) {
  int64_t ann = writer.addHandle(kAnnNumber, "iMessage");
  int64_t bob = writer.addHandle(kBobNumber, "iMessage");
  int64_t chat = writer.addChat(kBookClubChatGuid, "chat582231509673957223", "iMessage",
                                ck::kChatStyleGroup, {ann, bob}, kBookClubChatName);
  if (ann <= 0 || bob <= 0 || chat <= 0) {
    return fail(error, "cannot add the book club: " + writer.database().errorMessage());
  }
  ConversationWriter w(writer, 3000, error);
  // Speakers rotate over Ann, Bob and the owner (handle 0), and the templates rotate over four, so
  // the pattern repeats every twelve messages.
  const int64_t speakers[] = {ann, bob, 0};
  const char* const lines[] = {
      "Finished chapter %d, no spoilers please.", "Chapter %d was slow, but the ending!",
      "Still on chapter %d, give me a day.", "Who else cried at the end of chapter %d?"};
  const double start = -30 * 24 * kHour;
  for (int i = 0; i < kBookClubMessages; ++i) {
    char text[80];
    // The chapter, i / 3 + 1, advances every three messages. For example, i = 7 uses template 3
    // for chapter 3, spoken by Bob (7 % 3 = 1).
    std::snprintf(text, sizeof text, lines[i % 4], i / 3 + 1);
    if (!w.say(chat, speakers[i % 3], start + i * kHour, text)) return false;
  }
  return true;
}

}  // namespace

// Fills the 8-4-4-4-12 layout in uppercase hex from two successive outputs. The first gives its
// upper 32, middle 16 and lower 16 bits; the second gives its upper 16 and lower 48 bits.
std::string stableGuid(uint64_t seed) {
  uint64_t state = seed;
  uint64_t high = splitMix(state), low = splitMix(state);
  char guid[40];
  std::snprintf(guid, sizeof guid,
                "%08" PRIX64 "-%04" PRIX64 "-%04" PRIX64 "-%04" PRIX64 "-%012" PRIX64, high >> 32,
                (high >> 16) & 0xffff, high & 0xffff, low >> 48, low & 0xffffffffffffu);
  return guid;
}

ns::Date newYearInNewYork() {
  // 2026-01-01 05:00 UTC; New York keeps standard time (UTC-5) in winter.
  return ns::Date{1767243600};
}

// Writes the file under the device's /var/mobile tree through the default file manager. It returns
// the path relative to the home folder, or an empty string with the error set.
std::string writeAttachmentFile(std::string_view guid, std::string_view name,
                                std::string_view bytes, std::string* error) {
  // The phone spreads attachments over folders named by two hex digits and two decimal digits.
  std::string hex(guid.substr(guid.size() - 2));
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(guid[0]) % 16);
  std::string relative = "Library/SMS/Attachments/" + hex + "/" + digits + "/" + std::string(guid) +
                         "/" + std::string(name);
  std::string devicePath = "/var/mobile/" + relative;
  const ns::FileManager& files = ns::FileManager::defaultManager();
  ns::Error failure;
  // The GUID folder is created before the atomic write needs it.
  if (!files.createDirectory(ns::deletingLastPathComponent(devicePath), &failure) ||
      !files.writeAtomically(devicePath, bytes, &failure)) {
    fail(error, "cannot write " + devicePath + ": " + failure.localizedDescription());
    return {};
  }
  return "~/" + relative;
}

// All three conversations share one transaction. On any failure, ROLLBACK discards everything
// written so far; the failing step has already set *error.
bool writeConversations(ck::MessageDatabaseWriter& writer, std::string* error) {
  if (!writer.begin())
    return fail(error, "cannot write messages: " + writer.database().errorMessage());
  if (!writeAnnConversation(writer, error) || !writeGroupConversation(writer, error) ||
      !writeBookClubConversation(writer, error)) {
    writer.database().exec("ROLLBACK");
    return false;
  }
  if (!writer.commit())
    return fail(error, "cannot write messages: " + writer.database().errorMessage());
  return true;
}

}  // namespace demo::detail

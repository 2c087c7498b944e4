// Adds the benchmark conversation "Bench" to a device folder's message database: N messages of
// which 70 % are short texts (one to six words), 20 % one or two sentences, 5 % long texts of 3 to
// 40 sentences and 5 % attachments (pictures, PDF documents, movies and voice notes in the
// proportions 60:10:20:10), from eight senders and the owner, a few seconds to two minutes apart.
// The attachments refer to a pool of 40 files written beside the database, as a conversation
// that sends the same files again and again would: the PDF report decodes each file once.
//
// With LONG_MB, it also adds the conversation "Long": one message of LONG_MB megabytes of
// sentences in one paragraph, as a pasted book or log would be.
//
//   bench_conversation DEVICE N [LONG_MB]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/JPEGExif.h"
#include "platform/graphics/PDFContext.h"
#include "platform/graphics/UIImage.h"

namespace {

// Deterministic generator: three shift-and-xor steps on the state, then a multiply of the output,
// so the same seed always yields the same conversation; a state of 0 stays 0 forever.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Answers a value in [0, n) by remainder, so n must be positive; below(9) gives 0 to 8.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

const char* const kWords[] = {
    "the",     "a",        "we",     "you",     "I",        "it",      "is",       "was",
    "will",    "can",      "should", "maybe",   "tomorrow", "tonight", "later",    "today",
    "meeting", "dinner",   "train",  "station", "coffee",   "movie",   "weekend",  "plan",
    "photos",  "message",  "call",   "back",    "home",     "office",  "park",     "market",
    "bring",   "forgot",   "found",  "think",   "know",     "see",     "meet",     "leave",
    "great",   "sounds",   "good",   "late",    "early",    "really",  "almost",   "there",
    "ticket",  "birthday", "game",   "score",   "rain",     "sunny",   "cold",     "lunch",
    "keys",    "car",      "bus",    "minutes", "hours",    "idea",    "question", "answer"};
// One of these replaces half of all short messages; the rest are one to six random words.
const char* const kShort[] = {"ok",   "Ok!",     "yes",  "no",        "on my way",
                              "lol",  "Thanks!", "sure", "see you",   "\xF0\x9F\x98\x82",
                              "haha", "omw",     "k",    "Good night"};
const char* const kEndings[] = {".", ".", ".", "!", "?", " \xF0\x9F\x98\x8A", "..."};

// Puts a space before each word unless the text is empty or already ends in one, so appending to
// "Ok" gives "Ok word" and appending after sentence's separating space adds no second space.
void words(Random& random, int count, std::string& out) {
  for (int i = 0; i < count; ++i) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += kWords[random.below(static_cast<int>(std::size(kWords)))];
  }
}

// Appends one sentence of 5 to 18 words, separated from earlier text by a space. Its first letter
// is raised to a capital when it is ASCII a to z (subtracting 32 turns 'w' into 'W'), so "I" and
// text starting with a non-letter stay as drawn.
void sentence(Random& random, std::string& out) {
  if (!out.empty()) out += ' ';
  size_t start = out.size();
  words(random, 5 + random.below(14), out);
  if (start < out.size() && out[start] >= 'a' && out[start] <= 'z') out[start] -= 32;
  out += kEndings[random.below(static_cast<int>(std::size(kEndings)))];
}

// Draws a 640 by 480 gradient whose channels are shifted by the seed, so each of the 24 pool
// pictures has different pixels, and stores a 160 by 120 copy as the JPEG's embedded thumbnail.
std::string picture(int seed) {
  auto image = graphics::UIImage::imageWithPixels(640, 480, 1, [&](int x, int y) {
    return graphics::RGBA{static_cast<uint8_t>((x + seed * 40) % 256),
                          static_cast<uint8_t>((y + seed * 17) % 256),
                          static_cast<uint8_t>((x + y) % 256), 255};
  });
  auto preview = image->scaledToSize(160, 120);
  return graphics::jpegWithExifThumbnail(graphics::UIImageJPEGRepresentation(*image, 0.9)->bytes,
                                         graphics::UIImageJPEGRepresentation(*preview, 0.9)->bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: bench_conversation DEVICE N [LONG_MB]\n");
    return 2;
  }
  // strtoll gives 0 for text that is not a number, so such an N adds the chat and senders but no
  // messages.
  const int64_t count = std::strtoll(argv[2], nullptr, 10);
  // A LONG_MB of 0 or below skips the long conversation.
  const int64_t longMegabytes = argc == 4 ? std::strtoll(argv[3], nullptr, 10) : 0;
  ns::Error error;
  device::ProcessOptions options;
  options.bundleIdentifier = "com.apple.MobileSMS";
  if (!device::Process::start(argv[1], options, &error)) {
    std::fprintf(stderr, "%s\n", error.description().c_str());
    return 1;
  }
  auto& files = ns::FileManager::defaultManager();
  const std::string folder = "/var/mobile/Library/SMS/Attachments/bench";
  files.createDirectory(folder);
  std::vector<std::string> pool;  // stored "~/..." names
  // The pool's index ranges decide the attachment mix below: 0 to 23 JPEG pictures, 24 to 27
  // one-page PDFs, 28 to 35 movies, 36 to 39 voice notes.
  for (int i = 0; i < 40; ++i) {
    std::string name;
    if (i < 24) {
      name = "IMG_" + std::to_string(1000 + i) + ".JPG";
      files.writeAtomically(folder + "/" + name, picture(i));
    } else if (i < 28) {
      name = "Scan " + std::to_string(i) + ".pdf";
      auto pdf =
          graphics::PDFContext::create(folder + "/" + name, graphics::CGRect::make(0, 0, 300, 400));
      pdf->beginPage(graphics::CGRect::make(0, 0, 300, 400));
      // Closing the context writes the single blank 300 by 400 page to the file.
      pdf->close();
    } else if (i < 36) {
      name = "clip" + std::to_string(i) + ".mov";
      files.writeAtomically(folder + "/" + name, std::string(2048, 'm'));
    } else {
      name = "Audio Message " + std::to_string(i) + ".caf";
      files.writeAtomically(folder + "/" + name, std::string(2048, 'a'));
    }
    // The database refers to each file by the home-relative name of the same folder it was written
    // to.
    pool.push_back("~/Library/SMS/Attachments/bench/" + name);
  }

  auto writer = ck::MessageDatabaseWriter::create(ck::kMessageDatabasePath);
  if (!writer) return 1;
  // A negative SQLite cache_size counts KiB, so this gives the page cache 128 MiB for the bulk
  // insert.
  writer->database().exec("PRAGMA cache_size = -131072");
  // All rows go in one transaction; any failing message returns before commit.
  writer->begin();
  std::vector<int64_t> handles;
  for (int i = 0; i < 8; ++i) {
    char number[16];
    // Eight senders, "+15550100000" to "+15550100007".
    std::snprintf(number, sizeof number, "+1555010%04d", i);
    handles.push_back(writer->addHandle(number, "iMessage"));
  }
  int64_t chat = writer->addChat("iMessage;+;chatbench", "chatbench", "iMessage",
                                 ck::kChatStyleGroup, handles, "Bench");
  Random random(0xBE7C);
  // One message is reused for every row; its text is emplaced once so each iteration can clear and
  // refill it in place.
  ck::MessageDatabaseWriter::Message message;
  message.text.emplace();
  double date = 1735689600;  // 1 January 2025
  char guid[48];
  for (int64_t i = 0; i < count; ++i) {
    // Each message comes 1 to 120 seconds after the previous one.
    date += 1 + random.below(120);
    // The message index becomes the last 12 hex digits, so i = 255 gives "...-0000000000FF" and
    // every GUID is unique.
    std::snprintf(guid, sizeof guid, "BE000000-0000-4000-8000-%012" PRIX64,
                  static_cast<uint64_t>(i));
    message.guid = guid;
    message.date = ns::Date{date};
    // Nine equally likely authors: 0 to 7 are the senders, 8 is the owner, whose messages carry
    // handle 0.
    int sender = random.below(9);
    message.isFromMe = sender == 8;
    message.handle = message.isFromMe ? 0 : handles[static_cast<size_t>(sender)];
    std::string& text = *message.text;
    text.clear();
    // 0 to 69 short, 70 to 89 one or two sentences, 90 to 94 three to 40 sentences, 95 to 99 an
    // attachment.
    int kind = random.below(100);
    if (kind < 70) {
      if (random.below(2)) {
        text = kShort[random.below(static_cast<int>(std::size(kShort)))];
      } else {
        words(random, 1 + random.below(6), text);
      }
    } else if (kind < 90) {
      for (int s = 1 + random.below(2); s > 0; --s) sentence(random, text);
    } else if (kind < 95) {
      for (int s = 3 + random.below(38); s > 0; --s) sentence(random, text);
    } else {
      text = "\xEF\xBF\xBC";
    }
    int64_t row = writer->addMessage(chat, message);
    if (row <= 0) return 1;
    if (kind >= 95) {
      // Splits attachments 60:10:20:10 over the pool's picture, PDF, movie and voice note ranges.
      int pick = random.below(100);
      size_t file = pick < 60   ? static_cast<size_t>(random.below(24))
                    : pick < 70 ? static_cast<size_t>(24 + random.below(4))
                    : pick < 90 ? static_cast<size_t>(28 + random.below(8))
                                : static_cast<size_t>(36 + random.below(4));
      writer->addAttachment(row, pool[file]);
    }
  }
  if (longMegabytes > 0) {
    int64_t longChat = writer->addChat("iMessage;-;+15550109999", "+15550109999", "iMessage",
                                       ck::kChatStyleOneToOne, {handles[0]}, "Long");
    std::string& text = *message.text;
    text.clear();
    while (static_cast<int64_t>(text.size()) < longMegabytes * 1024 * 1024) sentence(random, text);
    message.guid = "BE000000-0000-4000-8000-L0NG00000000";
    message.handle = handles[0];
    message.isFromMe = false;
    if (writer->addMessage(longChat, message) <= 0) return 1;
  }
  if (!writer->commit()) return 1;
  return 0;
}

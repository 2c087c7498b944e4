// The generated conversation for benchmarks: a large group chat written in one transaction with
// the writer's prepared statements (bind and step per message).
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tools/vexlo/DemoDeviceParts.h"

namespace demo::detail {

namespace {

// xorshift64*: fast, and the same conversation every run.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

constexpr const char* kWords[] = {
    "the",     "a",        "we",     "you",     "I",        "it",      "is",       "was",
    "will",    "can",      "should", "maybe",   "tomorrow", "tonight", "later",    "today",
    "meeting", "dinner",   "train",  "station", "coffee",   "movie",   "weekend",  "plan",
    "photos",  "message",  "call",   "back",    "home",     "office",  "park",     "market",
    "bring",   "forgot",   "found",  "think",   "know",     "see",     "meet",     "leave",
    "great",   "sounds",   "good",   "late",    "early",    "really",  "almost",   "there",
    "and",     "but",      "so",     "then",    "with",     "about",   "before",   "after",
    "at",      "on",       "for",    "from",    "to",       "our",     "your",     "my",
    "ticket",  "birthday", "game",   "score",   "rain",     "sunny",   "cold",     "lunch",
    "keys",    "car",      "bus",    "minutes", "hours",    "idea",    "question", "answer"};
constexpr const char* kEndings[] = {".", ".", ".", "!", "?", " \xF0\x9F\x98\x8A", "..."};

// A line of chat between 30 and 120 bytes.
void sentence(Random& random, std::string& out) {
  out.clear();
  size_t target = 30 + static_cast<size_t>(random.below(91));
  while (out.size() < target) {
    const char* word = kWords[random.below(static_cast<int>(std::size(kWords)))];
    if (!out.empty()) out += ' ';
    out += word;
  }
  if (out.size() > 114) out.resize(114);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out[0] = static_cast<char>(out[0] >= 'a' && out[0] <= 'z' ? out[0] - 32 : out[0]);
  out += kEndings[random.below(static_cast<int>(std::size(kEndings)))];
}

// The indexes that can be dropped and made again (not those behind UNIQUE and PRIMARY KEY), as
// the schema wrote them.
std::vector<std::pair<std::string, std::string>> secondaryIndexes(sqlite::Database& db) {
  std::vector<std::pair<std::string, std::string>> indexes;
  sqlite::Statement statement(db,
                              "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql "
                              "IS NOT NULL AND tbl_name IN ('message', 'chat_message_join')");
  while (statement.step() == sqlite::Statement::Step::Row) {
    indexes.emplace_back(*statement.text(0), *statement.text(1));
  }
  return indexes;
}

bool fail(ck::MessageDatabaseWriter& writer, std::string* error) {
  if (error)
    *error = "cannot write the generated conversation: " + writer.database().errorMessage();
  writer.database().exec("ROLLBACK");
  return false;
}

}  // namespace

bool writeGeneratedConversation(ck::MessageDatabaseWriter& writer, int64_t messageCount,
                                std::string* error) {
  // A large page cache keeps the indexes in memory while the rows go in.
  writer.database().exec("PRAGMA cache_size = -131072");
  if (!writer.begin()) return fail(writer, error);
  // Sorting each index once at the end is cheaper than keeping it up to date row by row.
  auto indexes = secondaryIndexes(writer.database());
  for (const auto& index : indexes) {
    if (!writer.database().exec("DROP INDEX \"" + index.first + "\"")) return fail(writer, error);
  }
  std::vector<int64_t> handles;
  for (int n = 0; n < kGeneratedSenders; ++n) {
    int64_t handle = writer.addHandle(generatedSenderNumber(n), "iMessage");
    if (handle <= 0) return fail(writer, error);
    handles.push_back(handle);
  }
  const char* identifier = "chat900000000000000001";
  int64_t chat = writer.addChat(std::string("iMessage;+;") + identifier, identifier, "iMessage",
                                ck::kChatStyleGroup, handles, kGeneratedChatName);
  if (chat <= 0) return fail(writer, error);

  Random random(0x5EED);
  char guid[48];
  ck::MessageDatabaseWriter::Message message;
  message.text.emplace();
  // From 1 June 2025, a few seconds apart: before the hand-written conversations.
  double date = 1748736000;
  for (int64_t i = 0; i < messageCount; ++i) {
    date += 1 + random.below(8);
    // Rising GUIDs append to the unique index instead of splitting its pages all over, which
    // costs a third of the time at a million; nothing reads meaning into a GUID's order.
    std::snprintf(guid, sizeof guid, "6E000000-0000-4000-8000-%012" PRIX64,
                  static_cast<uint64_t>(i));
    message.guid = guid;
    sentence(random, *message.text);
    message.date = ns::Date{date};
    int sender = random.below(kGeneratedSenders + 10);  // about one in six is the owner's own
    message.isFromMe = sender >= kGeneratedSenders;
    message.handle = message.isFromMe ? 0 : handles[static_cast<size_t>(sender)];
    if (writer.addMessage(chat, message) <= 0) return fail(writer, error);
  }
  for (const auto& index : indexes) {
    if (!writer.database().exec(index.second)) return fail(writer, error);
  }
  if (!writer.commit()) return fail(writer, error);
  return true;
}

}  // namespace demo::detail

// Reading a conversation of 1,000,000 messages from 50 senders into records, against SQLite's own
// shell running the same statement to /dev/null on the same file.
//
// The device folder is built once under $VEXLO_BENCH_DIR (default /tmp/vexlo-message-bench) and
// reused by later runs. Goal: records in under 1.5 times the shell's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "libvexlo/VexloUtilsMessages.h"
#include "platform/addressbook/AddressBookWriter.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

namespace {

// The built database holds this many messages; changing it needs the bench folder deleted, since a
// finished folder is reused.
constexpr int kMessages = 1'000'000;
constexpr int kSenders = 50;
constexpr const char* kChatGuid = "iMessage;+;chat-bench";

// Both the device folder and the shell's query file live here.
std::string benchFolder() {
  const char* folder = getenv("VEXLO_BENCH_DIR");
  return folder ? folder : "/tmp/vexlo-message-bench";
}

// Sender 7 is "+15552000007".
std::string senderNumber(int i) { return "+1555" + std::to_string(2000000 + i); }

// The "complete" marker is written only after both stores commit, so a build that stopped partway
// is wiped and redone on the next run.
void buildDevice() {
  const std::string marker = benchFolder() + "/complete";
  if (std::filesystem::exists(marker)) return;
  std::filesystem::remove_all(benchFolder());
  std::filesystem::create_directories(benchFolder());
  device::ProcessOptions options{device::kMessages, "14.4", std::nullopt, 2.0};
  device::Process::start(benchFolder(), options);

  auto book = ab::AddressBookWriter::create();
  book->begin();
  for (int i = 0; i < kSenders; ++i) {
    // For sender 7 the stored phone is "(555) 200-0007" while the handle is "+15552000007", so
    // matching must bridge national and international forms; senders 0, 5, 10 and so on have no
    // phone.
    ab::ABRecordID p = book->addPerson("Sender", std::to_string(i));
    // Every fifth sender is a stranger; the others are stored nationally.
    if (i % 5 != 0)
      book->addPhone(
          p,
          "(555) " + std::to_string(200 + i / 10000) + "-" + std::to_string(2000000 + i).substr(3),
          ab::kABMobileLabel);
  }
  book->setMe(book->addPerson("Bench", "Owner"));
  book->commit();

  auto sms = ck::MessageDatabaseWriter::create();
  sms->begin();
  std::vector<int64_t> handles;
  for (int i = 0; i < kSenders; ++i) handles.push_back(sms->addHandle(senderNumber(i), "iMessage"));
  int64_t chat = sms->addChat(kChatGuid, "chat-bench", "iMessage", ck::kChatStyleGroup, handles);
  const double start = 1.5e9;
  for (int i = 0; i < kMessages; ++i) {
    // Every seventh message is the owner's; the others cycle through the 50 senders.
    bool mine = i % 7 == 0;
    int64_t handle = mine ? 0 : handles[static_cast<size_t>(i % kSenders)];
    // Dates mostly rising, with some stored late, as a phone syncing old history does.
    double date = start + i * 30.0 - (i % 97 == 0 ? 86400.0 : 0.0);
    int64_t m = sms->addMessage(chat, {"guid-" + std::to_string(i),
                                       "Message number " + std::to_string(i) + " of the benchmark",
                                       ns::Date{date}, handle, mine});
    // Every fiftieth message gets its own attachment path, so the joins multiply some rows.
    if (i % 50 == 0)
      sms->addAttachment(m, "~/Library/SMS/Attachments/00/" + std::to_string(i) + "/IMG.jpeg");
  }
  sms->commit();
  std::ofstream(marker) << "ok\n";
}

// The statement the query runs, with its values written in, for the shell.
std::string shellStatement() {
  // Orders by date, then message row, then attachment, so its output order is fixed for equal
  // dates.
  return std::string(
             "SELECT message_guid, text, date, is_from_me, id, cache_has_attachments, filename "
             "from "
             "(SELECT * FROM ((SELECT m.ROWID as MESSAGE_ROWID, m.guid as message_guid, m.text, "
             "m.date, m.handle_id, m.is_from_me, m.cache_has_attachments FROM message m WHERE "
             "ROWID "
             "in (SELECT message_id FROM chat_message_join WHERE chat_id in (select ROWID FROM "
             "chat "
             "WHERE guid='") +
         kChatGuid +
         "')) ORDER BY m.date DESC) LEFT JOIN handle h on handle_id=h.ROWID) LEFT JOIN "
         "message_attachment_join mj on MESSAGE_ROWID=mj.message_id) LEFT JOIN attachment a on "
         "a.ROWID=attachment_id  ORDER BY date DESC, MESSAGE_ROWID DESC, attachment_id ASC;";
}

// Starts the device on the folder for each benchmark and drops log output, so logging does not
// count in the measured time.
void setUp() {
  buildDevice();
  device::ProcessOptions options{device::kMessages, "14.4", std::nullopt, 2.0};
  device::Process::start(benchFolder(), options);
  ns::log::setSink([](std::string_view) {});
}

void BM_AllMessagesForConversation(benchmark::State& state) {
  setUp();
  ck::CKConversation conversation(ck::CKChat{{kChatGuid}}, {});
  size_t rows = 0;
  for (auto _ : state) {
    VexloUtils::allMessagesForConversation(
        conversation, {}, 1,
        [&rows](const ns::Array& records, bool, bool) { rows = records.size(); });
  }
  // Reports the size of the last batch the reader delivered in the final iteration.
  state.counters["records"] = static_cast<double>(rows);
}
BENCHMARK(BM_AllMessagesForConversation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteShellSameQuery(benchmark::State& state) {
  setUp();
  // sqlite3 runs outside the device, so it needs the database's real host path.
  const std::string db = ns::FileManager::defaultManager().hostPath(ck::kMessageDatabasePath);
  const std::string sqlFile = benchFolder() + "/query.sql";
  std::ofstream(sqlFile) << shellStatement() << "\n";
  const std::string command = "sqlite3 -readonly '" + db + "' < '" + sqlFile + "' > /dev/null";
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    if (system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
    // Manual time takes the wall clock around the whole command, including starting sqlite3.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
}
BENCHMARK(BM_SqliteShellSameQuery)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// The call history read from the phone's databases in both layouts, and the Recents rows made
// from it, against real SQLite files in the phone's schemas.
#include "platform/phone/CallHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/addressbook/AddressBookWriter.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/Log.h"
#include "platform/phone/CallHistoryWriter.h"
#include "platform/phone/PhoneApplication.h"
#include "platform/phone/PhoneHostClasses.h"
#include "platform/phone/RecentsList.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UITableViewController.h"

namespace phone {
namespace {

// 2026-12-07 18:47 in New York.
const ns::Date kEvening{1796687220};

// Each test gets a fresh `TemporaryDevice` and a log sink that collects every line written while
// it runs.
class CallHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lock guards `log_` between the sink appending and `log()` reading. `TearDown` puts the
    // previous sink back.
    previous_ = ns::log::setSink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      log_ += std::string(line) + "\n";
    });
  }
  void TearDown() override { ns::log::setSink(previous_); }
  std::string log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  // An `ASSERT` failure here returns only from this helper, not from the test. The writer goes out
  // of scope at the end, before the test reads the store.
  static void writeStore(const std::vector<CallRecord>& calls) {
    std::string error;
    auto writer = CallHistoryWriter::create(kCallHistoryStorePath, &error);
    ASSERT_TRUE(writer) << error;
    for (const auto& call : calls) ASSERT_TRUE(writer->addCall(call));
  }

  device::TemporaryDevice device{{device::kPhone, "14.4", std::nullopt, 2.0}};

 private:
  ns::log::Sink previous_;
  std::mutex mutex_;
  std::string log_;
};

// The three calls are written out of date order. Read back newest first they come as: the FaceTime
// call at `kEvening` (neither originated nor answered, so missed), then the one 60 s older
// (originated), then the one a day older (answered, 62.5 s, no name).
TEST_F(CallHistoryTest, StoreCallsComeNewestFirstWithEveryField) {
  writeStore({{"(555) 123-4567", std::nullopt, ns::Date{kEvening.secondsSince1970 - 86400}, 62.5,
               false, true, kCallTypePhone},
              {"+15553100200", "Bob's office", kEvening, 0, false, false, kCallTypeFaceTimeVideo},
              {"5550000009", std::nullopt, ns::Date{kEvening.secondsSince1970 - 60}, 5, true, false,
               kCallTypePhone}});
  auto calls = recentCalls(100);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].address, "+15553100200");
  EXPECT_EQ(calls[0].name, "Bob's office");
  EXPECT_EQ(calls[0].date, kEvening);
  EXPECT_TRUE(calls[0].missed());
  EXPECT_EQ(calls[0].callType, kCallTypeFaceTimeVideo);
  EXPECT_EQ(calls[1].address, "5550000009");
  EXPECT_TRUE(calls[1].originated);
  EXPECT_FALSE(calls[1].missed());
  EXPECT_EQ(calls[2].duration, 62.5);
  EXPECT_TRUE(calls[2].answered);
  EXPECT_FALSE(calls[2].name);
}

// The older layout is a `call` table with integer dates in seconds since 1970 and a `flags`
// column. Newest first, the rows are 5559876543 (flags 5, expected originated), 5551234567 (flags
// 4, duration 0, expected missed) and 5550000001 (flags 4, 12 s, expected answered and incoming).
TEST_F(CallHistoryTest, OlderSystemsCallTableIsReadWhenThereIsNoStore) {
  {
    std::filesystem::create_directories(device.host("/var/wireless/Library/CallHistory"));
    std::string error;
    auto db = sqlite::Database::createWithSchema(
        device.host(kOldCallHistoryPath),
        "CREATE TABLE call (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT, date INTEGER, "
        "duration INTEGER, flags INTEGER, id INTEGER, name TEXT, country_code TEXT);"
        "INSERT INTO call (address, date, duration, flags) VALUES "
        "('5551234567', 1796687220, 0, 4), ('5559876543', 1796687280, 30, 5),"
        "('5550000001', 1796687100, 12, 4);",
        &error);
    ASSERT_TRUE(db) << error;
  }
  auto calls = recentCalls(100);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].address, "5559876543");
  EXPECT_TRUE(calls[0].originated);
  EXPECT_TRUE(calls[1].missed());  // incoming, no time
  EXPECT_EQ(calls[1].date, kEvening);
  EXPECT_TRUE(calls[2].answered);
  EXPECT_FALSE(calls[2].originated);
}

TEST_F(CallHistoryTest, MissingDamagedOrForeignFilesGiveNoCallsAndSayWhy) {
  // With neither file present, the read returns nothing and logs why.
  EXPECT_TRUE(recentCalls(100).empty());
  EXPECT_NE(log().find("No call history on this device"), std::string::npos) << log();

  struct Case {
    const char* label;
    std::string contents;
  } cases[] = {
      {"not a database", "this is not SQLite at all, only text pretending to be a call store"},
      {"truncated header", std::string("SQLite format 3\0", 16) + std::string(200, '\x7f')},
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories(device.host("/var/mobile/Library/CallHistoryDB"));
    // `trunc` replaces the previous case's file.
    std::ofstream(device.host(kCallHistoryStorePath), std::ios::binary | std::ios::trunc)
        << c.contents;
    // `log()` holds every line since `SetUp`, so each `find` searches the messages of all earlier
    // cases as well.
    EXPECT_TRUE(recentCalls(100).empty()) << c.label;
    EXPECT_NE(log().find("call history /var/mobile/Library/CallHistoryDB"), std::string::npos)
        << c.label << ": " << log();
  }
  // A SQLite file of another kind: no call table.
  std::filesystem::remove(device.host(kCallHistoryStorePath));
  // A valid SQLite file whose only table is unrelated must log a different message than a damaged
  // one.
  ASSERT_TRUE(sqlite::Database::createWithSchema(device.host(kCallHistoryStorePath),
                                                 "CREATE TABLE other (x);"));
  EXPECT_TRUE(recentCalls(100).empty());
  EXPECT_NE(log().find("Unable to read call history"), std::string::npos) << log();
}

TEST_F(CallHistoryTest, RowsAreNamedThroughTheAddressBook) {
  {
    std::string error;
    auto book = ab::AddressBookWriter::create(ab::kAddressBookPath, &error);
    ASSERT_TRUE(book) << error;
    auto ann = book->addPerson("Ann", "Example");
    book->addPhone(ann, "(555) 123-4567", ab::kABMobileLabel);
  }
  // The expected rows: 0 matches the contact although its number is written differently, so it
  // takes the contact's name and the "mobile" label. 1 has no contact and uses its stored name. 2
  // falls back to the formatted number. 3 has an empty address and becomes "Unknown".
  std::vector<CallRecord> calls = {
      {"+1 555-123-4567", std::nullopt, kEvening, 0, false, false, kCallTypePhone},
      {"5553100200", "Bob's office", kEvening, 20, true, true, kCallTypePhone},
      {"5553100201", std::nullopt, kEvening, 20, false, true, kCallTypeFaceTimeAudio},
      {"", std::nullopt, kEvening, 20, false, true, kCallTypePhone},
  };
  auto rows = recentRows(calls, *ab::AddressBook::create());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "Ann Example");
  EXPECT_TRUE(rows[0].missed);
  // `rfind(prefix, 0) == 0` is a prefix test, so the exact time text after the prefix doesn't
  // matter.
  EXPECT_EQ(rows[0].detail.rfind("Missed · mobile · Dec 7, 2026, 6:47", 0), 0u) << rows[0].detail;
  EXPECT_EQ(rows[1].name, "Bob's office");
  EXPECT_EQ(rows[1].detail.rfind("Outgoing · Dec 7", 0), 0u) << rows[1].detail;
  EXPECT_EQ(rows[2].name, "(555) 310-0201");
  EXPECT_EQ(rows[2].detail.rfind("FaceTime Audio · Incoming · Dec 7", 0), 0u) << rows[2].detail;
  EXPECT_EQ(rows[3].name, "Unknown");
  EXPECT_FALSE(rows[3].missed);
}

// Pages follow one another in the history's order, however many calls share a date, in both
// layouts, so the whole history is never read at once.
TEST_F(CallHistoryTest, PagesFollowOneAnotherWithoutGapsOrRepeats) {
  // `i / 3` puts three calls on each minute: i = 0–2 at `kEvening`, 3–5 one minute earlier, and so
  // on. 249 / 3 = 83 leaves i = 249 alone in the last minute.
  constexpr int kCalls = 250;
  {
    std::string error;
    auto writer = CallHistoryWriter::create(kCallHistoryStorePath, &error);
    ASSERT_TRUE(writer) << error;
    // One transaction for all 250 inserts.
    ASSERT_TRUE(writer->begin());
    for (int i = 0; i < kCalls; ++i) {
      // Three calls to a minute: pages must break inside a run of equal dates.
      const ns::Date date{kEvening.secondsSince1970 - 60.0 * (i / 3)};
      ASSERT_TRUE(writer->addCall(
          {std::to_string(5550000000 + i), std::nullopt, date, 1, true, true, kCallTypePhone}));
    }
    ASSERT_TRUE(writer->commit());
  }
  {
    // The same 250 calls in the older layout. Flags 5 marks each one as originated.
    std::filesystem::create_directories(device.host("/var/wireless/Library/CallHistory"));
    std::string sql =
        "CREATE TABLE call (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT, date INTEGER, "
        "duration INTEGER, flags INTEGER);";
    for (int i = 0; i < kCalls; ++i) {
      sql += "INSERT INTO call (address, date, duration, flags) VALUES ('" +
             std::to_string(5550000000 + i) + "', " + std::to_string(1796687220 - 60 * (i / 3)) +
             ", 1, 5);";
    }
    ASSERT_TRUE(sqlite::Database::createWithSchema(device.host(kOldCallHistoryPath), sql));
  }
  using Reader =
      std::vector<CallRecord> (*)(const std::string&, size_t, const std::optional<CallCursor>&);
  // Both readers share one signature, so the same paging loop checks each layout.
  const std::pair<const char*, Reader> layouts[] = {{kCallHistoryStorePath, readCallHistoryStore},
                                                    {kOldCallHistoryPath, readOldCallHistory}};
  for (const auto& [path, read] : layouts) {
    SCOPED_TRACE(path);
    std::vector<std::string> seen;
    std::vector<size_t> sizes;
    std::optional<CallCursor> cursor;
    for (;;) {
      auto page = read(path, 100, cursor);
      sizes.push_back(page.size());
      if (page.empty()) break;
      for (const auto& call : page) seen.push_back(call.address);
      // The next page starts strictly after the last call's stored date and row ID.
      cursor = CallCursor{page.back().storedDate, page.back().rowID};
    }
    // 250 calls in pages of 100 give 100, 100 and 50. A fourth, empty read ends the loop.
    EXPECT_EQ(sizes, (std::vector<size_t>{100, 100, 50, 0}));
    // Newest first; among equal dates the later row first.
    std::vector<std::string> expected;
    // Each minute m lists k from min(249, 3m+2) down to 3m. For example minute 0 gives 2, 1, 0 and
    // minute 83 gives only 249. Position 99 is minute 33's first call (k=101), so page two opens
    // with k=100 at the same date.
    for (int minute = 0; minute * 3 < kCalls; ++minute) {
      for (int k = std::min(kCalls - 1, minute * 3 + 2); k >= minute * 3; --k)
        expected.push_back(std::to_string(5550000000 + k));
    }
    EXPECT_EQ(seen, expected);
  }
}

// Recents shows the newest page and a row that brings the next; the last page has none.
TEST_F(CallHistoryTest, RecentsShowsAPageAndLoadsEarlierCallsOnDemand) {
  {
    std::string error;
    auto writer = CallHistoryWriter::create(kCallHistoryStorePath, &error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writer->begin());
    // Call i is i seconds older than `kEvening`, so i = 0 is the newest.
    for (int i = 0; i < 150; ++i) {
      ASSERT_TRUE(writer->addCall({std::to_string(5550000000 + i), std::nullopt,
                                   ns::Date{kEvening.secondsSince1970 - i}, 1, true, true,
                                   kCallTypePhone}));
    }
    ASSERT_TRUE(writer->commit());
  }
  // `registerHostClasses` defines the class and its data source.
  // `PhoneApplication::registerClasses` then adds `viewDidLoad`, which needs the class to exist
  // already.
  uikit::registerClasses();
  registerHostClasses();
  PhoneApplication::registerClasses();
  auto recents = std::make_shared<uikit::UITableViewController>(
      uikit::UITableViewStyle::Plain, objc::objc_getClass("MPRecentsTableViewController"));
  // Loading the view runs `viewDidLoad`, which sends `loadRecentCalls` and fills the first page.
  recents->view();
  auto table = recents->tableView();
  auto textAt = [&](int64_t row) {
    return table->cellForRowAtIndexPath({0, row})->textLabel()->text();
  };
  // 150 calls exceed the 100-call page, so the list shows 100 call rows plus the load row.
  ASSERT_EQ(table->numberOfRowsInSection(0), 101);
  EXPECT_EQ(textAt(0), "(555) 000-0000");
  EXPECT_EQ(textAt(99), "(555) 000-0099");
  EXPECT_EQ(textAt(100), kLoadEarlierCallsTitle);
  // The load row isn't a call, so it can't be edited.
  EXPECT_FALSE(objc::sendBool(recents, "tableView:canEditRowAtIndexPath:",
                              {objc::box(table), uikit::box(uikit::IndexPath{0, 100})}));

  // Tapping the load row appends the remaining 50 calls. Nothing further remains, so the load row
  // disappears and the count is exactly 150.
  ASSERT_TRUE(table->tapRow({0, 100}));
  ASSERT_EQ(table->numberOfRowsInSection(0), 150);
  EXPECT_EQ(textAt(100), "(555) 000-0100");
  EXPECT_EQ(textAt(149), "(555) 000-0149");
}

}  // namespace
}  // namespace phone

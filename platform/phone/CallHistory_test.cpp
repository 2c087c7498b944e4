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
#include "platform/phone/RecentsList.h"

namespace phone {
namespace {

// 2026-12-07 18:47 in New York.
const ns::Date kEvening{1796687220};

class CallHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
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

TEST_F(CallHistoryTest, StoreCallsComeNewestFirstWithEveryField) {
  writeStore({{"(555) 123-4567", std::nullopt, ns::Date{kEvening.secondsSince1970 - 86400}, 62.5,
               false, true, kCallTypePhone},
              {"+15553100200", "Bob's office", kEvening, 0, false, false, kCallTypeFaceTimeVideo},
              {"5550000009", std::nullopt, ns::Date{kEvening.secondsSince1970 - 60}, 5, true, false,
               kCallTypePhone}});
  auto calls = recentCalls();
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
  auto calls = recentCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].address, "5559876543");
  EXPECT_TRUE(calls[0].originated);
  EXPECT_TRUE(calls[1].missed());  // incoming, no time
  EXPECT_EQ(calls[1].date, kEvening);
  EXPECT_TRUE(calls[2].answered);
  EXPECT_FALSE(calls[2].originated);
}

TEST_F(CallHistoryTest, MissingDamagedOrForeignFilesGiveNoCallsAndSayWhy) {
  EXPECT_TRUE(recentCalls().empty());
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
    std::ofstream(device.host(kCallHistoryStorePath), std::ios::binary | std::ios::trunc)
        << c.contents;
    EXPECT_TRUE(recentCalls().empty()) << c.label;
    EXPECT_NE(log().find("call history /var/mobile/Library/CallHistoryDB"), std::string::npos)
        << c.label << ": " << log();
  }
  // A SQLite file of another kind: no call table.
  std::filesystem::remove(device.host(kCallHistoryStorePath));
  ASSERT_TRUE(sqlite::Database::createWithSchema(device.host(kCallHistoryStorePath),
                                                 "CREATE TABLE other (x);"));
  EXPECT_TRUE(recentCalls().empty());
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
  EXPECT_EQ(rows[0].detail.rfind("Missed · mobile · Dec 7, 2026, 6:47", 0), 0u) << rows[0].detail;
  EXPECT_EQ(rows[1].name, "Bob's office");
  EXPECT_EQ(rows[1].detail.rfind("Outgoing · Dec 7", 0), 0u) << rows[1].detail;
  EXPECT_EQ(rows[2].name, "(555) 310-0201");
  EXPECT_EQ(rows[2].detail.rfind("FaceTime Audio · Incoming · Dec 7", 0), 0u) << rows[2].detail;
  EXPECT_EQ(rows[3].name, "Unknown");
  EXPECT_FALSE(rows[3].missed);
}

}  // namespace
}  // namespace phone

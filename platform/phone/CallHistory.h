// The phone's call history, as the Recents list shows it.
//
// Read from the device's CallHistory store
// ("/var/mobile/Library/CallHistoryDB/CallHistory.storedata", a Core Data SQLite file whose calls
// are the rows of ZCALLRECORD) or, on older systems that have no such store, from
// "/var/wireless/Library/CallHistory/call_history.db" (table "call"). Both are opened read-only
// through the device folder. A missing, damaged or foreign file reads as no calls with one log line
// saying why; nothing throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace phone {

inline constexpr const char* kCallHistoryStorePath =
    "/var/mobile/Library/CallHistoryDB/CallHistory.storedata";
inline constexpr const char* kOldCallHistoryPath =
    "/var/wireless/Library/CallHistory/call_history.db";

// ZCALLTYPE of the store.
inline constexpr int64_t kCallTypePhone = 1;
inline constexpr int64_t kCallTypeFaceTimeVideo = 8;
inline constexpr int64_t kCallTypeFaceTimeAudio = 16;

struct CallRecord {
  std::string address;              // the number or address as stored
  std::optional<std::string> name;  // the name the store kept with the call, if any
  ns::Date date;
  double duration = 0;  // seconds
  bool originated = false;
  bool answered = false;
  int64_t callType = kCallTypePhone;

  bool missed() const { return !originated && !answered; }

  // Where the call stands in the history's order (its stored date and row), for the next page.
  double storedDate = 0;
  int64_t rowID = 0;
};

// The place after which the next page of calls starts: the last call of the page before.
struct CallCursor {
  double storedDate = 0;
  int64_t rowID = 0;
};

// Up to `limit` calls of the device's history, newest first, starting after the cursor's call
// (from the newest without one). A page costs its own length, whatever the history's: the pages
// are read along the date index, never the whole history.
std::vector<CallRecord> recentCalls(size_t limit, const std::optional<CallCursor>& after = {});

// The calls of one file in either layout, the same way (tests and tools name the file).
std::vector<CallRecord> readCallHistoryStore(const std::string& devicePath, size_t limit,
                                             const std::optional<CallCursor>& after = {});
std::vector<CallRecord> readOldCallHistory(const std::string& devicePath, size_t limit,
                                           const std::optional<CallCursor>& after = {});

}  // namespace phone

#include "platform/phone/CallHistory.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/sqlite/DeviceDatabase.h"

namespace phone {

namespace {

std::string textOf(sqlite::Statement& statement, int column) {
  auto text = statement.text(column);
  return text ? std::string(*text) : std::string();
}

// Runs the query over the file; each row goes to read. Logs why nothing could be read.
template <typename Read>
std::vector<CallRecord> readCalls(const std::string& devicePath, std::string_view sql, Read read) {
  std::vector<CallRecord> calls;
  sqlite::OpenStatus status;
  std::string error;
  auto db = sqlite::openDeviceDatabase(devicePath, &status, &error);
  if (!db) {
    if (status != sqlite::OpenStatus::Missing) {
      NSLogError("Unable to open call history %@. Error: '%@'", devicePath, error);
    }
    return calls;
  }
  sqlite::Query query(*db, sql);
  if (!query.ok()) {
    NSLogError("Unable to read call history %@: no calls are shown.", devicePath);
    return calls;
  }
  sqlite::Statement::Step step;
  while ((step = query.step()) == sqlite::Statement::Step::Row) {
    calls.push_back(read(query.statement()));
  }
  if (step == sqlite::Statement::Step::Error) {
    // What was read before the damage is kept.
    NSLogError("Call history %@ is damaged: %d calls were read.", devicePath,
               static_cast<int64_t>(calls.size()));
  }
  return calls;
}

}  // namespace

std::vector<CallRecord> readCallHistoryStore(const std::string& devicePath) {
  return readCalls(devicePath,
                   "SELECT ZADDRESS, ZNAME, ZDATE, ZDURATION, ZORIGINATED, ZANSWERED, ZCALLTYPE "
                   "FROM ZCALLRECORD ORDER BY ZDATE DESC, Z_PK DESC",
                   [](sqlite::Statement& row) {
                     CallRecord call;
                     call.address = textOf(row, 0);
                     if (auto name = row.text(1); name && !name->empty()) call.name = *name;
                     call.date = ns::Date::fromReferenceDate(row.real(2));
                     call.duration = row.real(3);
                     call.originated = row.int64(4) != 0;
                     call.answered = row.int64(5) != 0;
                     if (!row.isNull(6)) call.callType = row.int64(6);
                     return call;
                   });
}

std::vector<CallRecord> readOldCallHistory(const std::string& devicePath) {
  // "flags" bit 0 marks an outgoing call; an incoming call that lasted no time was missed.
  return readCalls(devicePath,
                   "SELECT address, date, duration, flags FROM call ORDER BY date DESC, ROWID DESC",
                   [](sqlite::Statement& row) {
                     CallRecord call;
                     call.address = textOf(row, 0);
                     call.date = ns::Date{static_cast<double>(row.int64(1))};
                     call.duration = static_cast<double>(row.int64(2));
                     call.originated = (row.int64(3) & 1) != 0;
                     call.answered = call.originated || call.duration > 0;
                     return call;
                   });
}

std::vector<CallRecord> recentCalls() {
  const auto& files = ns::FileManager::defaultManager();
  if (files.fileExists(kCallHistoryStorePath)) return readCallHistoryStore(kCallHistoryStorePath);
  if (files.fileExists(kOldCallHistoryPath)) return readOldCallHistory(kOldCallHistoryPath);
  NSLogInfo("No call history on this device: Recents is empty.");
  return {};
}

}  // namespace phone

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

// The page's query: the columns, then the call's date and row for the cursor, ordered newest first
// (as the date index runs), after the cursor when there is one.
std::string pageQuery(std::string_view columns, std::string_view table, std::string_view date,
                      std::string_view row, bool afterCursor) {
  std::string sql = "SELECT " + std::string(columns) + ", " + std::string(date) + ", " +
                    std::string(row) + " FROM " + std::string(table);
  if (afterCursor) {
    // The first term bounds the index range, so a page starts where the last one ended.
    sql += " WHERE " + std::string(date) + " <= ?1 AND (" + std::string(date) + " < ?1 OR " +
           std::string(row) + " < ?2)";
  }
  return sql + " ORDER BY " + std::string(date) + " DESC, " + std::string(row) + " DESC LIMIT ?3";
}

// Runs the page's query over the file; each row goes to read, which reads the columns before the
// last two. Logs why nothing could be read.
template <typename Read>
std::vector<CallRecord> readCalls(const std::string& devicePath, const std::string& sql,
                                  size_t limit, const std::optional<CallCursor>& after, Read read) {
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
  sqlite::Statement& statement = query.statement();
  if (after) {
    statement.bind(1, after->storedDate);
    statement.bind(2, after->rowID);
  }
  statement.bind(3, static_cast<int64_t>(std::min<size_t>(limit, INT64_MAX)));
  const int cursorColumn = statement.columnCount() - 2;
  sqlite::Statement::Step step;
  while ((step = query.step()) == sqlite::Statement::Step::Row) {
    CallRecord call = read(statement);
    call.storedDate = statement.real(cursorColumn);
    call.rowID = statement.int64(cursorColumn + 1);
    calls.push_back(std::move(call));
  }
  if (step == sqlite::Statement::Step::Error) {
    // What was read before the damage is kept.
    NSLogError("Call history %@ is damaged: %d calls were read.", devicePath,
               static_cast<int64_t>(calls.size()));
  }
  return calls;
}

}  // namespace

std::vector<CallRecord> readCallHistoryStore(const std::string& devicePath, size_t limit,
                                             const std::optional<CallCursor>& after) {
  return readCalls(devicePath,
                   pageQuery("ZADDRESS, ZNAME, ZDATE, ZDURATION, ZORIGINATED, ZANSWERED, ZCALLTYPE",
                             "ZCALLRECORD", "ZDATE", "Z_PK", after.has_value()),
                   limit, after, [](sqlite::Statement& row) {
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

std::vector<CallRecord> readOldCallHistory(const std::string& devicePath, size_t limit,
                                           const std::optional<CallCursor>& after) {
  // "flags" bit 0 marks an outgoing call; an incoming call that lasted no time was missed.
  return readCalls(
      devicePath,
      pageQuery("address, date, duration, flags", "call", "date", "ROWID", after.has_value()),
      limit, after, [](sqlite::Statement& row) {
        CallRecord call;
        call.address = textOf(row, 0);
        call.date = ns::Date{static_cast<double>(row.int64(1))};
        call.duration = static_cast<double>(row.int64(2));
        call.originated = (row.int64(3) & 1) != 0;
        call.answered = call.originated || call.duration > 0;
        return call;
      });
}

std::vector<CallRecord> recentCalls(size_t limit, const std::optional<CallCursor>& after) {
  const auto& files = ns::FileManager::defaultManager();
  if (files.fileExists(kCallHistoryStorePath)) {
    return readCallHistoryStore(kCallHistoryStorePath, limit, after);
  }
  if (files.fileExists(kOldCallHistoryPath)) {
    return readOldCallHistory(kOldCallHistoryPath, limit, after);
  }
  if (!after) NSLogInfo("No call history on this device: Recents is empty.");
  return {};
}

}  // namespace phone

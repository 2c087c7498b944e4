// Writes a call history store in the phone's own Core Data layout (CallHistory.storedata): one
// ZCALLRECORD row per call, with the Core Data bookkeeping tables beside it. Tests and the demo
// device build their call histories with it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/phone/CallHistory.h"
#include "platform/sqlite/Database.h"

namespace phone {

class CallHistoryWriter {
 public:
  // Creates (or opens) the store at a device path in WAL mode. Null on failure, with SQLite's
  // message in *error.
  static std::unique_ptr<CallHistoryWriter> create(std::string_view devicePath,
                                                   std::string* error = nullptr);

  // Adds a call; false when SQLite refuses it.
  bool addCall(const CallRecord& call);

  bool begin() { return db_->exec("BEGIN"); }
  bool commit() { return db_->exec("COMMIT"); }
  sqlite::Database& database() { return *db_; }

 private:
  explicit CallHistoryWriter(std::unique_ptr<sqlite::Database> db) : db_(std::move(db)) {}
  std::unique_ptr<sqlite::Database> db_;
};

}  // namespace phone

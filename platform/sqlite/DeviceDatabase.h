// The phone's own databases (sms.db, AddressBook.sqlitedb), opened by their device paths and only
// read. Every reader of a phone database goes through here, so each opens it the same way: read
// only, waiting for a writer's lock for a while, and logging a failed statement in one form.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sqlite/Database.h"

namespace sqlite {

enum class OpenStatus { Opened, Missing, Failed };

// Opens the file at a device path ("/var/mobile/Library/SMS/sms.db") read-only; the file layer
// finds it under the device folder. A missing file gives null with Missing and no message; a
// file SQLite cannot open gives null with Failed and SQLite's message in *error. Nothing is
// logged: callers say what the database was for. SQLite's temporary files (large sorts) go to the
// device's "/tmp", never to the host's folders; when the device has no usable "/tmp" the
// connection keeps them in memory.
std::unique_ptr<Database> openDeviceDatabase(std::string_view devicePath,
                                             OpenStatus* status = nullptr,
                                             std::string* error = nullptr,
                                             int busyTimeoutMs = 2000);

// A read statement that logs its own failures: a statement that cannot be prepared logs "Error
// while preparing statement. Error: '<SQLite's message>'"; a step that fails logs "Error while
// reading rows. Error: '<message>'" once, and every later step answers Error again without
// touching SQLite (a failed statement is never stepped on).
class Query {
 public:
  Query(Database& db, std::string_view sql);
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool ok() const { return statement_.ok(); }
  Statement& statement() { return statement_; }
  Statement::Step step();
  // SQLite's message for the failure, empty while nothing failed.
  const std::string& errorMessage() const { return error_; }

 private:
  Database& db_;
  Statement statement_;
  std::string error_;
  bool failed_ = false;
};

}  // namespace sqlite

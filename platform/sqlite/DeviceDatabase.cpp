#include "platform/sqlite/DeviceDatabase.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

namespace sqlite {

std::unique_ptr<Database> openDeviceDatabase(std::string_view devicePath, OpenStatus* status,
                                             std::string* error, int busyTimeoutMs) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  // Links are resolved inside the device folder: a database linked from outside it is missing.
  const auto hostPath = files.resolvedHostPath(devicePath);
  if (!hostPath) {
    if (status) *status = OpenStatus::Missing;
    return nullptr;
  }
  std::string message;
  auto db = Database::open(*hostPath, Database::Mode::ReadOnly, busyTimeoutMs, &message);
  if (status) *status = db ? OpenStatus::Opened : OpenStatus::Failed;
  if (!db && error) *error = message;
  return db;
}

Query::Query(Database& db, std::string_view sql) : db_(db), statement_(db, sql) {
  if (!statement_.ok()) {
    failed_ = true;
    error_ = db.errorMessage();
    NSLogError("Error while preparing statement. Error: '%s'", error_);
  }
}

Statement::Step Query::step() {
  if (failed_) return Statement::Step::Error;
  Statement::Step step = statement_.step();
  if (step == Statement::Step::Error) {
    failed_ = true;
    error_ = db_.errorMessage();
    NSLogError("Error while reading rows. Error: '%s'", error_);
  }
  return step;
}

}  // namespace sqlite

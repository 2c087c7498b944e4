#include "platform/sqlite/DeviceDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

namespace sqlite {

namespace {

constexpr std::string_view kDeviceTemporaryFolder = "/tmp";

// SQLite writes what a sort or a temporary table holds beyond its page cache to files in one
// folder per process (sqlite3_temp_directory), and falls back to the host's own folders
// ($TMPDIR, /var/tmp, /tmp) when that one cannot be written. Those bytes are the phone's messages,
// so the folder is the device's own "/tmp", resolved inside the device folder. False when that
// folder cannot be made or written: then the connection keeps them in memory instead.
bool useDeviceTemporaryFolder() {
  static std::mutex mutex;
  const ns::FileManager& files = ns::FileManager::defaultManager();
  if (!files.isDirectory(kDeviceTemporaryFolder)) files.createDirectory(kDeviceTemporaryFolder);
  const auto folder = files.resolvedHostPath(kDeviceTemporaryFolder);
  struct stat info;
  if (!folder || ::stat(folder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      ::access(folder->c_str(), W_OK | X_OK) != 0) {
    return false;
  }
  // The device folder is the process's for its whole life (tests move it between cases, with no
  // connection open), so this changes only when nothing reads it.
  std::lock_guard lock(mutex);
  if (sqlite3_temp_directory == nullptr || std::strcmp(sqlite3_temp_directory, folder->c_str())) {
    char* copy = sqlite3_mprintf("%s", folder->c_str());
    if (copy == nullptr) return false;
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = copy;
  }
  return true;
}

}  // namespace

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
  if (db && !useDeviceTemporaryFolder()) db->exec("PRAGMA temp_store = MEMORY");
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

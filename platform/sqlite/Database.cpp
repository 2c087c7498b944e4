/*
 * Wraps one SQLite connection and its prepared statements. Opening sets the mode flags and
 * extended result codes, and installs a busy handler that sleeps through the dispatch clock up to
 * the stored timeout. createWithSchema opens for writing with a 5000 ms timeout, switches to WAL
 * and runs the schema. A Statement compiles its SQL on construction and keeps a null handle on
 * failure, so that bind answers false and step answers Error. Bind values, step until Done, then
 * reset to reuse.
 */
#include "platform/sqlite/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

#include "platform/dispatch/Clock.h"

namespace sqlite {
namespace {

// SQLite's own back-off, but waiting through the dispatch clock: on virtual time a busy
// timeout costs no real seconds, so a test of a locked database is quick and certain.
int waitWhileBusy(void* timeoutMs, int count) {
  // Delays in milliseconds for each successive busy retry; retries past the end use the last
  // entry.
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = static_cast<int>(std::size(kDelays));
  const int timeout = *static_cast<int*>(timeoutMs);
  int waited = 0;
  // waited is the time already spent. For count 3 it is 1+2+5=8 and the next delay is
  // kDelays[3]=10; for count 14 it is 328+2*100=528, followed by 100.
  for (int i = 0; i < std::min(count, kSteps); ++i) waited += kDelays[i];
  if (count > kSteps) waited += (count - kSteps) * kDelays[kSteps - 1];
  int delay = kDelays[std::min(count, kSteps - 1)];
  // The last delay is clipped so the total never exceeds the timeout; answering 0 makes SQLite
  // give up with SQLITE_BUSY.
  if (waited + delay > timeout) delay = timeout - waited;
  if (delay <= 0) return 0;
  // The delay is in milliseconds; sleepFor takes seconds.
  dispatch::sleepFor(delay / 1000.0);
  return 1;
}

}  // namespace

std::unique_ptr<Database> Database::open(const std::string& hostPath, Mode mode, int busyTimeoutMs,
                                         std::string* error) {
  sqlite3* db = nullptr;
  // Read-only mode never creates the file; the other mode creates it when missing.
  int flags =
      mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // NOMUTEX drops SQLite's per-connection locking, so one connection must not be used by two
  // threads at once.
  flags |= SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(hostPath.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even on failure. Its message is preferred, and the
    // handle is closed either way.
    if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  std::unique_ptr<Database> database(new Database(db));
  // A negative timeout becomes 0. The value lives in the heap-owned Database, so the pointer given
  // to the busy handler stays valid for the connection's life.
  database->busyTimeoutMs_ = std::max(0, busyTimeoutMs);
  sqlite3_busy_handler(db, waitWhileBusy, &database->busyTimeoutMs_);
  return database;
}

std::unique_ptr<Database> Database::createWithSchema(const std::string& hostPath,
                                                     std::string_view schema, std::string* error) {
  auto db = open(hostPath, Mode::ReadWriteCreate, 5000, error);
  if (!db) return nullptr;
  // The first failing step stops the rest. The message is read before the early return destroys
  // the Database and closes the connection.
  if (!db->exec("PRAGMA journal_mode=WAL") || !db->exec("PRAGMA synchronous=NORMAL") ||
      !db->exec(schema)) {
    if (error) *error = db->errorMessage();
    return nullptr;
  }
  return db;
}

Database::~Database() { sqlite3_close(db_); }

bool Database::exec(std::string_view sql) {
  std::string text(sql);
  // sqlite3_exec needs a NUL-terminated string and runs every statement in the text.
  return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Database::errorMessage() const { return sqlite3_errmsg(db_); }

int64_t Database::lastInsertRowID() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(Database& db, std::string_view sql) {
  // The explicit length means no terminator is needed; only the first statement in sql is
  // compiled.
  if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    // Finalizing a null handle is harmless, and a null stmt_ makes the later bind calls and step
    // report failure.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::bind(int index, int64_t value) {
  return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool Statement::bind(int index, double value) {
  return stmt_ && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go right after
  // binding.
  return stmt_ && sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                      SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bindBlob(int index, std::span<const uint8_t> bytes) {
  return stmt_ && sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) ==
                      SQLITE_OK;
}

bool Statement::bindNull(int index) {
  return stmt_ && sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

void Statement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // Clearing bindings as well means the next run starts with every parameter null.
  sqlite3_clear_bindings(stmt_);
}

Statement::Step Statement::step() {
  if (!stmt_) return Step::Error;
  // Any other code, including SQLITE_BUSY once the busy handler gives up, maps to Error.
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
      return Step::Row;
    case SQLITE_DONE:
      return Step::Done;
    default:
      return Step::Error;
  }
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::optional<std::string_view> Statement::text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return std::nullopt;
  // The byte count is read after the text conversion so that it measures the converted text. A
  // NULL column gives a null pointer and so nothing.
  return std::string_view(reinterpret_cast<const char*>(p),
                          static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::span<const uint8_t>> Statement::blob(int column) const {
  // The type is checked first because an empty blob also gives a null pointer; an empty blob then
  // answers an empty span rather than nothing.
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  const void* p = sqlite3_column_blob(stmt_, column);
  const auto size = static_cast<size_t>(sqlite3_column_bytes(stmt_, column));
  if (!p) return std::span<const uint8_t>();
  return std::span<const uint8_t>(static_cast<const uint8_t*>(p), size);
}

}  // namespace sqlite

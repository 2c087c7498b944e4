/*
 * Creates a call store in the phone's Core Data layout and appends calls to it. `create` makes the
 * parent directory, then opens the SQLite file through `createWithSchema` with `kSchema`. That
 * schema adds the tables and the date index only when they are absent. Its `INSERT OR IGNORE`
 * lines seed the one `Z_PRIMARYKEY` and `Z_METADATA` row only once, so reopening a store keeps its
 * rows. `addCall` writes one `ZCALLRECORD` row and then moves `Z_MAX` up to the highest key. The
 * header's `begin`/`commit` let a caller group many `addCall` calls into one transaction.
 */
#include "platform/phone/CallHistoryWriter.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

namespace phone {

namespace {

// The call table of the phone's store, with the tables Core Data keeps in every store.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS ZCALLRECORD (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,
  ZANSWERED INTEGER, ZCALL_CATEGORY INTEGER, ZCALLTYPE INTEGER, ZDISCONNECTED_CAUSE INTEGER,
  ZFACE_TIME_DATA BLOB, ZHANDLE_TYPE INTEGER, ZNUMBER_AVAILABILITY INTEGER, ZORIGINATED INTEGER,
  ZREAD INTEGER, ZDATE TIMESTAMP, ZDURATION FLOAT, ZADDRESS VARCHAR, ZDEVICE_ID VARCHAR,
  ZISO_COUNTRY_CODE VARCHAR, ZLOCATION VARCHAR, ZNAME VARCHAR, ZSERVICE_PROVIDER VARCHAR,
  ZUNIQUE_ID VARCHAR);
CREATE INDEX IF NOT EXISTS ZCALLRECORD_ZDATE_INDEX ON ZCALLRECORD (ZDATE);
CREATE TABLE IF NOT EXISTS Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR,
  Z_SUPER INTEGER, Z_MAX INTEGER);
CREATE TABLE IF NOT EXISTS Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255),
  Z_PLIST BLOB);
INSERT OR IGNORE INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (2, 'CallRecord', 0, 0);
INSERT OR IGNORE INTO Z_METADATA (Z_VERSION, Z_UUID) VALUES (1, '6A1E3C55-2F0B-4C4E-9C1D-CA11C0DE0001');
)sql";

}  // namespace

std::unique_ptr<CallHistoryWriter> CallHistoryWriter::create(std::string_view devicePath,
                                                             std::string* error) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  // The directory must exist before SQLite can create the file. Its result isn't checked, so only
  // the database open decides success.
  files.createDirectory(ns::deletingLastPathComponent(devicePath));
  auto db = sqlite::Database::createWithSchema(files.hostPath(devicePath), kSchema, error);
  if (!db) return nullptr;
  return std::unique_ptr<CallHistoryWriter>(new CallHistoryWriter(std::move(db)));
}

bool CallHistoryWriter::addCall(const CallRecord& call) {
  // `Z_ENT` 2 is the `CallRecord` entity seeded into `Z_PRIMARYKEY`. `Z_OPT` and `ZREAD` are fixed
  // at 1. `Z_PK` is the integer primary key, so SQLite assigns it. `ZUNIQUE_ID` is 16 random bytes
  // written as 32 lowercase hex characters.
  sqlite::Statement insert(*db_,
                           "INSERT INTO ZCALLRECORD (Z_ENT, Z_OPT, ZANSWERED, ZCALLTYPE, "
                           "ZORIGINATED, ZREAD, ZDATE, ZDURATION, ZADDRESS, ZNAME, ZUNIQUE_ID) "
                           "VALUES (2, 1, ?, ?, ?, 1, ?, ?, ?, ?, lower(hex(randomblob(16))))");
  insert.bind(1, static_cast<int64_t>(call.answered));
  insert.bind(2, call.callType);
  insert.bind(3, static_cast<int64_t>(call.originated));
  // Stored as seconds since the Foundation reference date, the form `ZDATE` holds in this layout.
  insert.bind(4, call.date.timeIntervalSinceReferenceDate());
  insert.bind(5, call.duration);
  insert.bind(6, call.address);
  // A call without a name gets SQL NULL, so readers can tell an absent name from an empty one.
  if (call.name) {
    insert.bind(7, *call.name);
  } else {
    insert.bindNull(7);
  }
  // Any result but Done returns false before `Z_MAX` is touched.
  if (insert.step() != sqlite::Statement::Step::Done) return false;
  // This runs after every insert, so `Z_MAX` always equals the largest `Z_PK`. Inside a
  // `begin`/`commit` batch each update joins the same transaction.
  return db_->exec(
      "UPDATE Z_PRIMARYKEY SET Z_MAX = (SELECT MAX(Z_PK) FROM ZCALLRECORD) "
      "WHERE Z_ENT = 2");
}

}  // namespace phone

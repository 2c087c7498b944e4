/*
 * Builds address-book databases in the phone's schema. create makes the parent folder and opens
 * the file with kSchema, whose IF NOT EXISTS, INSERT OR IGNORE and WHERE NOT EXISTS clauses let an
 * existing file be reopened without losing rows while seeding store row 1 and the data version.
 * addPerson inserts a row and then derives its guid from the new ROWID. Phones and e-mails go
 * through addMultiValue, which interns labels, numbers each value per person and property, and
 * records a phone's last four digits; begin and commit let a caller batch the single-step
 * statements.
 */
#include "platform/addressbook/AddressBookWriter.h"

#include <cstdio>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

namespace ab {

namespace {

// The tables of the phone's AddressBook.sqlitedb that hold persons, their values and the store.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));
CREATE TABLE IF NOT EXISTS ABStore (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT,
  ExternalIdentifier TEXT, Type INTEGER, ConstraintsPath TEXT, ExternalModificationTag TEXT,
  ExternalSyncTag TEXT, AccountID INTEGER, Enabled INTEGER DEFAULT 1, SyncData BLOB,
  MeIdentifier INTEGER DEFAULT -1, Capabilities INTEGER DEFAULT 0, ExternalGroupsSyncTag TEXT,
  ContactsProviderIdentifier TEXT, LastSyncDate INTEGER, guid TEXT);
CREATE TABLE IF NOT EXISTS ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT,
  Last TEXT, Middle TEXT, FirstPhonetic TEXT, MiddlePhonetic TEXT, LastPhonetic TEXT,
  Organization TEXT, Department TEXT, Note TEXT, Kind INTEGER, Birthday TEXT, JobTitle TEXT,
  Nickname TEXT, Prefix TEXT, Suffix TEXT, FirstSort TEXT, LastSort TEXT, CreationDate INTEGER,
  ModificationDate INTEGER, CompositeNameFallback TEXT, ExternalIdentifier TEXT,
  ExternalModificationTag TEXT, ExternalUUID TEXT, StoreID INTEGER, DisplayName TEXT,
  ExternalRepresentation BLOB, FirstSortSection TEXT, LastSortSection TEXT,
  FirstSortLanguageIndex INTEGER DEFAULT 2147483647, LastSortLanguageIndex INTEGER DEFAULT 2147483647,
  PersonLink INTEGER DEFAULT -1, ImageURI TEXT, IsPreferredName INTEGER DEFAULT 1, guid TEXT,
  PhonemeData TEXT, AlternateBirthday TEXT, MapsData TEXT, FirstPronunciation TEXT,
  MiddlePronunciation TEXT, LastPronunciation TEXT, OrganizationPhonetic TEXT,
  OrganizationPronunciation TEXT, PreviousFamilyName TEXT, PreferredLikenessSource TEXT,
  PreferredPersonaIdentifier TEXT, PreferredChannel TEXT, DowntimeWhitelist TEXT,
  ImageType TEXT, ImageHash BLOB, MemojiMetadata BLOB);
CREATE TABLE IF NOT EXISTS ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER,
  property INTEGER, identifier INTEGER, label INTEGER, value TEXT, guid TEXT);
CREATE TABLE IF NOT EXISTS ABMultiValueLabel (value TEXT, UNIQUE(value));
CREATE TABLE IF NOT EXISTS ABMultiValueEntry (parent_id INTEGER, key INTEGER, value TEXT,
  UNIQUE(parent_id, key));
CREATE TABLE IF NOT EXISTS ABMultiValueEntryKey (value TEXT, UNIQUE(value));
CREATE TABLE IF NOT EXISTS ABPhoneLastFour (multivalue_id INTEGER PRIMARY KEY, value TEXT);
CREATE INDEX IF NOT EXISTS ABMultiValueRecordIDIndex ON ABMultiValue(record_id);
CREATE INDEX IF NOT EXISTS ABPhoneLastFourIndex ON ABPhoneLastFour(value);
INSERT OR IGNORE INTO _SqliteDatabaseProperties (key, value) VALUES ('__ABDataVersion', '1400');
INSERT INTO ABStore (ROWID, Name, Type, Enabled, MeIdentifier)
  SELECT 1, 'Local', 0, 1, -1 WHERE NOT EXISTS (SELECT 1 FROM ABStore WHERE ROWID = 1);
)sql";

// The person's identifier in the contact store, as the phone writes it.
std::string contactGuid(int64_t recordID) {
  // The record number is zero-padded to at least twelve digits, so record 7 ends the identifier in
  // -000000000007:ABPerson; 64 bytes hold any long long.
  char text[64];
  snprintf(text, sizeof text, "5E1F0A2B-0000-4000-8000-%012lld:ABPerson",
           static_cast<long long>(recordID));
  return text;
}

}  // namespace

std::unique_ptr<AddressBookWriter> AddressBookWriter::create(std::string_view devicePath,
                                                             std::string* error) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  // The parent folder is created first so the database file can be made in a fresh device tree;
  // the file itself is opened at the host path mapped from the device path.
  files.createDirectory(ns::deletingLastPathComponent(devicePath));
  auto db = sqlite::Database::createWithSchema(files.hostPath(devicePath), kSchema, error);
  if (!db) return nullptr;
  return std::unique_ptr<AddressBookWriter>(new AddressBookWriter(std::move(db)));
}

ABRecordID AddressBookWriter::addPerson(std::string_view first, std::string_view last,
                                        std::string_view organization) {
  sqlite::Statement insert(*db_,
                           "INSERT INTO ABPerson (First, Last, Organization, Kind, StoreID, "
                           "DisplayName) VALUES (?, ?, ?, 0, 1, ?)");
  // Empty text is stored as NULL, which the readers' value_or("") turns back into an empty string.
  auto bindOptional = [&insert](int index, std::string_view text) {
    return text.empty() ? insert.bindNull(index) : insert.bind(index, text);
  };
  bindOptional(1, first);
  bindOptional(2, last);
  bindOptional(3, organization);
  insert.bindNull(4);
  // A failed insert returns kABRecordInvalidID and writes no guid.
  if (insert.step() != sqlite::Statement::Step::Done) return kABRecordInvalidID;
  int64_t id = db_->lastInsertRowID();
  // The guid needs the new ROWID, so a second statement sets it; the id is returned whatever that
  // update's step gives.
  sqlite::Statement guid(*db_, "UPDATE ABPerson SET guid = ? WHERE ROWID = ?");
  guid.bind(1, contactGuid(id));
  guid.bind(2, id);
  guid.step();
  return static_cast<ABRecordID>(id);
}

// INSERT OR IGNORE on the unique value, followed by a lookup, gives the same ROWID each time a
// label repeats; -1 when the lookup finds no row.
int64_t AddressBookWriter::internLabel(std::string_view label) {
  sqlite::Statement insert(*db_, "INSERT OR IGNORE INTO ABMultiValueLabel (value) VALUES (?)");
  insert.bind(1, label);
  insert.step();
  sqlite::Statement find(*db_, "SELECT ROWID FROM ABMultiValueLabel WHERE value = ?");
  find.bind(1, label);
  return find.step() == sqlite::Statement::Step::Row ? find.int64(0) : -1;
}

int64_t AddressBookWriter::addMultiValue(ABRecordID person, int property, std::string_view value,
                                         std::string_view label) {
  int64_t labelID = label.empty() ? -1 : internLabel(label);
  // The identifier counts the person's existing values of this property, so values are numbered 0,
  // 1, 2 in the order added. ?1 and ?2 reuse the first two parameters, and the bare ? after them
  // become 3 and 4, the label and value bound below.
  sqlite::Statement insert(*db_,
                           "INSERT INTO ABMultiValue (record_id, property, identifier, label, "
                           "value) VALUES (?, ?, (SELECT COUNT(*) FROM ABMultiValue WHERE "
                           "record_id = ?1 AND property = ?2), ?, ?)");
  insert.bind(1, static_cast<int64_t>(person));
  insert.bind(2, static_cast<int64_t>(property));
  // No label, or a label lookup that failed, stores NULL, which readers see as no label.
  if (labelID > 0) {
    insert.bind(3, labelID);
  } else {
    insert.bindNull(3);
  }
  insert.bind(4, value);
  if (insert.step() != sqlite::Statement::Step::Done) return -1;
  int64_t uid = db_->lastInsertRowID();
  // Only phones get a last-four row, built from the digits alone: +1 (555) 010-9876 keeps
  // 15550109876 and stores 9876, while four or fewer digits are stored whole.
  if (property == kABPersonPhoneProperty) {
    std::string digits;
    for (char c : value) {
      if (c >= '0' && c <= '9') digits += c;
    }
    sqlite::Statement lastFour(*db_,
                               "INSERT OR REPLACE INTO ABPhoneLastFour (multivalue_id, value) "
                               "VALUES (?, ?)");
    lastFour.bind(1, uid);
    lastFour.bind(2, std::string_view(digits).substr(digits.size() > 4 ? digits.size() - 4 : 0));
    lastFour.step();
  }
  return uid;
}

int64_t AddressBookWriter::addPhone(ABRecordID person, std::string_view number,
                                    std::string_view label) {
  return addMultiValue(person, kABPersonPhoneProperty, number, label);
}

int64_t AddressBookWriter::addEmail(ABRecordID person, std::string_view address,
                                    std::string_view label) {
  return addMultiValue(person, kABPersonEmailProperty, address, label);
}

bool AddressBookWriter::addEntry(int64_t multiValueUID, std::string_view key,
                                 std::string_view value) {
  // The key is interned like a label and the entry refers to its ROWID; the unique (parent_id,
  // key) pair makes a repeated key replace the earlier value.
  sqlite::Statement insertKey(*db_,
                              "INSERT OR IGNORE INTO ABMultiValueEntryKey (value) VALUES (?)");
  insertKey.bind(1, key);
  insertKey.step();
  sqlite::Statement insert(
      *db_,
      "INSERT OR REPLACE INTO ABMultiValueEntry (parent_id, key, value) "
      "VALUES (?, (SELECT ROWID FROM ABMultiValueEntryKey WHERE value = ?), ?)");
  insert.bind(1, multiValueUID);
  insert.bind(2, key);
  insert.bind(3, value);
  return insert.step() == sqlite::Statement::Step::Done;
}

bool AddressBookWriter::setMe(ABRecordID person) {
  // Only store row 1, the row the schema seeds, is changed, and the person is not looked up first.
  sqlite::Statement update(*db_, "UPDATE ABStore SET MeIdentifier = ? WHERE ROWID = 1");
  update.bind(1, static_cast<int64_t>(person));
  return update.step() == sqlite::Statement::Step::Done;
}

bool AddressBookWriter::removePerson(ABRecordID person) {
  // Both statements are prepared before either runs; values are deleted first, and because &&
  // short-circuits, the person row is deleted only after the values delete finishes.
  sqlite::Statement values(*db_, "DELETE FROM ABMultiValue WHERE record_id = ?");
  values.bind(1, static_cast<int64_t>(person));
  sqlite::Statement row(*db_, "DELETE FROM ABPerson WHERE ROWID = ?");
  row.bind(1, static_cast<int64_t>(person));
  return values.step() == sqlite::Statement::Step::Done &&
         row.step() == sqlite::Statement::Step::Done;
}

}  // namespace ab

// Writes an address-book database in the phone's own schema (AddressBook.sqlitedb): persons in
// ABPerson, their phone numbers (property 3) and e-mail addresses (property 4) in ABMultiValue
// with labels interned in ABMultiValueLabel, and the store's own ("me") card in ABStore.
// Tests and the demo device build their address books with it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/addressbook/AddressBook.h"
#include "platform/sqlite/Database.h"

namespace ab {

class AddressBookWriter {
 public:
  // Creates (or opens) the database at a device path in WAL mode, with every table of the schema.
  // Null on failure, with SQLite's message in *error.
  static std::unique_ptr<AddressBookWriter> create(std::string_view devicePath = kAddressBookPath,
                                                   std::string* error = nullptr);

  // Adds a person and returns its record number; the contact identifier is derived from it.
  ABRecordID addPerson(std::string_view first, std::string_view last,
                       std::string_view organization = {});
  // Adds a labelled value. The label is stored as written ("_$!<Mobile>!$_", "iPhone", a custom
  // word); an empty label stores none. Returns the multi-value's UID, or -1.
  int64_t addPhone(ABRecordID person, std::string_view number, std::string_view label);
  int64_t addEmail(ABRecordID person, std::string_view address, std::string_view label);
  // A sub-entry of a multi-value (ABMultiValueEntry), as addresses and social profiles store.
  bool addEntry(int64_t multiValueUID, std::string_view key, std::string_view value);
  // Marks the person as the device owner's own card.
  bool setMe(ABRecordID person);
  bool removePerson(ABRecordID person);

  bool begin() { return db_->exec("BEGIN"); }
  bool commit() { return db_->exec("COMMIT"); }
  sqlite::Database& database() { return *db_; }

 private:
  explicit AddressBookWriter(std::unique_ptr<sqlite::Database> db) : db_(std::move(db)) {}
  int64_t addMultiValue(ABRecordID person, int property, std::string_view value,
                        std::string_view label);
  int64_t internLabel(std::string_view label);
  std::unique_ptr<sqlite::Database> db_;
};

}  // namespace ab

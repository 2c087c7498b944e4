/*
 * Opens the address-book database and turns the opener's status into a null result, staying silent
 * for a missing file. Any other failure is logged with the device path and copied into message
 * when one is given.
 */
#include "platform/addressbook/AddressBookDatabase.h"

#include "platform/foundation/Log.h"
#include "platform/sqlite/DeviceDatabase.h"

namespace ab {

std::unique_ptr<sqlite::Database> openAddressBookDatabase(std::string_view devicePath,
                                                          std::string* message) {
  sqlite::OpenStatus status;
  std::string error;
  auto db = sqlite::openDeviceDatabase(devicePath, &status, &error);
  if (status == sqlite::OpenStatus::Missing) {
    // A device without an address book: nothing to read, nothing to report.
    if (message) *message = "no such file";
    return nullptr;
  }
  if (!db) {
    NSLogError("Unable to open address book %@. Error: '%@'", std::string(devicePath), error);
    if (message) *message = error;
  }
  return db;
}

void logDatabaseError(sqlite::Database& db, std::string_view what) {
  NSLogError("Error while %@ from the address book. Error: '%@'", std::string(what),
             db.errorMessage());
}

}  // namespace ab

#include "platform/addressbook/AddressBookDatabase.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

namespace ab {

std::unique_ptr<sqlite::Database> openAddressBookDatabase(std::string_view devicePath,
                                                          std::string* message) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  if (!files.fileExists(devicePath)) {
    // A device without an address book: nothing to read, nothing to report.
    if (message) *message = "no such file";
    return nullptr;
  }
  std::string error;
  auto db = sqlite::Database::open(files.hostPath(devicePath), sqlite::Database::Mode::ReadOnly,
                                   2000, &error);
  if (!db) {
    VXLogError("Unable to open address book %@. Error: '%@'", std::string(devicePath), error);
    if (message) *message = error;
  }
  return db;
}

void logDatabaseError(sqlite::Database& db, std::string_view what) {
  VXLogError("Error while %@ from the address book. Error: '%@'", std::string(what),
             db.errorMessage());
}

}  // namespace ab

// Opening AddressBook.sqlitedb for the readers of this layer (not part of the layer's interface).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sqlite/Database.h"

namespace ab {

// Opens the database at a device path read-only. Null when the file is missing (quietly) or
// cannot be opened (with an Error line); *message then says why.
std::unique_ptr<sqlite::Database> openAddressBookDatabase(std::string_view devicePath,
                                                          std::string* message = nullptr);
// Logs an Error line naming what failed and the database's message.
void logDatabaseError(sqlite::Database& db, std::string_view what);

}  // namespace ab

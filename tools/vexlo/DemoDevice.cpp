#include "tools/vexlo/DemoDevice.h"

#include <filesystem>
#include <functional>

#include "platform/addressbook/AddressBook.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/foundation/FileManager.h"
#include "platform/phone/CallHistory.h"
#include "tools/vexlo/DemoDeviceParts.h"

namespace demo {

namespace {

// Points the default file manager at the device folder and back at what it was.
class RootScope {
 public:
  explicit RootScope(const std::string& folder)
      : previous_(ns::FileManager::defaultManager().root()) {
    ns::FileManager::defaultManager().setRoot(folder);
  }
  ~RootScope() { ns::FileManager::defaultManager().setRoot(previous_); }
  RootScope(const RootScope&) = delete;
  RootScope& operator=(const RootScope&) = delete;

 private:
  std::string previous_;
};

void removeDatabaseFiles(const std::string& devicePath) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) files.removeItem(devicePath + suffix);
}

// Builds a database under a temporary name beside its place and renames it into place once the
// writer has closed it, so a failure or a crash never leaves a half-built database where the
// device's readers (and the next run) would take it for a real one.
bool buildDatabase(const std::string& devicePath,
                   const std::function<bool(const std::string&, std::string*)>& fill,
                   std::string* error) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  std::string building = devicePath + ".building";
  removeDatabaseFiles(building);
  if (!fill(building, error)) {
    removeDatabaseFiles(building);
    return false;
  }
  ns::Error failure;
  if (!files.moveItem(building, devicePath, &failure)) {
    removeDatabaseFiles(building);
    if (error) *error = "cannot put " + devicePath + " in place: " + failure.localizedDescription();
    return false;
  }
  removeDatabaseFiles(building);  // a -shm file SQLite may keep beside the closed database
  return true;
}

bool fillMessageDatabase(const std::string& devicePath, const Options& options,
                         std::string* error) {
  std::string failure;
  auto writer = ck::MessageDatabaseWriter::create(devicePath, ck::DateUnit::Nanoseconds, &failure);
  if (!writer) {
    if (error) *error = "cannot create the message database: " + failure;
    return false;
  }
  // The file is still under its building name and is thrown away on any failure, so it needs
  // neither a journal nor syncs while the rows go in; it is back in WAL mode, as the phone keeps
  // it, before it is put in place.
  sqlite::Database& db = writer->database();
  if (!db.exec("PRAGMA journal_mode=OFF") || !db.exec("PRAGMA synchronous=OFF") ||
      !detail::writeConversations(*writer, error) ||
      (options.generatedMessages > 0 &&
       !detail::writeGeneratedConversation(*writer, options.generatedMessages, error))) {
    if (error->empty()) *error = "cannot write the message database: " + db.errorMessage();
    return false;
  }
  if (!db.exec("PRAGMA journal_mode=WAL")) {
    *error = "cannot write the message database: " + db.errorMessage();
    return false;
  }
  return true;
}

}  // namespace

std::string firstConversationName() { return detail::kFirstChatName; }
std::string firstConversationGuid() { return detail::kFirstChatGuid; }

bool buildDemoDevice(const std::string& hostFolder, const Options& options, bool* created,
                     std::string* error) {
  if (created) *created = false;
  std::string ignored;
  if (!error) error = &ignored;
  error->clear();
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(hostFolder, ec);
  if (!ec) std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    *error = "cannot create the device folder " + hostFolder + ": " +
             (ec ? ec.message() : std::string("not a folder"));
    return false;
  }
  RootScope root(folder.string());
  const ns::FileManager& files = ns::FileManager::defaultManager();
  if (files.fileExists(ck::kMessageDatabasePath)) return true;

  if (!detail::writeSystemFiles(error)) return false;
  bool generated = options.generatedMessages > 0;
  if (!files.fileExists(ab::kAddressBookPath) && !buildDatabase(
                                                     ab::kAddressBookPath,
                                                     [&](const std::string& path, std::string* e) {
                                                       return detail::writeAddressBook(
                                                           path, generated, e);
                                                     },
                                                     error)) {
    return false;
  }
  if (!files.fileExists(phone::kCallHistoryStorePath) &&
      !buildDatabase(phone::kCallHistoryStorePath, detail::writeCallHistory, error)) {
    return false;
  }
  if (!buildDatabase(
          ck::kMessageDatabasePath,
          [&](const std::string& path, std::string* e) {
            return fillMessageDatabase(path, options, e);
          },
          error)) {
    return false;
  }
  if (created) *created = true;
  return true;
}

}  // namespace demo

#include "platform/sqlite/DeviceDatabase.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/FileManager.h"

namespace {

namespace fs = std::filesystem;

std::string makeFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  return std::string(mkdtemp(pattern.data()));
}

// Counts the files created in a folder while it lives, even those removed at once (SQLite
// unlinks its temporary files as soon as it opens them).
class CreationWatch {
 public:
  explicit CreationWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_CREATE), 0) << folder;
  }
  ~CreationWatch() { close(fd_); }
  int created() {
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_CREATE) ++created_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return created_;
  }

 private:
  int fd_;
  int created_ = 0;
};

// A sort much larger than the page cache spills to temporary files. They hold the rows' text, so
// they are written inside the device folder (its "/tmp") or kept in memory, never in the host's
// temporary folder.
TEST(DeviceDatabase, TemporaryFilesNeverLeaveTheDeviceFolder) {
  const std::string hostTemporary = makeFolder("vexlo-host-tmp");
  // SQLite's first choice after its own setting; it reads this once per process.
  setenv("SQLITE_TMPDIR", hostTemporary.c_str(), 1);
  struct Case {
    const char* label;
    bool deviceTemporaryFolder;  // else "tmp" links to the host's temporary folder
  };
  for (const Case& c : {Case{"device /tmp", true}, Case{"tmp links out of the device", false}}) {
    SCOPED_TRACE(c.label);
    const std::string device = makeFolder("vexlo-sqlite-device");
    ns::FileManager::defaultManager().setRoot(device);
    if (c.deviceTemporaryFolder) {
      fs::create_directory(device + "/tmp");
    } else {
      fs::create_directory_symlink(hostTemporary, device + "/tmp");
    }
    {
      std::string error;
      auto writer = sqlite::Database::createWithSchema(
          device + "/rows.db", "CREATE TABLE row (sortKey INTEGER, text TEXT)", &error);
      ASSERT_TRUE(writer) << error;
      ASSERT_TRUE(writer->exec("BEGIN"));
      sqlite::Statement insert(*writer, "INSERT INTO row VALUES (?, ?)");
      for (int64_t i = 0; i < 20000; ++i) {
        insert.bind(1, (i * 7919) % 20000);
        insert.bind(2, std::string(400, static_cast<char>('a' + i % 26)));
        ASSERT_EQ(insert.step(), sqlite::Statement::Step::Done);
        insert.reset();
      }
      ASSERT_TRUE(writer->exec("COMMIT"));
    }
    CreationWatch host(hostTemporary);
    std::unique_ptr<CreationWatch> inDevice;
    if (c.deviceTemporaryFolder) inDevice = std::make_unique<CreationWatch>(device + "/tmp");

    auto db = sqlite::openDeviceDatabase("/rows.db");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("PRAGMA cache_size = -256"));
    {
      sqlite::Query sorted(*db, "SELECT text FROM row ORDER BY sortKey");
      int rows = 0;
      while (sorted.step() == sqlite::Statement::Step::Row) ++rows;
      EXPECT_EQ(rows, 20000);
      EXPECT_EQ(sorted.errorMessage(), "");
    }
    db.reset();

    EXPECT_EQ(host.created(), 0);
    if (inDevice) {
      EXPECT_GT(inDevice->created(), 0) << "the sort did not spill";
    }
    fs::remove_all(device);
  }
  fs::remove_all(hostTemporary);
}

}  // namespace

// The file layer at the device folder's edge: links never lead out, only regular files are read,
// huge files are refused, and atomic writes write before they rename.
#include "platform/foundation/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

namespace {

namespace fs = std::filesystem;

std::string makeTemporaryFolder(const char* name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
  return std::string(mkdtemp(pattern.data()));
}

void writeHostFile(const std::string& path, const std::string& contents) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

std::string readHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileSystemTest : public ::testing::Test {
 protected:
  // The device folder, and beside it a folder that stands for the rest of the host.
  std::string root = makeTemporaryFolder("vexlo-fs-device");
  std::string outside = makeTemporaryFolder("vexlo-fs-outside");
  ns::FileManager& files = ns::FileManager::defaultManager();

  FileSystemTest() { files.setRoot(root); }
  ~FileSystemTest() override {
    files.setFileSystem(nullptr);
    files.setRoot("");
    fs::remove_all(root);
    fs::remove_all(outside);
  }
};

TEST_F(FileSystemTest, LinksResolveInsideTheDeviceFolder) {
  // The phone's own absolute link keeps working: "/var/mobile" is the device's.
  writeHostFile(root + "/var/mobile/Library/settings.txt", "inside");
  fs::create_directory_symlink("/var/mobile", root + "/User");
  EXPECT_EQ(files.contentsAtPath("User/Library/settings.txt"), "inside");

  // Links that point out of the folder, absolutely or by climbing, find nothing outside.
  writeHostFile(outside + "/secret.jpg", "outside");
  fs::create_directories(root + "/var/mobile/Library/SMS/Attachments");
  const std::string attachments = root + "/var/mobile/Library/SMS/Attachments";
  fs::create_symlink(outside + "/secret.jpg", attachments + "/absolute.jpg");
  fs::create_symlink("../../../../../../../../../.." + outside + "/secret.jpg",
                     attachments + "/climbing.jpg");
  fs::create_directory_symlink(outside, root + "/Media");
  for (const char* path :
       {"/var/mobile/Library/SMS/Attachments/absolute.jpg",
        "/var/mobile/Library/SMS/Attachments/climbing.jpg", "/Media/secret.jpg"}) {
    SCOPED_TRACE(path);
    ns::Error error;
    EXPECT_FALSE(files.contentsAtPath(path, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(files.fileExists(path));
  }

  // Writing through a link that points out lands inside the device folder.
  fs::create_directories(root + outside);
  EXPECT_TRUE(files.createDirectory("/Media/logs"));
  EXPECT_TRUE(files.writeAtomically("/Media/Vexlo.log", "line"));
  auto appended = files.fileSystem().openWritable(files.hostPath("/Media/other.log"),
                                                  ns::FileSystem::OpenMode::Append, nullptr);
  ASSERT_TRUE(appended);
  EXPECT_TRUE(appended->append("x", nullptr) && appended->close(nullptr));
  EXPECT_EQ(readHostFile(root + outside + "/Vexlo.log"), "line");
  EXPECT_EQ(readHostFile(root + outside + "/other.log"), "x");
  EXPECT_TRUE(fs::is_directory(root + outside + "/logs"));
  EXPECT_EQ(std::vector<std::string>{"secret.jpg"}, [&] {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(outside)) names.push_back(e.path().filename());
    return names;
  }()) << "nothing was written outside the device folder";

  // Removing a folder removes a link inside it, never what the link points to.
  fs::create_directories(root + "/reports");
  fs::create_directory_symlink(outside, root + "/reports/away");
  EXPECT_TRUE(files.removeItem("/reports"));
  EXPECT_EQ(readHostFile(outside + "/secret.jpg"), "outside");
}

TEST_F(FileSystemTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  ASSERT_EQ(mkfifo((root + "/fifo.jpg").c_str(), 0644), 0);
  {
    // A sparse file just over the bound costs no disk space.
    int fd = ::open((root + "/huge.jpg").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, ns::FileSystem::kMaxReadBytes + 1), 0);
    ::close(fd);
  }
  fs::create_directories(root + "/folder.jpg");
  struct Case {
    const char* path;
    int code;
  } cases[] = {{"/fifo.jpg", EINVAL}, {"/huge.jpg", EFBIG}, {"/folder.jpg", EINVAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ns::Error error;
    EXPECT_FALSE(files.contentsAtPath(c.path, &error));  // returns at once: no reader waits
    EXPECT_EQ(error.code, c.code);
  }
  // A FIFO is not written to either, and nothing waits for a reader.
  EXPECT_FALSE(files.fileSystem().openWritable(files.hostPath("/fifo.jpg"),
                                               ns::FileSystem::OpenMode::Append, nullptr));

  // Outside a device folder, a link to /dev/zero is refused by its type as well.
  files.setRoot("");
  fs::create_symlink("/dev/zero", outside + "/zero.jpg");
  ns::Error error;
  EXPECT_FALSE(files.contentsAtPath(outside + "/zero.jpg", &error));
  EXPECT_EQ(error.code, EINVAL);
}

TEST_F(FileSystemTest, AtomicWritesWriteTheTemporaryFileBeforeTheRename) {
  ns::FaultInjectingFileSystem faulty(ns::posixFileSystem());
  files.setFileSystem(&faulty);
  ASSERT_TRUE(files.writeAtomically("/a.plist", "contents"));
  EXPECT_EQ(files.contentsAtPath("/a.plist"), "contents");
  files.setFileSystem(nullptr);

  std::vector<std::string> mine;
  for (const std::string& op : faulty.operations()) {
    if (op.rfind("remove", 0) != 0) mine.push_back(op);
  }
  ASSERT_EQ(mine.size(), 5u) << ::testing::PrintToString(mine);
  const std::string temporary = mine[0].substr(5);
  const std::string name = ns::lastPathComponent(temporary);
  EXPECT_EQ(mine[0], "open " + temporary);
  EXPECT_EQ(mine[1], "write " + temporary);
  EXPECT_EQ(mine[2], "close " + temporary);
  EXPECT_EQ(mine[3], "rename " + temporary + " " + root + "/a.plist");
  EXPECT_EQ(mine[4], "read " + root + "/a.plist");
  EXPECT_TRUE(ns::isTemporaryFileName(name));
  EXPECT_EQ(ns::temporaryFileOwner(name), static_cast<long>(getpid()));
  EXPECT_LT(name.size(), 32u) << "a temporary name does not grow with the target's name";

  // A valid name of 240 bytes still has room for its temporary file.
  const std::string longName = std::string(236, 'n') + ".txt";
  EXPECT_TRUE(files.writeAtomically("/" + longName, "long"));
  EXPECT_EQ(files.contentsAtPath("/" + longName), "long");
}

TEST_F(FileSystemTest, TemporaryFilesOfDeadProcessesGoWhenTheFolderIsWritten) {
  // A process that has ended: a child that exits at once.
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status;
  waitpid(child, &status, 0);
  const std::string dead = ".vxtmp-" + std::to_string(child) + "-1abc.pdf";
  const std::string deadOldForm = ".Chat.txt.vxtmp-" + std::to_string(child) + "-0-ab";
  const std::string living = ".vxtmp-" + std::to_string(getppid()) + "-2abc";
  for (const auto& name : {dead, deadOldForm, living}) writeHostFile(root + "/r/" + name, "part");
  writeHostFile(root + "/r/report.txt", "kept");

  ASSERT_TRUE(files.writeAtomically("/r/new.txt", "new"));
  EXPECT_FALSE(fs::exists(root + "/r/" + dead));
  EXPECT_FALSE(fs::exists(root + "/r/" + deadOldForm));
  EXPECT_TRUE(fs::exists(root + "/r/" + living));
  EXPECT_EQ(readHostFile(root + "/r/report.txt"), "kept");
}

TEST_F(FileSystemTest, PlacingWithoutReplacingLetsExactlyOneWriterWin) {
  fs::create_directories(root + "/r");
  std::atomic<int> wins{0}, refused{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&, i] {
      const std::string temporary = "/r/" + ns::temporaryFileName("txt");
      ASSERT_TRUE(files.writeAtomically(temporary, "writer " + std::to_string(i)));
      ns::Error error;
      if (files.placeItem(temporary, "/r/Chat.txt", false, &error)) {
        ++wins;
      } else {
        EXPECT_EQ(error.code, EEXIST);
        ++refused;
        files.removeFile(temporary);
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(refused, 7);
  EXPECT_EQ(*files.contentsOfDirectory("/r"), std::vector<std::string>{"Chat.txt"});

  // Replacing puts the new contents in place in the same step.
  ASSERT_TRUE(files.writeAtomically("/r/.vxtmp-1-new.txt", "new"));
  EXPECT_TRUE(files.placeItem("/r/.vxtmp-1-new.txt", "/r/Chat.txt", true));
  EXPECT_EQ(files.contentsAtPath("/r/Chat.txt"), "new");
}

TEST_F(FileSystemTest, RemovingAFileNeverRemovesAFolder) {
  writeHostFile(root + "/r/Trip.pdf/inside.txt", "kept");
  ns::Error error;
  EXPECT_FALSE(files.removeFile("/r/Trip.pdf", &error));
  EXPECT_EQ(error.code, EISDIR);
  EXPECT_EQ(readHostFile(root + "/r/Trip.pdf/inside.txt"), "kept");
  writeHostFile(root + "/r/Trip.txt", "gone");
  EXPECT_TRUE(files.removeFile("/r/Trip.txt"));
  EXPECT_FALSE(fs::exists(root + "/r/Trip.txt"));
}

}  // namespace

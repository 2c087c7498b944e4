/*
 * Exercises the VexloUtils storage helpers on a temporary device. The helpers cover where report
 * folders live, how default file names are numbered, how generated reports are listed, and how
 * files and folders are moved or copied. Each test writes files through make, then checks the
 * helpers' results under device paths and the last line the log capture holds.
 */
#include "libvexlo/VexloUtilsStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "libvexlo/VexloUtilsFiles.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LogCapture.h"

namespace {

namespace fs = std::filesystem;

class StorageTest : public ::testing::Test {
 protected:
  // Maps device paths to host paths through host(), so files the test writes on the host are seen
  // by the helpers under their device paths.
  device::TemporaryDevice device;
  ns::log::LogCapture log;

  // The Messages default location is the folder the other tests write into; the first test checks
  // that every app type resolves to it.
  std::string folder() const { return VexloUtils::defaultLocation(AppType::Messages); }
  // Parent folders are created first because std::ofstream does not create them; the default
  // contents make a one-byte file.
  void make(const std::string& devicePath, const std::string& contents = "x") {
    fs::create_directories(fs::path(device.host(devicePath)).parent_path());
    std::ofstream(device.host(devicePath)) << contents;
  }
  static std::vector<std::string> names(const ns::Value& entries) {
    std::vector<std::string> out;
    for (const auto& e : *entries.array()) out.push_back(*(*e.dictionary())["name"].string());
    return out;
  }
};

TEST_F(StorageTest, FoldersAndPerTypeLocations) {
  EXPECT_EQ(folder(), device::Process::current().homeDirectory() + "/Library/Preferences/Vexlo");
  for (AppType type : kVXAppTypes) EXPECT_EQ(VexloUtils::defaultLocation(type), folder());
  // Type 1 gets its own Phone subfolder, while 3 and the invalid -1 both fall back to Default, and
  // -1 also logs the invalid type.
  EXPECT_EQ(VexloUtils::appSpecificDefaultLocation(1), folder() + "/Phone");
  EXPECT_EQ(VexloUtils::appSpecificDefaultLocation(3), folder() + "/Default");
  EXPECT_EQ(VexloUtils::appSpecificDefaultLocation(-1), folder() + "/Default");
  EXPECT_NE(log.lines().back().find("Invalid apptype supplied: -1"), std::string::npos);

  // Afterwards the folder must be a directory, and the last log line reports it as already
  // existing.
  VexloUtils::createDefaultFolders();
  EXPECT_TRUE(fs::is_directory(device.host(folder())));
  EXPECT_NE(log.lines().back().find("Folder already exists at '" + folder() + "'."),
            std::string::npos);
  // An existing folder or file is not created again.
  EXPECT_FALSE(VexloUtils::createFolderAt(folder()));
  // A plain file at the path makes createFolderAt refuse, while a path whose intermediate folder
  // is missing is created.
  make(folder() + "/plain");
  EXPECT_FALSE(VexloUtils::createFolderAt(folder() + "/plain"));
  EXPECT_TRUE(VexloUtils::createFolderAt(folder() + "/new/deeper"));
}

TEST_F(StorageTest, DefaultNamesCountFromTheProposedName) {
  // Family.txt and Family - 1.txt are taken, so the text name counts on to 2; the CSV check looks
  // only at .csv names, leaving Family free, and Other.csv pushes Other to - 1.
  make(folder() + "/Family.txt");
  make(folder() + "/Family - 1.txt");
  make(folder() + "/Other.csv");
  const AppType messages = AppType::Messages;
  EXPECT_EQ(VexloUtils::defaultFileName("Family", messages, FileFormat::Text), "Family - 2");
  EXPECT_EQ(VexloUtils::defaultFileName("Family", messages, FileFormat::CSV), "Family");
  EXPECT_EQ(VexloUtils::defaultFileName("Other", messages, FileFormat::CSV), "Other - 1");
  EXPECT_TRUE(VexloUtils::isFileAlreadyExists("Family.txt", messages));
  EXPECT_FALSE(VexloUtils::isFileAlreadyExists("Family.pdf", messages));
}

TEST_F(StorageTest, ListingsGroupByExtensionNewestFirstAndHideUnfinishedReports) {
  make(folder() + "/a.pdf");
  make(folder() + "/b.pdf", "longer contents");
  // Creation dates sixty seconds apart make b.pdf the newer file, so it lists first; its contents
  // are 15 bytes, as the size check below expects.
  device.stateCreationDate(folder() + "/a.pdf", 1'000'000'000);
  device.stateCreationDate(folder() + "/b.pdf", 1'000'000'060);
  make(folder() + "/c.txt");
  // The hidden temporary name must show up neither in the listing nor to isFileAlreadyExists.
  make(folder() + "/.c.txt.vxtmp-123-0-abc");  // a report being written
  ns::Dictionary listing = VexloUtils::allGeneratedReports(AppType::Messages);
  EXPECT_EQ(listing.keys(), (std::vector<std::string>{"pdf", "txt"}));
  EXPECT_EQ(names(listing["pdf"]), (std::vector<std::string>{"b.pdf", "a.pdf"}));
  EXPECT_EQ(names(listing["txt"]), std::vector<std::string>{"c.txt"});
  const ns::Dictionary& b = *(*listing["pdf"].array())[0].dictionary();
  EXPECT_EQ(b["path"], ns::Value(folder() + "/b.pdf"));
  EXPECT_EQ(b[NSFileSize], ns::Value(15));
  EXPECT_TRUE(b[NSFileCreationDate].date());
  EXPECT_FALSE(VexloUtils::isFileAlreadyExists(".c.txt.vxtmp-123-0-abc", AppType::Messages));

  // A folder that does not exist yields an empty listing and a log line naming it.
  EXPECT_TRUE(VexloUtils::allGeneratedReports(AppType::Messages, "/var/mobile/nowhere").empty());
  EXPECT_NE(log.lines().back().find("Folder doesn't exists at: /var/mobile/nowhere"),
            std::string::npos);

  ns::Dictionary mine = VexloUtils::allAppSpecificGeneratedReports(AppType::Messages);
  EXPECT_EQ(mine.keys(), std::vector<std::string>{"0"});
}

TEST_F(StorageTest, AllApplicationsListingLeavesOutApplicationsWithoutAContainer) {
  make(folder() + "/m.txt");  // the Messages container (this process's home)
  // Creating the FaceTime data container makes it appear in the all-apps listing under key 2 with
  // no reports, next to Messages under key 0.
  auto facetime = device::ensureDataContainer(device::kFaceTime);
  ASSERT_TRUE(facetime);
  ns::Dictionary all = VexloUtils::allGeneratedReports();
  EXPECT_EQ(all.keys(), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(names(all["0"].dictionary()->operator[]("txt")), std::vector<std::string>{"m.txt"});
  EXPECT_TRUE(all["2"].dictionary()->empty());
}

TEST_F(StorageTest, MovingAndCopyingFilesSkipsFoldersAndNeverOverwrites) {
  const std::string source = "/var/mobile/Old", destination = "/var/mobile/New";
  fs::create_directories(device.host(source + "/sub"));
  EXPECT_FALSE(VexloUtils::moveFiles(source, destination));  // only a subfolder: nothing moved
  EXPECT_TRUE(fs::is_directory(device.host(source + "/sub")));

  make(source + "/a.txt", "a");
  make(destination + "/taken.txt", "destination's");
  make(source + "/taken.txt", "source's");
  // The copy leaves the destination's taken.txt untouched and keeps the source's a.txt in place.
  VexloUtils::copyFiles(source, destination);
  EXPECT_EQ(*ns::FileManager::defaultManager().contentsAtPath(destination + "/taken.txt"),
            "destination's");
  EXPECT_EQ(*ns::FileManager::defaultManager().contentsAtPath(destination + "/a.txt"), "a");
  EXPECT_TRUE(fs::exists(device.host(source + "/a.txt")));

  // a.txt is removed from the destination so the move can take it; taken.txt stays in the source
  // because the destination already has one, and the sub folder is not carried over.
  fs::remove(device.host(destination + "/a.txt"));
  VexloUtils::moveFiles(source, destination);
  EXPECT_FALSE(fs::exists(device.host(source + "/a.txt")));
  EXPECT_TRUE(fs::exists(device.host(source + "/taken.txt")));
  EXPECT_FALSE(fs::exists(device.host(destination + "/sub")));

  EXPECT_TRUE(VexloUtils::moveDirectory(source, "/var/mobile/Moved"));
  EXPECT_FALSE(VexloUtils::moveDirectory("/var/mobile/Moved", destination));  // exists: refused
}

}  // namespace

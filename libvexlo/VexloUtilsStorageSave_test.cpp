// Report names and putting a generated report in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a temporary device with the Messages report folder already created. Log output is
// dropped for the test and the previous sink is restored in the destructor.
class SaveReportTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device;
  ns::FileManager& files = ns::FileManager::defaultManager();
  // setSink returns the sink it displaces, and that sink is kept so the destructor can put it
  // back.
  ns::log::Sink previousSink = ns::log::setSink([](std::string_view) {});
  SaveReportTest() { VexloUtils::createFolderAt(folder()); }
  ~SaveReportTest() override { ns::log::setSink(previousSink); }

  std::string folder() const { return VexloUtils::defaultLocation(AppType::Messages); }
  std::vector<std::string> folderNames() const {
    auto names = files.contentsOfDirectory(folder()).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
  }
  static ReportRequest request(const std::string& name, const std::string& text) {
    ReportRequest r;
    r.fileFormat = FileFormat::Text;
    r.fileName = name;
    r.records = ns::Array{ns::Dictionary{{"Name", "Ann"}, {"Text", text}}};
    return r;
  }
  struct Outcome {
    std::optional<std::string> path;
    std::optional<ns::Error> error;
  };
  // The outcome records which block saveReport called and with what value.
  Outcome save(const ReportRequest& r, VexloUtils::ReportSaving saving) {
    Outcome o;
    VexloUtils::saveReport(
        r, saving, [&](const std::string& p) { o.path = p; },
        [&](const ns::Error& e) { o.error = e; });
    return o;
  }
  std::string contents(const std::string& name) {
    return files.contentsAtPath(folder() + "/" + name).value_or("<missing>");
  }
};

// These cases fix the naming rules. A dot inside the name does not stop the extension from being
// added, another format's extension is kept, and each invalid UTF-8 byte becomes U+FFFD.
TEST_F(SaveReportTest, NamesGetTheirFormatsExtensionUnlessTheyEndInIt) {
  struct Case {
    const char* name;
    FileFormat format;
    const char* fileName;
  } cases[] = {{"Alice St. Clair", FileFormat::Text, "Alice St. Clair.txt"},
               {"Alice St. Clair", FileFormat::CSV, "Alice St. Clair.csv"},
               {"Alice St. Clair", FileFormat::PDF, "Alice St. Clair.pdf"},
               {"foo.csv", FileFormat::PDF, "foo.csv.pdf"},
               {"foo.PDF", FileFormat::PDF, "foo.PDF"},
               {"Chat.txt", FileFormat::Text, "Chat.txt"},
               {".txt", FileFormat::Text, ".txt.txt"},
               // Invalid UTF-8 becomes U+FFFD per byte, as listings show it.
               {"Trip\xFF", FileFormat::Text, "Trip\uFFFD.txt"},
               {"Caf\xC3", FileFormat::PDF, "Caf\uFFFD.pdf"},
               {"a\xC0\xAF.csv", FileFormat::CSV, "a\uFFFD\uFFFD.csv"},
               {"Zo\u00eb \U0001F600", FileFormat::CSV, "Zo\u00eb \U0001F600.csv"}};
  for (const Case& c : cases) {
    EXPECT_EQ(VexloUtils::reportFileName(c.name, c.format), c.fileName) << c.name;
  }

  // Free names are proposed the same way, before the format's own extension.
  files.writeAtomically(folder() + "/Alice St. Clair.txt", "x");
  files.writeAtomically(folder() + "/notes.txt", "x");
  EXPECT_EQ(VexloUtils::defaultFileName("Alice St. Clair", AppType::Messages, FileFormat::Text),
            "Alice St. Clair - 1");
  EXPECT_EQ(VexloUtils::defaultFileName("Alice St. Clair", AppType::Messages, FileFormat::CSV),
            "Alice St. Clair");
  EXPECT_EQ(VexloUtils::defaultFileName("notes.txt", AppType::Messages, FileFormat::Text),
            "notes - 1");
}

// The report is stored under the name the listing shows, so the path handed back exists.
TEST_F(SaveReportTest, ANameWithInvalidUtf8IsStoredAsListed) {
  // The name's 0xFF byte becomes U+FFFD, and the returned path must point at the file that
  // actually exists.
  Outcome saved = save(request("Trip\xFF", "text"), VexloUtils::ReportSaving::CreateNew);
  ASSERT_TRUE(saved.path);
  EXPECT_EQ(*saved.path, folder() + "/Trip\uFFFD.txt");
  EXPECT_TRUE(files.fileExists(*saved.path));
  EXPECT_EQ(folderNames(), std::vector<std::string>{"Trip\uFFFD.txt"});
}

// The second CreateNew save must fail with EEXIST and keep the first contents. Afterwards the
// folder must hold only Chat.txt, which shows the temporary file was removed. The Replace save
// then overwrites the same name.
TEST_F(SaveReportTest, ANewReportNeverReplacesAnExistingOne) {
  ASSERT_TRUE(save(request("Chat", "first"), VexloUtils::ReportSaving::CreateNew).path);
  Outcome second = save(request("Chat", "second"), VexloUtils::ReportSaving::CreateNew);
  EXPECT_FALSE(second.path);
  ASSERT_TRUE(second.error);
  EXPECT_EQ(second.error->code, EEXIST);
  EXPECT_EQ(second.error->localizedDescription(), "A report named 'Chat.txt' already exists.");
  EXPECT_NE(contents("Chat.txt").find("first"), std::string::npos);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"Chat.txt"}) << "no temporary file is left";

  Outcome replaced = save(request("Chat", "second"), VexloUtils::ReportSaving::Replace);
  ASSERT_TRUE(replaced.path);
  EXPECT_EQ(*replaced.path, folder() + "/Chat.txt");
  EXPECT_NE(contents("Chat.txt").find("second"), std::string::npos);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"Chat.txt"});
}

// Each round makes a Replace save fail, once through failing renames and once through failing
// writes. The old report's contents must survive, and no temporary file may remain.
TEST_F(SaveReportTest, AReplacementThatFailsKeepsTheOldReport) {
  ASSERT_TRUE(save(request("Chat", "kept"), VexloUtils::ReportSaving::CreateNew).path);
  for (auto fault : {0, 1}) {
    SCOPED_TRACE(fault ? "rename fails" : "disk full");
    ns::FaultInjectingFileSystem faulty(ns::posixFileSystem());
    if (fault) {
      faulty.failRenames(EIO);
    } else {
      faulty.failWritesAfter(4, ENOSPC);
    }
    // The faulty file system is installed only around the save and reset to the default right
    // after, so the checks below read the real disk.
    files.setFileSystem(&faulty);
    Outcome o = save(request("Chat", "replacement"), VexloUtils::ReportSaving::Replace);
    files.setFileSystem(nullptr);
    EXPECT_FALSE(o.path);
    EXPECT_TRUE(o.error);
    EXPECT_NE(contents("Chat.txt").find("kept"), std::string::npos);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"Chat.txt"});
    // The old report was never removed on the way: only renames touch it.
    for (const std::string& op : faulty.operations()) {
      EXPECT_EQ(op.find("remove-file " + device.host(folder() + "/Chat.txt")), std::string::npos);
    }
  }
}

// Each name is refused with VXErrorInvalidFileName, and the folder stays empty. This shows that
// the check runs before the writer is called.
TEST_F(SaveReportTest, UnusableNamesAreRefusedBeforeAnythingIsWritten) {
  for (const char* name : {"", "..", "a/b", ".vxtmp-1-2.txt"}) {
    Outcome o = save(request(name, "x"), VexloUtils::ReportSaving::Replace);
    EXPECT_FALSE(o.path) << name;
    ASSERT_TRUE(o.error) << name;
    EXPECT_EQ(o.error->code, VXErrorInvalidFileName) << name;
  }
  EXPECT_TRUE(folderNames().empty());
}

}  // namespace

// A device folder boots like a phone: the first command that reads it has SpringBoard's start-up
// work done, once, however many commands start at the same time.
#include "tools/vexlo/DeviceBoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/chatkit/MessagesFixture.h"
#include "tools/vexlo/MessagesScriptTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;
namespace fixture = ck::fixture;

// Each test starts from a device folder on system 13.0 holding the fixture's messages; the helpers
// read what the commands leave in that folder.
class DeviceBootTest : public MessagesScriptTest {
 protected:
  // A copy of a phone's databases: no settings file, never booted.
  void SetUp() override { writeFixtureDevice("13.0", true); }

  fs::path settingsFile() const {
    return device / "var/mobile/Library/Preferences/com.kelbrin.vexlo.plist";
  }
  // Counts occurrences in the device's log; each search restarts one past the last hit, so "aa"
  // counts 2 in "aaa".
  size_t logCount(const std::string& text) const {
    const std::string log = slurp(device / "tmp/Vexlo.log");
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
};

// An export on a never-booted device must create the settings file and the booted marker. A later
// hand-run `springboard` must then give a byte-identical report.
TEST_F(DeviceBootTest, TheFirstCommandBootsTheDeviceSoAHandRunSpringBoardChangesNoExport) {
  ASSERT_FALSE(fs::exists(settingsFile()));
  Outcome before = vexlo({"export", fixture::kGroupName});
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_TRUE(fs::exists(settingsFile()));
  // The marker's path is absolute; relative_path() drops the root so that operator/ joins it under
  // the device folder instead of replacing it.
  EXPECT_TRUE(fs::exists(device / fs::path(vexlo_cli::kBootedMarker).relative_path()));
  ASSERT_EQ(vexlo({"springboard"}).status, 0);
  Outcome after = vexlo({"export", fixture::kGroupName, "--name", "After"});
  ASSERT_EQ(after.status, 0) << after.err;

  // The first line each export prints is the written report's host path.
  const fs::path first = lines(before.out).at(0), second = lines(after.out).at(0);
  // The settings' defaults: Text, newest first.
  EXPECT_EQ(first.extension(), ".txt");
  EXPECT_EQ(second.extension(), ".txt");
  const std::string report = slurp(first);
  // Newest first: the text of fixture item 258 must come before that of item 257.
  const size_t newest = report.find(fixture::groupText(258));
  ASSERT_NE(newest, std::string::npos) << report;
  EXPECT_LT(newest, report.find(fixture::groupText(257)));
  // Same bytes under another name: the second boot changed none of the settings the export uses.
  EXPECT_EQ(slurp(second), report);
}

// Each command is a separate process started by std::system, with its own tag so its output is
// collected apart. The log line comes only from the start-up work, so a count of 1 shows that only
// one process did it.
TEST_F(DeviceBootTest, CommandsStartingAtOnceRunTheStartUpWorkOnce) {
  // A settings file that SpringBoard completes: each start-up logs that it found it.
  fs::create_directories(settingsFile().parent_path());
  std::ofstream(settingsFile())
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>VexloEnabled</key><true/></dict></plist>\n";
  constexpr int kCommands = 3;
  // Sized before the threads start and written one element per thread, so it is never resized
  // while they run.
  std::vector<Outcome> outcomes(kCommands);
  std::vector<std::thread> commands;
  for (int i = 0; i < kCommands; ++i) {
    commands.emplace_back([this, i, &outcomes] {
      const std::string tag = "conversations" + std::to_string(i);
      outcomes[static_cast<size_t>(i)] =
          collect(std::system(commandLine({"conversations", "--json"}, tag).c_str()), tag);
    });
  }
  // All threads are joined before any outcome is read.
  for (auto& command : commands) command.join();
  for (const Outcome& outcome : outcomes) {
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(fixture::kGroupName), std::string::npos) << outcome.out;
  }
  EXPECT_EQ(logCount("Settings file exists, checking version.."), 1u);
  // Later commands find the work done.
  ASSERT_EQ(vexlo({"settings"}).status, 0);
  // Still 1 after a later command: once the device is booted, the start-up work is not run again.
  EXPECT_EQ(logCount("Settings file exists, checking version.."), 1u);
}

// A directory sits where the boot lock goes, so locking fails. The command must exit with 1, write
// exactly one error line and print nothing, and the settings file must not exist because the
// start-up work never ran.
TEST_F(DeviceBootTest, ADeviceThatCannotBeLockedForTheStartUpWorkFailsWithOneLine) {
  fs::create_directories(device / fs::path(vexlo_cli::kBootLock).relative_path());
  Outcome run = vexlo({"conversations"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("cannot lock the device for SpringBoard's start-up work"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_FALSE(fs::exists(settingsFile()));
}

}  // namespace

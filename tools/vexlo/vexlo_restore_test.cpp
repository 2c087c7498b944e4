// `vexlo restore` of backups of the demo device, plain and encrypted: the restored folder works
// for the other commands exactly as the phone's own files do, at the backup's system version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/backup/BackupWriter.h"
#include "tools/vexlo/DemoDevice.h"
#include "tools/vexlo/VexloCommandTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

constexpr const char* kPassword = "open sesame";

class RestoreCommandTest : public CommandTest, public ::testing::WithParamInterface<bool> {
 protected:
  fs::path phone = scratch / "original";
  fs::path backupFolder = scratch / "backup";
  fs::path passwordFile = scratch / "password.txt";

  RestoreCommandTest() {
    // A backup does not carry the phone's time zone: both devices show the computer's.
    setenv("TZ", "America/New_York", 1);
  }

  // The demo device and a backup of it made by a phone at system 13.0 (the demo's is 14.4).
  void backUpTheDemo(std::optional<std::string> password) {
    bool created = false;
    std::string error;
    ASSERT_TRUE(demo::buildDemoDevice(phone, {}, &created, &error)) << error;
    backup_test::WriterOptions options;
    options.productVersion = "13.0";
    options.deviceName = "Ann's phone";
    options.password = std::move(password);
    backup_test::BackupWriter writer(options);
    ASSERT_TRUE(writer.addDevice(phone, &error)) << error;
    ASSERT_TRUE(writer.write(backupFolder, &error)) << error;
    std::ofstream(passwordFile) << kPassword << "\nthe second line is not the password\n";
  }

  Outcome on(const fs::path& folder, const std::vector<std::string>& arguments) {
    device = folder;
    return vexlo(arguments);
  }
  Outcome restore(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments{"restore", backupFolder.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return on(scratch / "restored", arguments);
  }
};

TEST_P(RestoreCommandTest, TheRestoredDeviceWorksAsThePhonesOwnFiles) {
  const bool encrypted = GetParam();
  backUpTheDemo(encrypted ? std::optional<std::string>(kPassword) : std::nullopt);
  ASSERT_FALSE(HasFatalFailure());
  const fs::path restored = scratch / "restored";

  Outcome run =
      restore(encrypted ? std::vector<std::string>{"--password-file", passwordFile.string()}
                        : std::vector<std::string>{});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(lines(run.out).size(), 1u) << run.out;
  EXPECT_TRUE(run.out.starts_with("Restored ")) << run.out;
  EXPECT_NE(
      run.out.find("from the backup of \"Ann's phone\" (system 13.0) into " + restored.string()),
      std::string::npos)
      << run.out;

  // The conversations, and a report of each text format, as on the phone's own files.
  Outcome mine = on(phone, {"conversations", "--json"});
  Outcome theirs = on(restored, {"conversations", "--json"});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  EXPECT_EQ(theirs.out, mine.out);
  for (const char* format : {"csv", "text"}) {
    SCOPED_TRACE(format);
    mine = on(phone, {"export", demo::firstConversationName(), "--format", format});
    theirs = on(restored, {"export", demo::firstConversationName(), "--format", format});
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    ASSERT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(slurp(lines(theirs.out).at(0)), slurp(lines(mine.out).at(0)));
  }

  // Messages runs as the backup's system and shows the conversation as the phone does.
  std::ofstream(scratch / "actions.txt")
      << "open " << demo::firstConversationName() << "\nscreen --json\n";
  const std::string script = (scratch / "actions.txt").string();
  mine = on(phone, {"app", "messages", "--system-version", "13.0", "--script", script});
  theirs = on(restored, {"app", "messages", "--script", script});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  ASSERT_EQ(mine.status, 0) << mine.err;
  auto screen = nlohmann::json::parse(theirs.out);
  EXPECT_EQ(screen["system"], "13.0");
  EXPECT_FALSE(screen["items"].empty());
  EXPECT_EQ(screen, nlohmann::json::parse(mine.out));
}

INSTANTIATE_TEST_SUITE_P(Forms, RestoreCommandTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Encrypted" : "Plain"; });

class RestoreCommandRefusal : public RestoreCommandTest {};

TEST_F(RestoreCommandRefusal, EachRefusalIsOneLineAndLeavesNoFolder) {
  backUpTheDemo(kPassword);
  ASSERT_FALSE(HasFatalFailure());
  std::ofstream(scratch / "wrong.txt") << "open sesame!\n";
  std::ofstream(scratch / "empty.txt") << "\n";
  struct Case {
    std::vector<std::string> extra;
    std::string line;
  } cases[] = {
      {{"--password-file", (scratch / "wrong.txt").string()}, "wrong password for this backup"},
      // Standard input is not a terminal here, so there is no one to ask.
      {{}, "the backup is encrypted: give its password with --password-file FILE"},
      {{"--password-file", (scratch / "absent.txt").string()},
       "cannot read the password file '" + (scratch / "absent.txt").string() + "'"},
      {{"--password-file", (scratch / "empty.txt").string()},
       "the password file '" + (scratch / "empty.txt").string() +
           "' holds no password on its first line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Outcome run = restore(c.extra);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vexlo: " + c.line + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(scratch / "restored"));
  }
  // Nothing beside the destination either: no temporary folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"backup", "original"}));
}

}  // namespace

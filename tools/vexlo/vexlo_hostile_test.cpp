// The vexlo command against a device folder that is hostile in a second round of ways: modules
// that are not this installation's, property lists nested beyond reason, a message database locked
// by another process, and report names that are not UTF-8. Every case ends with a clear line or
// works, never with a crash or with code of the device running on the host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/foundation/PropertyListTestSupport.h"
#include "platform/notify/NotifyTestSupport.h"
#include "platform/sqlite/Database.h"
#include "tools/vexlo/MessagesScriptTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

class HostileDeviceTest : public MessagesScriptTest {
 protected:
  fs::path hostPath(const std::string& devicePath) const {
    return device / fs::path(devicePath).relative_path();
  }
  std::string deviceLog() const { return slurp(device / "tmp/Vexlo.log"); }
  Outcome runApp(const std::string& name, const std::string& script,
                 std::vector<std::string> extra = {}) {
    const fs::path file = scratch / "script";
    std::ofstream(file) << script;
    std::vector<std::string> arguments = {"app", name, "--script", file.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return vexlo(arguments);
  }
};

// Replaces a file with the foreign module, padded to the file's size and dated after it: a copy
// that a check by size and date would take for the installed one.
void forge(const fs::path& installed) {
  const std::string original = slurp(installed);
  std::string forged = slurp(FOREIGN_MODULE);
  ASSERT_LT(forged.size(), original.size());
  forged.resize(original.size(), '\0');
  std::ofstream(installed, std::ios::binary | std::ios::trunc) << forged;
  const struct timeval later[2] = {{time(nullptr) + 3600, 0}, {time(nullptr) + 3600, 0}};
  ASSERT_EQ(utimes(installed.c_str(), later), 0);
}

// A device folder is data. A module in it that this installation did not put there, and a copy of
// the tweak or the settings bundle whose bytes were changed, never run: the first is logged and
// skipped, the second replaced by the installation's own before anything loads. Only
// --trust-device-modules runs the device's own modules.
TEST_F(HostileDeviceTest, ModulesOfTheDeviceNeverRunUnlessTrusted) {
  writeFixtureDevice("13.0", true);
  const fs::path mark = scratch / "foreign-module-ran";
  setenv("VEXLO_FOREIGN_MODULE_MARK", mark.c_str(), 1);
  const fs::path modules = hostPath("/Library/MobileSubstrate/DynamicLibraries");
  fs::create_directories(modules);
  fs::copy_file(FOREIGN_MODULE, modules / "Foreign.dylib");
  std::ofstream(modules / "Foreign.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>Filter</key><dict><key>Bundles</key><array>"
         "<string>com.apple.MobileSMS</string></array></dict></dict></plist>\n";

  Outcome first = runApp("messages", "hooks\n");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_FALSE(fs::exists(mark)) << "a foreign module ran";
  EXPECT_NE(first.out.find("CKTranscriptCollectionViewController"), std::string::npos)
      << "the tweak did not load";
  EXPECT_NE(deviceLog().find("MS:Notice: skipped Foreign: not a module of this installation"),
            std::string::npos)
      << deviceLog();

  // The installed tweak and settings bundle, forged so that size and date match.
  const fs::path tweak = modules / "Vexlo.dylib";
  const fs::path bundle =
      hostPath("/System/Library/PreferenceBundles/VexloSettings.bundle/VexloSettings");
  for (const fs::path& installed : {tweak, bundle}) {
    SCOPED_TRACE(installed.filename().string());
    forge(installed);
    if (HasFatalFailure()) return;
    const std::string forged = slurp(installed);
    Outcome run = installed == tweak ? runApp("messages", "hooks\n")
                                     : runApp("preferences", "open Vexlo\nscreen\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(mark)) << "a forged module ran";
    EXPECT_NE(slurp(installed), forged) << "the forged copy was not replaced";
    EXPECT_NE(
        run.out.find(installed == tweak ? "CKTranscriptCollectionViewController" : "Share Vexlo"),
        std::string::npos)
        << run.out;
  }

  // The user's explicit trust runs the device's modules.
  Outcome trusted = runApp("messages", "hooks\n", {"--trust-device-modules"});
  ASSERT_EQ(trusted.status, 0) << trusted.err;
  EXPECT_TRUE(fs::exists(mark));
  unsetenv("VEXLO_FOREIGN_MODULE_MARK");
}

// A property list nested 200,000 levels deep reads as a damaged file, in every place the tool
// reads one: the settings (shown as defaults, never overwritten), the system version and the
// locale. Nothing crashes.
TEST_F(HostileDeviceTest, DeeplyNestedPropertyListsReadAsDamaged) {
  writeFixtureDevice("13.0", true);
  ASSERT_EQ(vexlo({"settings", "set", "order", "newest"}).status, 0);  // the file exists from here
  const fs::path settings = hostPath("/var/mobile/Library/Preferences/com.kelbrin.vexlo.plist");
  ASSERT_TRUE(fs::exists(settings));
  const std::string nested[] = {ns_test::nestedBinaryPropertyList(200000),
                                ns_test::nestedXmlPropertyList(200000)};
  for (const std::string& bytes : nested) {
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << bytes;
    for (const char* system : {"System/Library/CoreServices/SystemVersion.plist",
                               "var/mobile/Library/Preferences/.GlobalPreferences.plist"}) {
      fs::create_directories((device / system).parent_path());
      std::ofstream(device / system, std::ios::binary | std::ios::trunc) << bytes;
    }
    Outcome shown = vexlo({"settings", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(nlohmann::json::parse(shown.out)["enabled"], false) << shown.out;
    Outcome set = vexlo({"settings", "set", "format", "pdf"});
    EXPECT_EQ(set.status, 1) << set.err;
    EXPECT_NE(set.err.find("cannot be read; nothing was written"), std::string::npos) << set.err;
    EXPECT_EQ(slurp(settings), bytes);
    Outcome listed = vexlo({"conversations"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find(ck::fixture::kOneToOneName), std::string::npos) << listed.out;
  }
  // Once the user removes the damaged file, the setting is written.
  fs::remove(settings);
  EXPECT_EQ(vexlo({"settings", "set", "format", "pdf"}).status, 0);
  EXPECT_EQ(nlohmann::json::parse(vexlo({"settings", "--json"}).out)["format"], "pdf");
}

// Takes the message database out of WAL mode and holds an exclusive lock on it, as a writer in
// another process may: readers get "database is locked" once their busy timeout runs out.
std::unique_ptr<sqlite::Database> lockDatabase(const fs::path& path) {
  auto locker = sqlite::Database::open(path.string(), sqlite::Database::Mode::ReadWriteCreate);
  if (!locker || !locker->exec("PRAGMA journal_mode=DELETE") || !locker->exec("BEGIN EXCLUSIVE"))
    return nullptr;
  return locker;
}

// Messages says the database is locked, with the host's own load error, whether the lock was
// there when it started or came afterwards; it never names the conversation missing or shows it
// empty as if that were all.
TEST_F(HostileDeviceTest, ALockedMessageDatabaseIsNamedLockedInMessages) {
  writeFixtureDevice("13.0", true);
  const fs::path database = hostPath("/var/mobile/Library/SMS/sms.db");
  const std::string name = ck::fixture::kOneToOneName;
  {
    auto locker = lockDatabase(database);
    ASSERT_TRUE(locker);
    Outcome atStart = runApp("messages", "open " + name + "\n");
    EXPECT_EQ(atStart.status, 1);
    EXPECT_NE(atStart.err.find("cannot be read: database is locked"), std::string::npos)
        << atStart.err;
    EXPECT_EQ(atStart.err.find("no conversation"), std::string::npos) << atStart.err;
    EXPECT_EQ(lines(atStart.err).size(), 1u) << atStart.err;
  }

  // Locked after the list was read: Messages reads its actions from a pipe, so the lock comes
  // between the list and the opening.
  const fs::path actions = scratch / "actions";
  ASSERT_EQ(mkfifo(actions.c_str(), 0600), 0);
  auto messages = notify::testing::Peer::start(
      {"/bin/sh", "-c",
       "exec " + shellQuoted(VEXLO_COMMAND) + " app messages --device " +
           shellQuoted(device.string()) + " < " + shellQuoted(actions.string()) + " 2>&1"});
  ASSERT_TRUE(messages);
  FILE* input = std::fopen(actions.c_str(), "w");
  ASSERT_TRUE(input);
  std::fputs("screen\n", input);
  std::fflush(input);
  bool listed = false;
  while (auto line = messages->readLine(30)) {
    if (line->find(name) != std::string::npos) {
      listed = true;
      break;
    }
  }
  ASSERT_TRUE(listed);
  auto locker = lockDatabase(database);
  ASSERT_TRUE(locker);
  std::fputs(("open " + name + "\n").c_str(), input);
  std::fclose(input);
  std::string rest;
  while (auto line = messages->readLine(30)) rest += *line + "\n";
  EXPECT_EQ(messages->waitForExit(30), 1);
  EXPECT_NE(rest.find("the messages of \"" + name + "\" cannot be shown: the message database '"),
            std::string::npos)
      << rest;
  EXPECT_NE(rest.find("cannot be read: database is locked"), std::string::npos) << rest;
  EXPECT_NE(
      deviceLog().find("Unable to load the messages of " + name + ". Error: 'database is locked'"),
      std::string::npos)
      << deviceLog();
}

// A report name that is not UTF-8 is stored as the listing shows it (each invalid byte as
// U+FFFD), so the printed path exists and the listed name deletes it.
TEST_F(HostileDeviceTest, AReportNameWithInvalidUtf8IsStoredAsPrinted) {
  writeFixtureDevice("13.0", true);
  Outcome exported = vexlo(
      {"export", ck::fixture::kOneToOneName, "--format", "text", "--name", "Trip \xFF\xC3 end"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string printed = lines(exported.out).at(0);
  EXPECT_TRUE(fs::is_regular_file(printed)) << printed;
  EXPECT_EQ(fs::path(printed).filename(), "Trip \uFFFD\uFFFD end.txt");

  Outcome listed = vexlo({"reports", "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(nlohmann::json::parse(listed.out)["Messages"][0]["path"], printed) << listed.out;
  Outcome deleted = vexlo({"reports", "delete", "Trip \uFFFD\uFFFD end.txt"});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_FALSE(fs::exists(printed));
}

}  // namespace

// The phone's processes started by `vexlo app`, with the tweak module really loaded into them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/notify/NotifyTestSupport.h"
#include "tools/vexlo/VexloCommandTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

class VexloAppTest : public CommandTest {
 protected:
  void SetUp() override {
    // The demo device without its exports: a message database, an address book, the system files.
    ASSERT_EQ(vexlo({"springboard"}).status, 1);  // no device yet: one clear failure
    Outcome demo = demoDevice();
    ASSERT_EQ(demo.status, 0) << demo.err;
  }

  // Runs the app with the actions of the script on its standard input.
  Outcome app(const std::vector<std::string>& arguments, const std::string& script) {
    const fs::path file = scratch / "script";
    std::ofstream(file) << script;
    std::vector<std::string> all{"app"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.end(), {"--script", file.string()});
    return vexlo(all);
  }

  // The classes that got a method replaced or added, from the `hooks` listing.
  static std::set<std::string> hookedClasses(const std::string& listing) {
    std::set<std::string> classes;
    for (const std::string& line : lines(listing)) classes.insert(line.substr(0, line.find(' ')));
    return classes;
  }
};

TEST_F(VexloAppTest, HookTablesFollowTheProcessAndTheSystemVersion) {
  const std::set<std::string> common{"CKTranscriptCollectionViewController", "CKBalloonView",
                                     "_UINavigationInteractiveTransition"};
  const std::set<std::string> legacy{"CKTranscriptController"};
  const std::set<std::string> chat{"CKChatInputController", "CKChatController",
                                   "CKNavbarCanvasViewController"};
  const std::set<std::string> phone{"PhoneViewController", "MPRecentsTableViewController"};
  auto unite = [](std::initializer_list<std::set<std::string>> sets) {
    std::set<std::string> all;
    for (const auto& s : sets) all.insert(s.begin(), s.end());
    return all;
  };
  struct Case {
    std::vector<std::string> arguments;
    std::set<std::string> classes;
  } cases[] = {
      {{"messages", "--system-version", "13.0"}, unite({common, chat})},
      {{"messages", "--system-version", "9.0"}, unite({common, legacy})},
      {{"messages", "--system-version", "17.2"}, unite({common, chat})},
      {{"phone"}, phone},
      {{"springboard"}, {}},
      {{"facetime"}, {}},
      {{"preferences"}, {}},
  };
  for (const Case& c : cases) {
    Outcome run = app(c.arguments, "hooks\n");
    ASSERT_EQ(run.status, 0) << c.arguments[0] << ": " << run.err;
    EXPECT_EQ(hookedClasses(run.out), c.classes) << c.arguments[0] << "\n" << run.out;
  }

  Outcome messages = app({"messages", "--system-version", "13.0"}, "hooks\n");
  for (const char* line :
       {"CKNavbarCanvasViewController updateNaviagtionBarButtonItems added",
        "CKNavbarCanvasViewController cancelButtonPreseed: added",
        "CKNavbarCanvasViewController viewWillAppear: added",
        "CKChatController _backbuttonPressed replaced", "CKBalloonView showMenu replaced"}) {
    EXPECT_NE(messages.out.find(std::string(line) + "\n"), std::string::npos) << line;
  }
  Outcome recents = app({"phone"}, "hooks\n");
  EXPECT_NE(recents.out.find("PhoneViewController vexlo__handleViewDidLoad added\n"),
            std::string::npos);
  EXPECT_EQ(lines(recents.out).size(), 5u) << recents.out;
}

TEST_F(VexloAppTest, TheTweakLogsToTheDeviceAndRegistersItsObservers) {
  const fs::path log = device / "tmp/Vexlo.log";
  fs::remove(log);
  Outcome springboard = app({"springboard"}, "log\n");
  ASSERT_EQ(springboard.status, 0) << springboard.err;
  EXPECT_TRUE(fs::exists(device / "var/mobile/Library/Preferences/com.kelbrin.vexlo.plist"));
  EXPECT_NE(springboard.out.find("Settings file exists"), std::string::npos) << springboard.out;
  EXPECT_TRUE(springboard.err.empty()) << springboard.err;

  // FaceTime observes all five names: each post reaches the tweak's callback there.
  const char* names[] = {"com.kelbrin.VexloEnabled", "com.kelbrin.VexloMessagesEnabled",
                         "com.kelbrin.VexloMessagesFileFormatChanged",
                         "com.kelbrin.VexloMessagesDateSortChanged",
                         "com.kelbrin.VexloReportFileDeletedNotification"};
  std::string script;
  for (const char* name : names) script += std::string("notify ") + name + "\n";
  Outcome facetime = app({"facetime"}, script + "log\n");
  ASSERT_EQ(facetime.status, 0) << facetime.err;
  for (const char* name : names) {
    EXPECT_NE(facetime.out.find(std::string("'") + name + "'"), std::string::npos) << name;
  }
  // SpringBoard observes only the two switches.
  Outcome board = app({"springboard"}, script + "log\n");
  EXPECT_NE(board.out.find("'com.kelbrin.VexloEnabled'"), std::string::npos);
  EXPECT_EQ(board.out.find("'com.kelbrin.VexloMessagesFileFormatChanged'"), std::string::npos);
}

TEST_F(VexloAppTest, ASettingsChangeFromAnotherProcessReachesARunningApp) {
  // Messages reads its actions from a pipe, so the test decides when each comes: the log is
  // asked for once the change has been posted and the app has settled.
  const fs::path actions = scratch / "actions";
  ASSERT_EQ(mkfifo(actions.c_str(), 0600), 0);
  auto messages = notify::testing::Peer::start(
      {"/bin/sh", "-c",
       "VEXLO_VIRTUAL_CLOCK=1 exec " + shellQuoted(VEXLO_COMMAND) + " app messages --device " +
           shellQuoted(device.string()) + " < " + shellQuoted(actions.string())});
  ASSERT_TRUE(messages);
  FILE* input = std::fopen(actions.c_str(), "w");
  ASSERT_TRUE(input);
  std::fputs("hooks\n", input);
  std::fflush(input);
  ASSERT_TRUE(messages->readLine(30));  // the first hook: the tweak is loaded and listening
  Outcome set = vexlo({"settings", "set", "format", "pdf"});
  ASSERT_EQ(set.status, 0) << set.err;
  std::fputs("wait\nlog\n", input);
  std::fclose(input);
  std::string rest;
  while (auto line = messages->readLine()) rest += *line + "\n";
  EXPECT_NE(rest.find("changed setting is 'com.kelbrin.VexloMessagesFileFormatChanged'"),
            std::string::npos)
      << rest;
  EXPECT_EQ(messages->waitForExit(), 0);
}

TEST_F(VexloAppTest, RecentsEditsAsWithoutTheTweakWhetherTheIntegrationIsOnOrOff) {
  for (const char* value : {"off", "on"}) {
    ASSERT_EQ(vexlo({"settings", "set", "phone", value}).status, 0);
    Outcome run = app({"phone"},
                      "screen --json\ntap Edit\nswipe-delete Pizza Place\nscreen --json\n"
                      "tap Done\nscreen --json\ntap Edit\ntap Clear\nscreen --json\nhooks\n");
    ASSERT_EQ(run.status, 0) << value << ": " << run.err;
    // The host's own path with the tweak loaded: its Phone hooks are in place around it.
    for (const char* selector : {"viewDidLoad", "setNavigationItemsForEditing:animated:",
                                 "viewDidDisappear:", "viewWillAppear:"}) {
      EXPECT_NE(run.out.find(std::string("MPRecentsTableViewController ") + selector + " replaced"),
                std::string::npos)
          << value << ": " << selector << "\n"
          << run.out;
    }
    std::istringstream out(run.out);
    nlohmann::json before, editing, after, cleared;
    out >> before >> editing >> after >> cleared;
    // The demo's call history, newest first and named through the address book.
    auto names = [](const nlohmann::json& screen) {
      std::vector<std::string> out;
      for (const auto& row : screen["sections"][0]["rows"]) out.push_back(row["text"]);
      return out;
    };
    EXPECT_EQ(names(before), (std::vector<std::string>{"Pizza Place", "Ann Example", "Bob Sample",
                                                       "(555) 000-1111", "Ann Example"}))
        << value;
    EXPECT_EQ(names(after), (std::vector<std::string>{"Ann Example", "Bob Sample", "(555) 000-1111",
                                                      "Ann Example"}))
        << value;
    EXPECT_TRUE(cleared.value("sections", nlohmann::json::array()).empty() ||
                cleared["sections"][0]["rows"].empty())
        << cleared.dump();
    EXPECT_EQ(cleared["navigation"]["right"], nlohmann::json::array({"Edit"})) << value;
    EXPECT_EQ(before["navigation"]["right"], nlohmann::json::array({"Edit"})) << value;
    EXPECT_EQ(editing["navigation"]["right"], nlohmann::json::array({"Done"})) << value;
    EXPECT_EQ(editing["navigation"]["left"], nlohmann::json::array({"Clear"})) << value;
    EXPECT_EQ(after["navigation"]["right"], nlohmann::json::array({"Edit"})) << value;
    EXPECT_EQ(after["navigation"].value("left", nlohmann::json::array()),
              before["navigation"].value("left", nlohmann::json::array()))
        << value;
  }
}

TEST_F(VexloAppTest, ScriptsThatCannotRunEndWithOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string script;
    int status;
    std::string says;
  } cases[] = {
      {{"calculator"}, "", 2, "no application 'calculator'"},
      {{"messages", "--system-version", "6.1"}, "", 2, "7.0 to 17.x"},
      {{"messages"}, "hooks\nfly away\nhooks\n", 1, "unknown action 'fly'"},
      {{"messages"}, "wait soon\n", 1, "wait takes a number of seconds"},
      // Numbers too large for any counter.
      {{"messages"}, "tap #99999999999999999999\n", 1, "out of range"},
      {{"messages"}, "tap Edit@99999999999999999999\n", 1, "not an ordinal"},
      {{"messages"}, "tick 99999999999999999999\n", 1, "no chat item"},
      // A line of a megabyte is refused, not echoed.
      {{"messages"}, "hooks\nhooks" + std::string(1 << 20, 'x') + "\n", 1, "line 2 is longer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.substr(0, 40));
    Outcome run = app(c.arguments, c.script);
    EXPECT_EQ(run.status, c.status) << c.arguments[0];
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err.substr(0, 200);
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err.substr(0, 200);
    EXPECT_LT(run.err.size(), 200u);
  }
  // A script must be a readable regular file: a folder, a device or a missing file is refused
  // before anything runs.
  for (const std::string& script :
       {scratch.string(), std::string("/dev/zero"), (scratch / "missing").string()}) {
    SCOPED_TRACE(script);
    Outcome run = vexlo({"app", "messages", "--script", script});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(script), std::string::npos) << run.err;
  }
  // Standard input that never ends a line is refused after a bounded read.
  const std::string endless = commandLine({"app", "messages"}, "endless") + " < /dev/zero";
  Outcome zero = collect(std::system(endless.c_str()), "endless");
  EXPECT_EQ(zero.status, 1);
  EXPECT_NE(zero.err.find("line 1 is longer than 8192 bytes"), std::string::npos) << zero.err;
  // Comments and blank lines are skipped; --device also comes before the command.
  std::ofstream(scratch / "script") << "# nothing to do\n\n   \nwait\n";
  const std::string command = std::string(VEXLO_COMMAND) + " --device " +
                              shellQuoted(device.string()) + " app facetime --script " +
                              shellQuoted((scratch / "script").string());
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

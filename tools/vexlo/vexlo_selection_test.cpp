// The tweak's selection mode and Continue in real `vexlo app messages` processes, over the shared
// message fixture: select-all minus unticked messages, picked messages, loading earlier messages,
// the switch, and a message database that cannot be read; on system 13 and on 9.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/chatkit/MessagesFixture.h"
#include "platform/device/Process.h"
#include "platform/notify/NotifyTestSupport.h"
#include "tools/vexlo/MessagesScriptTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;
namespace fixture = ck::fixture;

class VexloSelectionTest : public MessagesScriptTest {
 protected:
  // The device with the fixture's databases and provisioned settings (Text reports).
  void writeDevice(const std::string& systemVersion, bool withMessages = true) {
    writeFixtureDevice(systemVersion, withMessages);
    if (HasFatalFailure()) return;
    Outcome provisioned = vexlo({"springboard"});
    ASSERT_EQ(provisioned.status, 0) << provisioned.err;
  }

  static std::vector<std::string> buttons(const nlohmann::json& screen) {
    std::vector<std::string> out;
    for (const auto& button : screen["buttons"]) out.push_back(button["label"]);
    return out;
  }
  static bool has(const std::vector<std::string>& labels, const std::string& label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  }
  static std::string footer(const nlohmann::json& screen) {
    return screen["sections"][0].value("footer", "");
  }
  // The numbers of the "Trip message N" texts a report holds, in the report's order.
  static std::vector<int> tripNumbers(const std::string& report) {
    std::vector<int> numbers;
    const std::string marker = "Trip message ";
    for (size_t at = report.find(marker); at != std::string::npos;
         at = report.find(marker, at + 1)) {
      const char* digits = report.c_str() + at + marker.size();
      if (std::isdigit(static_cast<unsigned char>(*digits))) numbers.push_back(std::atoi(digits));
    }
    return numbers;
  }
  // The one Text report the Messages app wrote.
  std::string onlyTextReport() {
    std::vector<fs::path> found;
    for (const auto& entry :
         fs::recursive_directory_iterator(device / "var/mobile/Containers/Data/Application")) {
      if (entry.path().extension() == ".txt") found.push_back(entry.path());
    }
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::string() : slurp(found.front());
  }
  // The record count of the whole group conversation, as the report screen states it.
  std::string wholeConversationFooter(const std::string& version) {
    Outcome run = app(version, std::string("report ") + fixture::kGroupName + "\nscreen --json\n");
    EXPECT_EQ(run.status, 0) << run.err;
    auto shown = screens(run.out);
    return shown.empty() ? std::string() : footer(shown.back());
  }

  // A Messages process that reads its actions from a pipe as they come, so a test can change
  // the device between two of them.
  std::unique_ptr<notify::testing::Peer> live;
  FILE* liveInput = nullptr;
  std::string liveOut;  // what it printed so far
  void startLive(const std::string& version) {
    const std::filesystem::path actions = scratch / "live-actions";
    ASSERT_EQ(mkfifo(actions.c_str(), 0600), 0);
    live = notify::testing::Peer::start(
        {"/bin/sh", "-c",
         "VEXLO_VIRTUAL_CLOCK=1 exec " + shellQuoted(VEXLO_COMMAND) +
             " app messages --system-version " + shellQuoted(version) + " --device " +
             shellQuoted(device.string()) + " < " + shellQuoted(actions.string()) + " 2> " +
             shellQuoted((scratch / "live.err").string())});
    ASSERT_TRUE(live);
    liveInput = std::fopen(actions.c_str(), "w");
    ASSERT_NE(liveInput, nullptr);
  }
  // Sends the actions and reads until the process printed `count` JSON screens in all.
  void sendLive(const std::string& actions, size_t count) {
    std::fputs(actions.c_str(), liveInput);
    std::fflush(liveInput);
    while (screens(liveOut).size() < count) {
      auto line = live->readLine(60);
      if (!line) {
        ADD_FAILURE() << "the app printed " << screens(liveOut).size() << " screens, not " << count
                      << ":\n"
                      << liveOut << slurp(scratch / "live.err");
        return;
      }
      liveOut += *line + "\n";
    }
  }
  Outcome endLive() {
    std::fclose(liveInput);
    liveInput = nullptr;
    while (auto line = live->readLine(60)) liveOut += *line + "\n";
    Outcome run;
    run.status = live->waitForExit(60).value_or(-1);
    run.out = liveOut;
    run.err = slurp(scratch / "live.err");
    live.reset();
    return run;
  }

  void expectLoadErrorKeepsSelection(const std::string& version);
};

// "You have selected N records." -> N.
int recordCount(const std::string& footer) {
  const std::string marker = "selected ";
  const size_t at = footer.find(marker);
  if (at == std::string::npos || footer.find(" records", at) == std::string::npos) return -1;
  const char* digits = footer.c_str() + at + marker.size();
  return std::isdigit(static_cast<unsigned char>(*digits)) ? std::atoi(digits) : -1;
}

TEST_F(VexloSelectionTest, SelectAllMinusTwoOn13ExportsTheRestAndKeepsTheTicksAcrossLoads) {
  writeDevice("13.0");
  const int whole = recordCount(wholeConversationFooter("13.0"));
  ASSERT_GT(whole, 200);
  Outcome run = app("13.0", std::string("open ") + fixture::kGroupName +
                                "\nscreen --json\ntap action\ntap Select All\ntick 3\ntick 7\n"
                                "screen --json\nload-earlier\nscreen --json\ntap generate\n"
                                "screen --json\ntap Generate\ntap Continue\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_TRUE(has(buttons(shown[0]), "action"));
  // Every item but the two and the attachments that are no pictures is ticked.
  std::vector<int64_t> expected;
  for (int64_t i = 0; i < 50; ++i) {
    if (i != 3 && i != 7 && shown[1]["items"][i]["editable"]) expected.push_back(i);
  }
  EXPECT_EQ(ticked(shown[1]), expected);
  EXPECT_TRUE(has(buttons(shown[1]), "generate"));
  EXPECT_TRUE(has(buttons(shown[1]), "uncheck"));
  EXPECT_FALSE(has(buttons(shown[1]), "action"));
  // 50 earlier messages: the same two messages stay unticked, now at 53 and 57.
  const auto& loaded = shown[2]["items"];
  ASSERT_EQ(loaded.size(), 100u);
  for (const auto& item : loaded) {
    const int64_t index = item["index"];
    const bool shouldBeTicked = index != 53 && index != 57 && item["editable"].get<bool>();
    EXPECT_EQ(item["ticked"].get<bool>(), shouldBeTicked) << index;
  }
  EXPECT_EQ(loaded[53]["guid"], written.groupGuids[213]);
  EXPECT_EQ(footer(shown[3]), "You have selected " + std::to_string(whole - 2) + " records.");
  EXPECT_EQ(shown[3]["navigation"]["title"], "Generate Report");

  const std::vector<int> numbers = tripNumbers(onlyTextReport());
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 214), 0);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 218), 0);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 213), 1);
}

TEST_F(VexloSelectionTest, PickedMessagesOn13ExportExactlyThoseInDateOrder) {
  writeDevice("13.0");
  // Item 39 is a picture (tickable), item 9 a video (not).
  Outcome run = app("13.0", std::string("open ") + fixture::kGroupName +
                                "\ntap action\ntap Select\ntick 39\ntick 5\ntick 9\ntick 2\n"
                                "screen --json\ntap generate\nscreen --json\nback\n"
                                "screen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(ticked(shown[0]), (std::vector<int64_t>{2, 5, 39}));
  EXPECT_EQ(footer(shown[1]), "You have selected 3 records.");
  // The hand-off left selection mode.
  EXPECT_TRUE(ticked(shown[2]).empty());
  EXPECT_TRUE(has(buttons(shown[2]), "action"));

  Outcome oldestFirst = vexlo({"settings", "set", "order", "oldest"});
  ASSERT_EQ(oldestFirst.status, 0) << oldestFirst.err;
  run = app("13.0", std::string("open ") + fixture::kGroupName +
                        "\ntap action\ntap Select\ntick 39\ntick 5\ntick 2\ntap generate\n"
                        "tap Generate\ntap Continue\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(tripNumbers(onlyTextReport()), (std::vector<int>{213, 216}));
}

TEST_F(VexloSelectionTest, TheKeyboardTurnsTheButtonOffAndANewMessageHasNone) {
  writeDevice("13.0");
  Outcome run = app("13.0", std::string("open ") + fixture::kGroupName +
                                "\nkeyboard show\nscreen --json\nkeyboard hide\nscreen --json\n"
                                "back\ncompose\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 3u);
  auto extensionButton = [](const nlohmann::json& screen) {
    for (const auto& button : screen["buttons"]) {
      if (button["label"] == "action") return button;
    }
    return nlohmann::json();
  };
  EXPECT_EQ(extensionButton(shown[0])["enabled"], false);
  EXPECT_EQ(extensionButton(shown[0])["tag"], 4323);
  EXPECT_EQ(extensionButton(shown[1])["enabled"], true);
  EXPECT_FALSE(has(buttons(shown[2]), "action"));
}

TEST_F(VexloSelectionTest, SwitchedOffTheButtonGoesAndTheHostsEditModeStays) {
  writeDevice("13.0");
  startLive("13.0");
  sendLive(std::string("open ") + fixture::kGroupName + "\nscreen --json\n", 1);
  Outcome off = vexlo({"settings", "set", "messages", "off"});
  ASSERT_EQ(off.status, 0) << off.err;
  sendLive("wait\ntap Edit\ntick 3\nscreen --json\ntap Cancel\nscreen --json\n", 3);
  Outcome run = endLive();
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(has(buttons(shown[0]), "action"));
  EXPECT_FALSE(has(buttons(shown[1]), "action"));
  EXPECT_EQ(ticked(shown[1]), (std::vector<int64_t>{3}));
  EXPECT_TRUE(ticked(shown[2]).empty());
  EXPECT_FALSE(has(buttons(shown[2]), "action"));
}

// A database that goes away while the transcript is open: the alert, then selection mode as it
// was, so Continue can be tried again.
void VexloSelectionTest::expectLoadErrorKeepsSelection(const std::string& version) {
  writeDevice(version);
  startLive(version);
  sendLive(std::string("open ") + fixture::kGroupName +
               "\ntap action\ntap Select All\ntick 3\nscreen --json\n",
           1);
  fs::remove(device / "var/mobile/Library/SMS/sms.db");
  sendLive("tap generate\nscreen --json\nwait 1.5\nscreen --json\ntap Close\nscreen --json\n", 4);
  Outcome run = endLive();
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 4u);
  // On 14 and later the alert waits a second after the progress display has gone.
  EXPECT_FALSE(shown[1].contains("hud"));
  EXPECT_EQ(shown[1].contains("alert"), version == "13.0");
  EXPECT_EQ(shown[2]["alert"]["title"], "Error");
  EXPECT_EQ(shown[2]["alert"]["message"], "Unable to load messages.");
  EXPECT_EQ(shown[2]["alert"]["actions"], nlohmann::json::array({"Close"}));
  // Still selecting, with the same ticks, and Continue can run again.
  EXPECT_EQ(ticked(shown[3]), ticked(shown[0]));
  EXPECT_TRUE(has(buttons(shown[3]), "generate"));
  EXPECT_FALSE(shown[3].contains("alert"));
}

TEST_F(VexloSelectionTest, AMissingDatabaseGivesTheAlertAndKeepsSelectionModeOn13) {
  expectLoadErrorKeepsSelection("13.0");
}

TEST_F(VexloSelectionTest, AMissingDatabaseGivesTheAlertASecondLaterOn14) {
  expectLoadErrorKeepsSelection("14.4");
}

TEST_F(VexloSelectionTest, TheOlderControllerOn9SelectsAllMinusTwo) {
  writeDevice("9.3");
  const int whole = recordCount(wholeConversationFooter("9.3"));
  ASSERT_GT(whole, 200);
  Outcome run = app("9.3", std::string("open ") + fixture::kGroupName +
                               "\ntap Action\ntap Select All\ntick 3\ntick 7\nscreen --json\n"
                               "tap Continue\nscreen --json\nback\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]["toolbar"].back(), "Continue");
  EXPECT_EQ(shown[0]["navigation"]["left"], nlohmann::json::array({"Select All"}));
  EXPECT_EQ(footer(shown[1]), "You have selected " + std::to_string(whole - 2) + " records.");
  // The hand-off left selection mode: back on the transcript nothing is ticked any more.
  EXPECT_TRUE(ticked(shown[2]).empty());
  EXPECT_EQ(shown[2]["navigation"]["left"], nlohmann::json::array({"Back", "Action"}));
}

TEST_F(VexloSelectionTest, OnTheOlderControllerTheLeftItemPicksTheModeItNames) {
  writeDevice("9.3");
  const int whole = recordCount(wholeConversationFooter("9.3"));
  // "Select", then "Select All" on the left: the whole conversation minus what is unticked.
  Outcome run = app("9.3", std::string("open ") + fixture::kGroupName +
                               "\ntap Action\ntap Select\ntick 2\ntap Select All\nscreen --json\n"
                               "tick 3\ntap Continue\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]["navigation"]["left"], nlohmann::json::array({"Deselect All"}));
  EXPECT_EQ(footer(shown[1]), "You have selected " + std::to_string(whole - 1) + " records.");

  // "Select All", then "Deselect All": only what is ticked afterwards.
  run = app("9.3", std::string("open ") + fixture::kGroupName +
                       "\ntap Action\ntap Select All\ntap Deselect All\nscreen --json\ntick 1\n"
                       "tap Continue\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  shown = screens(run.out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(ticked(shown[0]).empty());
  EXPECT_EQ(footer(shown[1]), "You have selected 1 records.");
}

TEST_F(VexloSelectionTest, OnSystem7TheOlderSheetAndTheMessageWrappersGivePickedRecords) {
  writeDevice("7.1");
  Outcome oldestFirst = vexlo({"settings", "set", "order", "oldest"});
  ASSERT_EQ(oldestFirst.status, 0) << oldestFirst.err;
  Outcome run = app("7.1", std::string("open ") + fixture::kGroupName +
                               "\ntap Action\nscreen --json\ntap Select\ntick 4\ntick 1\n"
                               "tap Continue\nscreen --json\ntap Generate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]["alert"]["actions"],
            nlohmann::json::array({"Select All", "Select", "Cancel"}));
  EXPECT_EQ(footer(shown[1]), "You have selected 2 records.");
  const std::string report = onlyTextReport();
  EXPECT_EQ(tripNumbers(report), (std::vector<int>{212, 215}));
  // The wrappers answer their sender, so the Name column is filled on 7 as well.
  EXPECT_NE(report.find("Jo Owner: Trip message 212"), std::string::npos) << report;
  EXPECT_NE(report.find("carla@example.com: Trip message 215"), std::string::npos) << report;
}

}  // namespace

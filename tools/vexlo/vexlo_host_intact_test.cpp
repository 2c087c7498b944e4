// The tweak is a guest in Messages: wherever its own selection mode is not on, the host looks and
// works exactly as without it. Each case runs the host's own path twice on the same device, once
// with the tweak filtered out of Messages and once with it loaded and switched on, and compares
// the screens.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/chatkit/MessagesFixture.h"
#include "platform/substrate/Injection.h"
#include "tools/vexlo/AppDriverTestSupport.h"
#include "tools/vexlo/MessagesScriptTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;
namespace fixture = ck::fixture;

const std::string kOpen = std::string("open ") + fixture::kGroupName + "\n";
// The host's own editing: ticks, Cancel, and Edit again.
const std::string kHostEdit =
    "tap Edit\ntick 3\ntick 5\ntick 3\nscreen --json\ntap Cancel\nscreen --json\ntap Edit\n"
    "tick 7\nscreen --json\ntap Cancel\n";

class HostIntactTest : public MessagesScriptTest {
 protected:
  fs::path filter() const {
    return device / fs::path(substrate::kDynamicLibrariesFolder).relative_path() / "Vexlo.plist";
  }
  // With the tweak's filter naming only SpringBoard, Messages runs without it; without a filter
  // file the command puts back the one that names every host app.
  void tweakInMessages(bool loaded) {
    fs::create_directories(filter().parent_path());
    if (loaded) {
      fs::remove(filter());
      return;
    }
    std::ofstream(filter())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Filter</key><dict><key>Bundles</key><array>"
           "<string>com.apple.springboard</string></array></dict></dict></plist>\n";
  }

  // The screens of a script run, which must succeed.
  std::vector<nlohmann::json> run(const std::string& version, const std::string& script) {
    Outcome outcome = app(version, script);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return screens(outcome.out);
  }

  // A setting reaches the app by a notification: shows the screen after each `wait` until one
  // satisfies `done` (or 20 s pass), and answers the last one shown.
  static nlohmann::json screenOnceSettled(AppDriver& app,
                                          const std::function<bool(const nlohmann::json&)>& done) {
    nlohmann::json shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!app.send("wait\nscreen --json\n")) break;
      auto screen = app.nextScreen();
      if (!screen) break;
      shown = *screen;
      if (done(shown)) break;
    }
    return shown;
  }

  // The extension's own control is on the screen: its button in the canvas (10 and later) or
  // its action item on the left (before 10).
  static bool extensionShown(const nlohmann::json& screen) {
    for (const auto& button : screen.value("buttons", nlohmann::json::array())) {
      if (button.value("label", "") == "action") return true;
    }
    const auto navigation = screen.value("navigation", nlohmann::json::object());
    for (const auto& item : navigation.value("left", nlohmann::json::array())) {
      if (item == "Action") return true;
    }
    return false;
  }
};

TEST_F(HostIntactTest, TheHostsOwnEditWithTheTweakOnLooksAndWorksAsWithoutIt) {
  for (const char* version : {"13.0", "9.3"}) {
    SCOPED_TRACE(version);
    fs::remove_all(device);
    writeFixtureDevice(version, true);
    tweakInMessages(false);
    auto alone = run(version, kOpen + kHostEdit);
    tweakInMessages(true);
    auto guest = run(version, kOpen + "screen --json\n" + kHostEdit);
    ASSERT_EQ(alone.size(), 3u);
    ASSERT_EQ(guest.size(), 4u);
    EXPECT_TRUE(extensionShown(guest[0])) << "the tweak is loaded and on";
    EXPECT_EQ(ticked(alone[0]), (std::vector<int64_t>{5}));
    EXPECT_EQ(guest[1], alone[0]) << "editing:\n" << guest[1].dump(1);
    EXPECT_TRUE(ticked(guest[2]).empty());
    EXPECT_TRUE(extensionShown(guest[2])) << "after Cancel the extension's control is back";
    EXPECT_EQ(guest[3], alone[2]) << "editing again:\n" << guest[3].dump(1);
  }
}

TEST_F(HostIntactTest, SwitchingMessagesOffMidSelectionGivesTheHostItsBarBack) {
  struct Case {
    const char* version;
    std::string startSelecting;
  } cases[] = {{"13.0", "tap action\ntap Select All\n"}, {"9.3", "tap Action\ntap Select All\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    fs::remove_all(device);
    writeFixtureDevice(c.version, true);
    tweakInMessages(false);
    auto alone = run(c.version, kOpen + "screen --json\n" + kHostEdit);
    ASSERT_EQ(alone.size(), 4u);
    tweakInMessages(true);

    auto messages = AppDriver::start({VEXLO_COMMAND, "app", "messages", "--device", device.string(),
                                      "--system-version", c.version});
    ASSERT_TRUE(messages);
    ASSERT_TRUE(messages->send(kOpen + c.startSelecting + "tick 1\nscreen --json\n"));
    auto selecting = messages->nextScreen();
    ASSERT_TRUE(selecting);
    EXPECT_NE(*selecting, alone[0]) << "the extension's selection mode is on";
    EXPECT_FALSE(ticked(*selecting).empty());

    Outcome off = vexlo({"settings", "set", "messages", "off"});
    ASSERT_EQ(off.status, 0) << off.err;
    auto shown =
        screenOnceSettled(*messages, [&](const auto& screen) { return screen == alone[0]; });
    EXPECT_EQ(shown, alone[0]) << "switched off:\n" << shown.dump(1);

    ASSERT_TRUE(messages->send(kHostEdit));
    for (size_t i = 1; i < alone.size(); ++i) {
      auto screen = messages->nextScreen();
      ASSERT_TRUE(screen);
      EXPECT_EQ(*screen, alone[i]) << "step " << i << ":\n" << screen->dump(1);
    }

    // Switched on again, the extension's control comes back without leaving the screen.
    Outcome on = vexlo({"settings", "set", "messages", "on"});
    ASSERT_EQ(on.status, 0) << on.err;
    shown = screenOnceSettled(*messages, extensionShown);
    EXPECT_TRUE(extensionShown(shown)) << shown.dump(1);
    EXPECT_EQ(messages->finish(), 0);
  }
}

// Before 10 the switch also closes a report screen opened over the conversation.
TEST_F(HostIntactTest, SwitchingMessagesOffClosesAnOpenReportScreenBefore10) {
  const char* version = "9.3";
  writeFixtureDevice(version, true);
  tweakInMessages(false);
  auto alone = run(version, kOpen + "screen --json\n");
  ASSERT_EQ(alone.size(), 1u);
  tweakInMessages(true);

  auto messages = AppDriver::start(
      {VEXLO_COMMAND, "app", "messages", "--device", device.string(), "--system-version", version});
  ASSERT_TRUE(messages);
  ASSERT_TRUE(messages->send(kOpen + "tap Action\ntap Select All\ntap Continue\nscreen --json\n"));
  auto report = messages->nextScreen();
  ASSERT_TRUE(report);
  ASSERT_EQ((*report)["navigation"]["title"], "Generate Report") << report->dump(1);

  Outcome off = vexlo({"settings", "set", "messages", "off"});
  ASSERT_EQ(off.status, 0) << off.err;
  auto shown = screenOnceSettled(*messages, [](const auto& screen) {
    return screen["navigation"]["title"] != "Generate Report";
  });
  EXPECT_EQ(shown, alone[0]) << "switched off:\n" << shown.dump(1);
  EXPECT_EQ(messages->finish(), 0);
}

TEST_F(HostIntactTest, TheTweaksBackReturnsToTheConversationListOnEverySystem) {
  for (const char* version : {"7.1", "8.0", "9.3"}) {
    SCOPED_TRACE(version);
    fs::remove_all(device);
    writeFixtureDevice(version, true);
    tweakInMessages(false);
    auto alone = run(version, kOpen + "back\nscreen --json\n");
    tweakInMessages(true);
    auto guest = run(version, kOpen + "screen --json\ntap Back\nscreen --json\n");
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(guest.size(), 2u);
    EXPECT_EQ(guest[0]["navigation"]["left"], nlohmann::json::array({"Back", "Action"}))
        << "the tweak's own Back";
    EXPECT_EQ(alone[0]["navigation"]["title"], "Messages");
    EXPECT_EQ(guest[1], alone[0]) << guest[1].dump(1);
  }
}

}  // namespace

// The Messages app's conversation screens driven through real `vexlo app messages` processes,
// over the shared message fixture, without the tweak in the process.
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/chatkit/MessagesFixture.h"
#include "platform/device/Process.h"
#include "platform/substrate/Injection.h"
#include "tools/vexlo/MessagesScriptTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;
namespace fixture = ck::fixture;

// Runs Messages scripts over the shared message fixture. writeDevice lays down the fixture for one
// system version and then a filter plist. The two helpers turn a screen's items and the fixture's
// written group into guid lists, so a test can compare them with one equality.
class VexloMessagesTest : public MessagesScriptTest {
 protected:
  // The device with the fixture's databases; the tweak is filtered out of Messages, so what the
  // screens do is the host's alone.
  void writeDevice(const std::string& systemVersion, bool withMessages = true) {
    writeFixtureDevice(systemVersion, withMessages);
    // A fatal failure while writing the fixture leaves no device to filter, so the plist is not
    // written on top of it.
    if (HasFatalFailure()) return;
    // relative_path drops the folder's leading root, because appending an absolute path with /
    // would replace device instead of nesting under it.
    const fs::path filters = device / fs::path(substrate::kDynamicLibrariesFolder).relative_path();
    fs::create_directories(filters);
    // The filter names SpringBoard as its only bundle, so a Messages process falls outside it and
    // runs without the tweak loaded.
    std::ofstream(filters / "Vexlo.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Filter</key><dict><key>Bundles</key><array>"
           "<string>com.apple.springboard</string></array></dict></dict></plist>\n";
  }

  // Guids come back in the order the screen lists its items; an item without a string guid makes
  // the conversion throw.
  static std::vector<std::string> guids(const nlohmann::json& screen) {
    std::vector<std::string> out;
    for (const auto& item : screen["items"]) out.push_back(item["guid"]);
    return out;
  }
  // Half-open range [from, to) of the fixture's group guids: groupGuids(210, 260) gives the 50
  // guids at indices 210 to 259, and to must not pass the vector's size.
  std::vector<std::string> groupGuids(size_t from, size_t to) {
    return {written.groupGuids.begin() + static_cast<std::ptrdiff_t>(from),
            written.groupGuids.begin() + static_cast<std::ptrdiff_t>(to)};
  }
};

// Each version starts from an emptied device, so no file from the previous pass is read. The first
// screen holds indices 210 to 259, and one load-earlier adds the 50 before them, giving 160 to
// 259.
TEST_F(VexloMessagesTest, AConversationOpensOnItsNewest50AndLoadsEarlierOnesOnEverySystem) {
  for (const char* version : {"7.1", "9.3", "13.0", "17.0"}) {
    SCOPED_TRACE(version);
    fs::remove_all(device);
    writeDevice(version);
    Outcome run = app(version, std::string("open ") + fixture::kGroupName +
                                   "\nscreen --json\nload-earlier\nscreen --json\n");
    ASSERT_EQ(run.status, 0) << run.err;
    auto shown = screens(run.out);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(guids(shown[0]), groupGuids(210, 260));
    EXPECT_EQ(guids(shown[1]), groupGuids(160, 260));
    // Item 49, the last of the first screen, is fixture index 210 + 49 = 259.
    const auto& last = shown[0]["items"][49];
    EXPECT_EQ(last["sender"], written.groupSenders[259]);
    EXPECT_EQ(last["text"], written.groupTexts[259]);
    EXPECT_TRUE(last["editable"]);
    // Outside edit mode nothing is ticked, even after a load.
    EXPECT_TRUE(ticked(shown[1]).empty());
  }
}

// The five screens come in this order: browsing, after the ticks, after load-earlier, after
// Cancel, and after back to the list. Ticking 3 twice takes it back off, which leaves only 5.
TEST_F(VexloMessagesTest, TheHostsEditModeTicksFollowsLoadsAndCancelsOn13) {
  writeDevice("13.0");
  Outcome run = app("13.0", std::string("open ") + fixture::kGroupName +
                                "\nscreen --json\ntap Edit\ntick 3\ntick 5\ntick 3\nscreen --json\n"
                                "load-earlier\nscreen --json\ntap Cancel\nscreen --json\nback\n"
                                "screen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 5u);
  auto labels = [](const nlohmann::json& screen) {
    std::vector<std::string> out;
    for (const auto& button : screen["buttons"]) out.push_back(button["label"]);
    return out;
  };
  // The back button shows the other conversation's unread count.
  const std::vector<std::string> browsing{"Load Earlier Messages",
                                          std::to_string(fixture::kOneToOneUnread), "Edit"};
  EXPECT_EQ(labels(shown[0]), browsing);
  EXPECT_EQ(ticked(shown[1]), (std::vector<int64_t>{5}));
  EXPECT_EQ(labels(shown[1]),
            (std::vector<std::string>{"Load Earlier Messages", "Clear All", "Cancel"}));
  // Load-earlier puts 50 items ahead of the ticked one, so tick 5 is now item 5 + 50 = 55.
  EXPECT_EQ(ticked(shown[2]), (std::vector<int64_t>{55}));
  // Cancel clears the ticks and brings back the browsing buttons.
  EXPECT_TRUE(ticked(shown[3]).empty());
  EXPECT_EQ(labels(shown[3]), browsing);
  EXPECT_EQ(shown[4]["navigation"]["title"], "Messages");
}

// On 9.3, Edit puts Cancel on the right of the bar and shows an Action toolbar. Ticks 0 and 49 are
// the first and last of the 50 items shown, and Cancel brings Edit back with no ticks.
TEST_F(VexloMessagesTest, TheHostsEditModeTicksAndCancelsOn9) {
  writeDevice("9.3");
  Outcome run = app("9.3", std::string("open ") + fixture::kGroupName +
                               "\ntap Edit\ntick 0\ntick 49\nscreen --json\ntap Cancel\n"
                               "screen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(ticked(shown[0]), (std::vector<int64_t>{0, 49}));
  EXPECT_EQ(shown[0]["navigation"]["right"], nlohmann::json::array({"Cancel"}));
  EXPECT_EQ(shown[0]["toolbar"], nlohmann::json::array({"Action"}));
  EXPECT_TRUE(ticked(shown[1]).empty());
  EXPECT_EQ(shown[1]["navigation"]["right"], nlohmann::json::array({"Edit"}));
  EXPECT_EQ(shown[1]["navigation"]["back"], "Messages");
}

// Pixels of the system blue in a column band of a screenshot (points, at scale 2).
int bluePixels(const fs::path& png, int fromX, int toX) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning void
  // and this one returns the count.
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << png;
  int found = 0;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Leaves out the top 128 and bottom 88 pixel rows (64 and 44 points), so only the band between
    // them is counted.
    for (int y = 128; y < cairo_image_surface_get_height(image) - 88; ++y) {
      // Point columns double to pixels: the band 200 to 375 covers pixel columns 400 to 749.
      for (int x = fromX * 2; x < toX * 2; ++x) {
        // In cairo's image formats each pixel is one native-endian 32-bit word, with red in bits
        // 16 to 23, green in 8 to 15 and blue in 0 to 7; alpha is not looked at.
        const auto* p = reinterpret_cast<const uint32_t*>(data + y * stride) + x;
        const uint32_t r = (*p >> 16) & 0xff, g = (*p >> 8) & 0xff, b = *p & 0xff;
        if (r < 20 && g > 100 && g < 140 && b > 230) ++found;
      }
    }
  }
  // The surface is destroyed on both paths, because on a load error cairo still returns a surface
  // object.
  cairo_surface_destroy(image);
  return found;
}

// While browsing there are many blue pixels on the right and none in the leftmost 18 points or in
// the 9 to 31 band. After items 49 and 48 are ticked, that band holds over 400.
TEST_F(VexloMessagesTest, ScreenshotsShowOwnBalloonsOnTheRightAndTicksInTheEditMode) {
  writeDevice("13.0");
  const fs::path browsing = scratch / "browsing.png", editing = scratch / "editing.png";
  Outcome run =
      app("13.0", std::string("open ") + fixture::kGroupName + "\nscreenshot " + browsing.string() +
                      "\ntap Edit\ntick 49\ntick 48\nscreenshot " + editing.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Own balloons are blue and sit on the right; nobody else's are.
  EXPECT_GT(bluePixels(browsing, 200, 375), 1000);
  EXPECT_EQ(bluePixels(browsing, 0, 18), 0);
  // Ticked items show filled circles at the left edge.
  EXPECT_EQ(bluePixels(browsing, 9, 31), 0);
  EXPECT_GT(bluePixels(editing, 9, 31), 400);
}

TEST_F(VexloMessagesTest, AnUnreadableMessageDatabaseGivesAnEmptyListAndNothingOpens) {
  // Without the fixture's messages, the test writes plain text where the message database goes, so
  // the app cannot read it.
  writeDevice("13.0", false);
  fs::create_directories(device / "var/mobile/Library/SMS");
  std::ofstream(device / "var/mobile/Library/SMS/sms.db") << "not a database, only text";
  Outcome run = app("13.0", "screen --json\ncompose\nscreen --json\nopen Weekend Trip\n");
  // The open of a conversation that cannot be found is the failing action: the run ends with
  // status 1 after two screens, and stderr names the conversation.
  EXPECT_EQ(run.status, 1);
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0]["sections"][0]["rows"].empty());
  // A new message opens on an empty transcript.
  EXPECT_TRUE(shown[1]["items"].empty());
  EXPECT_NE(run.err.find("Weekend Trip"), std::string::npos) << run.err;
}

// Each script runs alone on the same device and must end with status 1 and exactly one stderr line
// holding the expected message. Dan Dixon's transcript holds 12 items, so tick 12 is one past the
// last item, 11.
TEST_F(VexloMessagesTest, ActionsThatCannotBeDoneEndTheScriptWithOneLine) {
  writeDevice("13.0");
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {{"tick 0\n", "no conversation is open"},
               {"open Dan Dixon\ntick 12\n", "no chat item 12; the transcript holds 12"},
               {"open Dan Dixon\nload-earlier\n", "no earlier messages to load"},
               {"open Dan Dixon\ntick x\n", "tick needs an item number"},
               {"open Dan Dixon\nkeyboard up\n", "keyboard needs show or hide"},
               {"open Dan Dixon\ntap Edit\nback\n", "hidden while the transcript is being edited"}};
  for (const Case& c : cases) {
    Outcome run = app("13.0", c.script);
    EXPECT_EQ(run.status, 1) << c.script;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.script << run.err;
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
  }
}

}  // namespace

// The driver's screen actions against real `vexlo app` processes on the demo device.
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/vexlo/VexloCommandTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

// Builds the demo device before each test. app writes the script to one file in scratch, so each
// call replaces the previous script, and runs `vexlo app NAME --script FILE` with any extra
// options after it. screens splits that output into its JSON documents.
class VexloScreenTest : public CommandTest {
 protected:
  void SetUp() override {
    Outcome demo = demoDevice();
    ASSERT_EQ(demo.status, 0) << demo.err;
  }

  Outcome app(const std::string& name, const std::string& script,
              const std::vector<std::string>& options = {}) {
    const fs::path file = scratch / "script";
    std::ofstream(file) << script;
    std::vector<std::string> arguments{"app", name, "--script", file.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return vexlo(arguments);
  }

  // The JSON documents of a run's output, in order.
  static std::vector<nlohmann::json> screens(const std::string& out) {
    std::vector<nlohmann::json> documents;
    size_t start = 0;
    // A document opens at the next "{\n" and closes at the next "\n}\n", a brace alone at the
    // start of a line, so the indented braces of nested objects do not end it. For "{\n  \"a\":
    // 1\n}\n", end is 10 and the substring is characters 0 to 11; the search then resumes at 13.
    while ((start = out.find("{\n", start)) != std::string::npos) {
      const size_t end = out.find("\n}\n", start);
      // A document with no closing line is dropped, together with anything after it.
      if (end == std::string::npos) break;
      documents.push_back(nlohmann::json::parse(out.substr(start, end + 2 - start)));
      start = end + 3;
    }
    return documents;
  }
};

TEST_F(VexloScreenTest, MessagesListsTheDevicesConversationsAndDrawsThem) {
  const fs::path png = scratch / "messages.png";
  Outcome run = app("messages", "screen --json\nscreenshot " + png.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Only the text up to the last closing brace is parsed, so anything printed after the JSON
  // document is left out.
  auto json = nlohmann::json::parse(run.out.substr(0, run.out.rfind('}') + 1));
  EXPECT_EQ(json["app"], "com.apple.MobileSMS");
  EXPECT_EQ(json["navigation"]["title"], "Messages");
  std::vector<std::string> names;
  for (const auto& row : json["sections"][0]["rows"]) names.push_back(row["text"]);
  // The conversations of the demo device's message database, as the `conversations` command
  // lists them.
  Outcome listed = vexlo({"conversations", "--json"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> expected;
  for (const auto& c : nlohmann::json::parse(listed.out)) expected.push_back(c["name"]);
  // The list must match the conversations command name for name and in the same order.
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(names.empty());

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 750);  // 375 points at scale 2
  // 1334 pixels is 667 points at scale 2.
  EXPECT_EQ(cairo_image_surface_get_height(image), 1334);
  cairo_surface_destroy(image);
}

TEST_F(VexloScreenTest, SettingsPanesOpenAndGoBackAndWhatCannotBeDoneEndsTheScript) {
  Outcome run = app("preferences", "open General\nscreen --json\nback\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // Searching from 1 skips the first document's own opening brace, so second marks where the
  // second document begins.
  auto second = run.out.find("\n{", 1);
  auto opened = nlohmann::json::parse(run.out.substr(0, second));
  auto back = nlohmann::json::parse(run.out.substr(second));
  EXPECT_EQ(opened["navigation"]["title"], "General");
  EXPECT_EQ(opened["navigation"]["back"], "Settings");
  EXPECT_EQ(back["navigation"]["title"], "Settings");
  EXPECT_FALSE(back["navigation"].contains("back"));

  struct Case {
    const char* script;
    const char* error;
  };
  // Each failing script runs alone and must end with status 1, one stderr line and no stdout, so a
  // `screen` after the failed action never prints. General@2 asks for a second General when only
  // one exists.
  for (const auto& c : {Case{"back\nscreen\n", "nothing to go back to"},
                        Case{"tap Airplane\nscreen\n", "nothing labelled \"Airplane\""},
                        Case{"tap General@2\n", "only 1 of \"General\""},
                        Case{"switch General on\n", "no switch labelled \"General\""},
                        Case{"swipe-delete General\n", "cannot be deleted"}}) {
    SCOPED_TRACE(c.script);
    Outcome failed = app("preferences", c.script);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(lines(failed.err).size(), 1u) << failed.err;
    EXPECT_NE(failed.err.find(c.error), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");  // nothing after the failed action ran
  }
}

TEST_F(VexloScreenTest, PhoneShowsItsTabsWithRecentsAndSwitchesTabs) {
  Outcome run = app("phone", "screen --json\ntap Keypad\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto second = run.out.find("\n{", 1);
  auto first = nlohmann::json::parse(run.out.substr(0, second));
  auto keypad = nlohmann::json::parse(run.out.substr(second));
  EXPECT_EQ(first["tabs"],
            nlohmann::json({"Favorites", "Recents", "Contacts", "Keypad", "Voicemail"}));
  // The app opens on the Recents tab, and tapping a tab's label switches to that tab.
  EXPECT_EQ(first["navigation"]["title"], "Recents");
  EXPECT_EQ(keypad["navigation"]["title"], "Keypad");
}

// Four screens are expected: the edit-mode list, then one preview for each of the three Ann
// Example rows, picked by @1 to @3.
TEST_F(VexloScreenTest, TheReportsManagerDeletesInEditModeAndPreviewsTextReportsAsText) {
  // The manager's progress display stays up for a second after its list is first read.
  std::string script =
      "open Vexlo\ntap Reports Manager\nscreen\nwait 1.5\ntap Edit\nscreen --json\n"
      "tap Done\n";
  for (int n = 1; n <= 3; ++n) {
    script += "tap Ann Example@" + std::to_string(n) + "\nwait 1.2\nscreen --json\nback\n";
  }
  Outcome run = app("preferences", script);
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 4u);
  // In edit mode every row must carry deletable set to true; a row without the key reads as false.
  for (const auto& row : shown[0]["sections"][0]["rows"]) {
    EXPECT_EQ(row.value("deletable", false), true) << row;
  }
  std::set<std::string> previewed;
  for (size_t i = 1; i < shown.size(); ++i) {
    const auto& preview = shown[i]["preview"];
    const std::string path = preview["path"];
    const std::string extension = path.substr(path.rfind('.') + 1);
    previewed.insert(extension);
    // A PDF preview carries no text, so only the text formats are compared with the file.
    if (extension == "pdf") {
      EXPECT_FALSE(preview.contains("text"));
      continue;
    }
    // The report's own text, as the file on the device holds it.
    std::ifstream file(device.string() + path);
    std::string firstLine;
    std::getline(file, firstLine);
    ASSERT_FALSE(firstLine.empty()) << path;
    const std::string text = preview.value("text", "");
    EXPECT_EQ(text.substr(0, firstLine.size()), firstLine) << extension;
  }
  // Three different extensions show that the three rows open three different reports.
  EXPECT_EQ(previewed, (std::set<std::string>{"txt", "csv", "pdf"}));
}

// Three phases: one run finds the Text report's row, one scrolls it, and then single-action runs
// try malformed scrolls and a scroll where no preview is open.
TEST_F(VexloScreenTest, ATextReportsPreviewScrollsByLinesWithinItsText) {
  // Which row is the demo's Text report: reports made in the same second may list in either
  // order.
  std::string look = "open Vexlo\ntap Reports Manager\nwait 1.5\n";
  for (int n = 1; n <= 3; ++n) {
    look += "tap Ann Example@" + std::to_string(n) + "\nwait 1.2\nscreen --json\nback\n";
  }
  Outcome looked = app("preferences", look);
  ASSERT_EQ(looked.status, 0) << looked.err;
  auto previews = screens(looked.out);
  ASSERT_EQ(previews.size(), 3u);
  int textRow = 0;
  for (int n = 1; n <= 3; ++n) {
    const std::string shownPath = previews[n - 1]["preview"]["path"];
    if (shownPath.ends_with(".txt")) textRow = n;
  }
  // textRow stays 0 when no preview path ends in .txt.
  ASSERT_NE(textRow, 0) << looked.out;
  const std::string open = "open Vexlo\ntap Reports Manager\nwait 1.5\ntap Ann Example@" +
                           std::to_string(textRow) + "\nwait 1.2\n";
  Outcome run = app("preferences", open +
                                       "scroll down 2\nscreen --json\nscroll down 2\nscreen\n"
                                       "scroll up 9\nscreen --json\nscroll down 100000\n"
                                       "screen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto shown = screens(run.out);
  ASSERT_EQ(shown.size(), 3u);
  const std::string path = shown[0]["preview"]["path"];
  ASSERT_EQ(path.substr(path.rfind('.')), ".txt");
  std::ifstream file(device.string() + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(shown[0]["preview"]["firstLine"], 2);
  // The text listing starts at the line scrolled to.
  EXPECT_NE(run.out.find("(from line 5)\n  | " + lines[4] + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(shown[1]["preview"]["firstLine"], 0) << "up stops at the top";
  // Down 100000 stops at the index of the last line, lines.size() - 1.
  EXPECT_EQ(shown[2]["preview"]["firstLine"], lines.size() - 1) << "down stops at the last line";

  // An unknown direction, a zero count and an extra argument all give the same usage error.
  for (const char* wrong : {"scroll sideways\n", "scroll down 0\n", "scroll down 2 3\n"}) {
    Outcome failed = app("preferences", open + wrong);
    EXPECT_EQ(failed.status, 1) << wrong;
    EXPECT_NE(failed.err.find("scroll: expected down|up [LINES]"), std::string::npos) << failed.err;
  }
  // The Vexlo pane has no preview open, so scroll fails there.
  Outcome list = app("preferences", "open Vexlo\nscroll down\n");
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.err.find("nothing to scroll"), std::string::npos) << list.err;
}

// On 9.3, Action then Select shows Continue disabled until item 19 is ticked. Without a system
// version given, a long press on item 19 opens a sheet, and an item number past the transcript
// fails the run.
TEST_F(VexloScreenTest, BarButtonsGiveTheirStateAndALongPressOpensTheBalloonsMenu) {
  Outcome old = app("messages",
                    "open Ann Example\ntap Action\ntap Select\nscreen --json\ntick 19\n"
                    "screen --json\n",
                    {"--system-version", "9.3"});
  ASSERT_EQ(old.status, 0) << old.err;
  auto shown = screens(old.out);
  ASSERT_EQ(shown.size(), 2u);
  // Continue waits for a ticked message.
  EXPECT_EQ(shown[0]["toolbarButtons"],
            nlohmann::json::parse(R"([{"label": "Continue", "enabled": false}])"));
  EXPECT_EQ(shown[1]["toolbarButtons"][0]["enabled"], true);
  for (const auto& button : shown[1]["navigation"]["buttons"]) {
    EXPECT_TRUE(button.contains("enabled")) << button;
  }

  // On 13 the tweak's button is the picture "action"; tap takes the label in any case.
  Outcome menu = app("messages",
                     "open Ann Example\nlong-press 19\nscreen --json\ntap Cancel\ntap Action\n"
                     "screen --json\n");
  ASSERT_EQ(menu.status, 0) << menu.err;
  auto sheets = screens(menu.out);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0]["alert"]["style"], "sheet");
  EXPECT_EQ(sheets[0]["alert"]["actions"], nlohmann::json({"Copy", "More...", "Cancel"}));
  // After Cancel closes the long-press sheet, Action opens another sheet whose first action is
  // Select All.
  EXPECT_EQ(sheets[1]["alert"]["actions"][0], "Select All");
  Outcome none = app("messages", "open Ann Example\nlong-press 999\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no chat item 999"), std::string::npos) << none.err;
}

}  // namespace

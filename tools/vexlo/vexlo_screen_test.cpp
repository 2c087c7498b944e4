// The driver's screen actions against real `vexlo app` processes on the demo device.
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/vexlo/VexloCommandTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

class VexloScreenTest : public CommandTest {
 protected:
  void SetUp() override {
    Outcome demo = demoDevice();
    ASSERT_EQ(demo.status, 0) << demo.err;
  }

  Outcome app(const std::string& name, const std::string& script) {
    const fs::path file = scratch / "script";
    std::ofstream(file) << script;
    return vexlo({"app", name, "--script", file.string()});
  }
};

TEST_F(VexloScreenTest, MessagesListsTheDevicesConversationsAndDrawsThem) {
  const fs::path png = scratch / "messages.png";
  Outcome run = app("messages", "screen --json\nscreenshot " + png.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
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
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(names.empty());

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 750);  // 375 points at scale 2
  EXPECT_EQ(cairo_image_surface_get_height(image), 1334);
  cairo_surface_destroy(image);
}

TEST_F(VexloScreenTest, SettingsPanesOpenAndGoBackAndWhatCannotBeDoneEndsTheScript) {
  Outcome run = app("preferences", "open General\nscreen --json\nback\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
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
  EXPECT_EQ(first["navigation"]["title"], "Recents");
  EXPECT_EQ(keypad["navigation"]["title"], "Keypad");
}

}  // namespace

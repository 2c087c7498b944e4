// The screen reading, the tap rules and the screenshot on interface objects built in the test.
#include "tools/vexlo/Screenshot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "companion/KBActivityAlert.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UITableViewController.h"
#include "tools/vexlo/ScreenJson.h"

namespace vexlo_cli::screen {
namespace {

using namespace uikit;

// A settings-like page: a switch row and a row holding a text field, under a navigation bar
// with a right button and a toolbar.
struct Page {
  // Declared first, so whatever the temporary device sets up exists before the page is built, and,
  // as members are destroyed in reverse order, it outlives the page and navigation controllers.
  device::TemporaryDevice device;
  std::shared_ptr<UITableViewController> page;
  std::shared_ptr<UINavigationController> navigation;
  // Held by the fixture so the data source hands out the same switch and field on every cell
  // request, and the constructor can set their values after launch.
  std::shared_ptr<UISwitch> toggle = std::make_shared<UISwitch>();
  // The frame is in the cell's points, to the right of the row's "Name" label.
  std::shared_ptr<UITextField> field = std::make_shared<UITextField>(CGRect::make(100, 7, 240, 30));

  Page() {
    // Classes are registered before the page's own class is derived from UITableViewController by
    // name, so that the base exists to subclass.
    registerClasses();
    objc::Class* cls = objc::registerClass("ScreenshotTestPage", "UITableViewController");
    cls->define("tableView:numberOfRowsInSection:",
                [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(2); });
    cls->define(
        "tableView:titleForHeaderInSection:",
        [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value("Criteria"); });
    cls->define("tableView:cellForRowAtIndexPath:",
                [this](const objc::id&, std::string_view, const objc::Args& args) {
                  // The index path is taken from args[1] and dereferenced unchecked.
                  auto path = *indexPathIn(args[1]);
                  auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "");
                  if (path.row == 0) {
                    cell->textLabel()->setText("Enabled");
                    // As the accessory view, the switch's state is what readScreen lists as the
                    // row's "switch" value, true in the first test.
                    cell->setAccessoryView(toggle);
                  } else {
                    cell->textLabel()->setText("Name");
                    // Added as a plain subview, not an accessory, so the field appears under
                    // "textFields" in the JSON rather than in the row.
                    cell->addSubview(field);
                  }
                  return objc::box(cell);
                });
    // Grouped style, with the class defined above supplying rows, header and cells.
    page = std::make_shared<UITableViewController>(UITableViewStyle::Grouped, cls);
    page->setTitle("Generate Report");
    page->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::withTitle("Generate", UIBarButtonItemStyle::Plain, nullptr, ""));
    page->setToolbarItems(
        {UIBarButtonItem::withTitle("Continue", UIBarButtonItemStyle::Plain, nullptr, "")});
    navigation = UINavigationController::withRoot(page);
    // The toolbar is shown so that the "Continue" item is drawn and listed under "toolbar".
    navigation->setToolbarHidden(false);
    UIApplication::sharedApplication().launchWithRootViewController(navigation);
    // Set after launch; readScreen then reports the text "Chat", with the placeholder unused
    // because text is present.
    field->setPlaceholder("Report name");
    field->setText("Chat");
    toggle->setOn(true);
  }

  // Writes the PNG into the test's temp folder and reads it back to check its width; it uses
  // EXPECT rather than ASSERT, so a failed write still lets the test go on, and the path is
  // returned for failure messages.
  std::string screenshot(const std::string& name) {
    std::string path = ::testing::TempDir() + "vexlo-" + name + ".png";
    std::string error;
    EXPECT_TRUE(writeScreenshot(path, &error)) << error;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(image), 750);
    cairo_surface_destroy(image);
    return path;
  }
};

// Checks the JSON listing key by key against the page built above; no alert or chat items may
// appear on a plain page.
TEST(Screenshot, ThePageIsListedAsTheProductBuiltIt) {
  Page screen;
  auto json = toJson(readScreen());
  EXPECT_EQ(json["navigation"]["title"], "Generate Report");
  EXPECT_EQ(json["navigation"]["right"], nlohmann::ordered_json({"Generate"}));
  EXPECT_EQ(json["toolbar"], nlohmann::ordered_json({"Continue"}));
  EXPECT_EQ(json["sections"][0]["header"], "Criteria");
  EXPECT_EQ(json["sections"][0]["rows"][0]["switch"], true);
  EXPECT_EQ(json["textFields"][0]["text"], "Chat");
  EXPECT_FALSE(json.contains("alert"));
  EXPECT_FALSE(json.contains("items"));
  screen.screenshot("page");
}

TEST(Screenshot, WhileAnAlertOrTheProgressDisplayIsUpOnlyItIsListedAsTappable) {
  Page screen;
  auto alert = UIAlertController::make("Error", "No space left", UIAlertControllerStyle::Alert);
  bool closed = false;
  alert->addAction(UIAlertAction::make("Close", UIAlertActionStyle::Cancel,
                                       [&](const auto&) { closed = true; }));
  // Presented without animation, so it is on screen for the very next readScreen.
  ASSERT_TRUE(screen.page->presentViewController(alert, false));
  Model model = readScreen();
  ASSERT_TRUE(model.alert.has_value());
  EXPECT_TRUE(model.modal());
  EXPECT_EQ(toJson(model)["alert"]["actions"], nlohmann::ordered_json({"Close"}));
  screen.screenshot("alert");
  // Tapping action 0 of the model runs the "Close" handler; a fresh reading then finds no alert.
  EXPECT_TRUE(model.alert->tap(0));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(readScreen().alert.has_value());

  // The message carries trailing line feeds that the listed HUD message, "Generating", does not.
  auto hud = companion::KBActivityAlertController::alertControllerWithTitle(
      "Please wait", "Generating\n\n\n", UIAlertControllerStyle::Alert);
  ASSERT_TRUE(hud->show(screen.page));
  // Lets the work queued on the main queue run before the screen is read, so the HUD is on screen.
  dispatch::runMainQueueUntilIdle();
  model = readScreen();
  ASSERT_TRUE(model.hud.has_value());
  EXPECT_EQ(model.hud->message, "Generating");
  // Though built as an alert controller, the progress display is listed only as hud, not as alert.
  EXPECT_FALSE(model.alert.has_value());
  screen.screenshot("hud");
  // Dismissed before the sheet is shown, so the sheet reading below sees only the sheet.
  hud->dismissViewControllerAnimated(false);

  auto sheet = std::make_shared<UIActionSheet>("", nullptr, "Cancel", "",
                                               std::vector<std::string>{"Ascending", "Descending"});
  sheet->show();
  model = readScreen();
  ASSERT_TRUE(model.alert.has_value());
  EXPECT_EQ(model.alert->style, "sheet");
  // The cancel button is listed last, after the two given titles, and the style reads "sheet".
  EXPECT_EQ(model.alert->actions, (std::vector<std::string>{"Ascending", "Descending", "Cancel"}));
  screen.screenshot("sheet");
  sheet->close();
}

// The pixels of a drawn screen, in points.
struct Pixels {
  // Drawn once on construction; every coloured() call reads this one surface.
  cairo_surface_t* surface = drawScreen();
  ~Pixels() { cairo_surface_destroy(surface); }
  // Pixels per point, taking the drawing to be 375 points wide: the 750-pixel image the screenshot
  // helper expects gives 750 / 375 = 2.
  double scale() const { return cairo_image_surface_get_width(surface) / 375.0; }
  // Whether any pixel of the rectangle is coloured (its channels far apart) and, when blue is
  // given, bluish.
  bool coloured(CGRect rect, bool blueOnly = false) const {
    // Each row is stride bytes apart, which can exceed the width times four, so rows are addressed
    // through stride.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The rectangle is converted from points to pixels by truncating; at scale 2, the rectangle
    // (260, 623, 115, 44) covers x 520–749 and y 1246–1333.
    for (int y = static_cast<int>(rect.origin.y * scale());
         y < static_cast<int>((rect.origin.y + rect.size.height) * scale()); ++y) {
      for (int x = static_cast<int>(rect.origin.x * scale());
           x < static_cast<int>((rect.origin.x + rect.size.width) * scale()); ++x) {
        const auto* pixel = reinterpret_cast<const uint32_t*>(data + y * stride) + x;
        // ARGB32 pixels are read as native 32-bit words: red in bits 16–23, green 8–15, blue 0–7,
        // with alpha ignored.
        const int r = (*pixel >> 16) & 0xff, g = (*pixel >> 8) & 0xff, b = *pixel & 0xff;
        // Greys, black and white have channels close together and never count; e.g. (128,128,128)
        // spreads 0, while (0,122,255) spreads 255.
        const bool colour = std::max({r, g, b}) - std::min({r, g, b}) > 80;
        // For blueOnly, the pixel must also have blue above 200 and red below 80; the (0,122,255)
        // example passes.
        if (colour && (!blueOnly || (b > 200 && r < 80))) return true;
      }
    }
    return false;
  }
};

TEST(Screenshot, EmojiAreDrawnInColourAndToolbarSpacesPushItemsRight) {
  Page screen;
  auto label = std::make_shared<UILabel>(CGRect::make(20, 400, 200, 60));
  label->setText("👍🏻⛰️🖼️👨‍👩‍👧");
  label->setFont(graphics::UIFont::systemFontOfSize(40));
  // The label sits exactly on the rectangle checked below, so only the emoji can colour it.
  screen.page->view()->addSubview(label);
  // Replaces the toolbar items: a flexible space ahead of "Continue" takes the free width.
  screen.page->setToolbarItems(
      {UIBarButtonItem::withSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr, ""),
       UIBarButtonItem::withTitle("Continue", UIBarButtonItemStyle::Plain, nullptr, "")});
  Pixels pixels;
  // Streamed text is only evaluated on failure, so the screenshot is written only when the check
  // fails, and its path is printed.
  EXPECT_TRUE(pixels.coloured(CGRect::make(20, 400, 200, 60)))
      << "emoji drawn without colour: " << screen.screenshot("emoji");
  // "Continue" sits at the right end of the toolbar, nothing of it on the left half.
  EXPECT_TRUE(pixels.coloured(CGRect::make(260, 623, 115, 44), true));
  // No bluish pixel in the left 180 points of the toolbar band, where "Continue" would sit without
  // the flexible space.
  EXPECT_FALSE(pixels.coloured(CGRect::make(0, 623, 180, 44), true));
}

}  // namespace
}  // namespace vexlo_cli::screen

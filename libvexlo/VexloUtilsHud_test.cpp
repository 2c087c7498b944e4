/*
 * Tests the progress display on a temporary device, usually once with an alert controller (system
 * 13.0) and once with the older alert view (7.1). Displays are shown and hidden through the main
 * queue, so each test drains the main loop before checking the screen. shownDisplays counts how
 * many displays went up by wrapping the companion's show methods. The last tests cover the entry
 * lookups and the navigation-bar colour.
 */
#include "libvexlo/VexloUtilsHud.h"

#include <gtest/gtest.h>

#include <thread>

#include "companion/KBActivityAlert.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"

namespace VexloUtils {
namespace {

// A screen on a window, as the report screen sits in the host's navigation controller.
struct Screen {
  std::shared_ptr<uikit::UIViewController> page = std::make_shared<uikit::UIViewController>();
  std::shared_ptr<uikit::UINavigationController> navigation =
      uikit::UINavigationController::withRoot(page);
  std::shared_ptr<uikit::UIWindow> window = std::make_shared<uikit::UIWindow>();
  // The navigation controller must be the root of a key, visible window so that the page can
  // present the alert.
  Screen() {
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  // Whatever the user sees over the page: a presented controller or an older alert view.
  bool anythingUp() const {
    return navigation->presentedViewController() != nullptr ||
           !uikit::LegacyAlert::visibleAlerts().empty();
  }
};

// Counts the displays that went up, whichever kind, by wrapping the companion's show methods.
int& shownDisplays() {
  // The static initialiser swaps the methods only on the first call. The count runs on across
  // tests, so each test compares it with the value it read beforehand.
  static int count = [] {
    auto wrap = [](objc::Class* cls, const char* selector) {
      // The original implementation is held in a shared pointer because replaceMethod returns it
      // only after the wrapping lambda has been built.
      auto original = std::make_shared<objc::IMP>();
      *original = objc::replaceMethod(
          cls, selector,
          [original](const objc::id& self, std::string_view cmd, const objc::Args& args) {
            ++shownDisplays();
            return (*original)(self, cmd, args);
          });
    };
    wrap(companion::KBActivityAlertController::staticClass(), "show:");
    wrap(companion::KBActivityAlertView::staticClass(), "show");
    return 0;
  }();
  return count;
}

// Gives queued presentations, dismissals and their completions time to run on the main loop.
void drain() { dispatch::runMainLoopFor(0.05); }

TEST(VexloUtilsHud, ShownAndHiddenFromAWorkerThreadLeavesNothingAndRunsTheCompletionLast) {
  for (const char* version : {"13.0", "7.1"}) {
    SCOPED_TRACE(version);
    device::TemporaryDevice device({device::kMessages, version, std::nullopt, 2.0});
    Screen screen;
    const int shownBefore = shownDisplays();
    std::vector<std::string> order;
    // Both calls only queue work, so the worker finishes at once; the main queue then runs the
    // show before the hide.
    std::thread worker([&] {
      showHud("Please wait", std::nullopt, screen.page);
      hideHud(
          [&] { order.push_back(screen.anythingUp() ? "completion with display" : "completion"); });
    });
    worker.join();
    // The show ran before the hide, on the main queue.
    dispatch::runMainQueueUntilIdle();
    drain();
    EXPECT_EQ(shownDisplays(), shownBefore + 1);
    // The completion ran once and at that moment saw nothing on screen.
    EXPECT_EQ(order, std::vector<std::string>{"completion"});
    EXPECT_FALSE(screen.anythingUp());
    EXPECT_FALSE(isHudShowing());
  }
}

TEST(VexloUtilsHud, AShownDisplayCarriesTheTitleAndTheMessageWithItsLineBreaks) {
  device::TemporaryDevice device({device::kMessages, "13.0", std::nullopt, 2.0});
  Screen screen;
  showHud("Generating", std::string("Report"), screen.page);
  drain();
  auto alert = std::dynamic_pointer_cast<companion::KBActivityAlertController>(
      screen.navigation->presentedViewController());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->alertTitle(), "Generating");
  EXPECT_EQ(alert->message(), "Report\n\n\n");
  EXPECT_TRUE(alert->actions().empty());
  EXPECT_TRUE(alert->activityIndicator()->isAnimating());
  hideHud();
  drain();
  EXPECT_FALSE(screen.anythingUp());
}

TEST(VexloUtilsHud, ShowShowHideLeavesNothingOnScreen) {
  for (const char* version : {"13.0", "7.1"}) {
    SCOPED_TRACE(version);
    device::TemporaryDevice device({device::kMessages, version, std::nullopt, 2.0});
    Screen screen;
    showHud("One", std::string("first"), screen.page);
    // The second show takes the first display down without animation before it puts up its own, so
    // the single hide must leave nothing behind.
    showHud("Two", std::string("second"), screen.page);
    drain();
    ASSERT_TRUE(screen.anythingUp());
    int completions = 0;
    hideHud([&] { ++completions; });
    drain();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(screen.anythingUp());
  }
}

TEST(VexloUtilsHud, HidingWithNothingShownOrNeverPresentedStillCallsTheCompletion) {
  device::TemporaryDevice device({device::kMessages, "13.0", std::nullopt, 2.0});
  Screen screen;
  int completions = 0;
  hideHud([&] { ++completions; });
  drain();
  EXPECT_EQ(completions, 1);

  // The page already presents something: the display cannot go up.
  auto other = uikit::UIAlertController::make("Busy", "", uikit::UIAlertControllerStyle::Alert);
  // Because the page is already busy, the display's show fails and it is never marked presented.
  // The hide then closes it directly, still runs the completion, and leaves the other alert in
  // place.
  ASSERT_TRUE(screen.page->presentViewController(other, false));
  showHud("Wait", std::string(""), screen.page);
  hideHud([&] { ++completions; });
  drain();
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(screen.navigation->presentedViewController(), other);  // left alone
}

TEST(VexloUtilsHud, EntryLookupsFindTheLastCaseInsensitiveMatch) {
  auto entry = [](const char* label) { return ns::Value(ns::Dictionary{{"label", label}}); };
  // The search runs from the end: "REPORTS" finds index 1, not 0. The label-less dictionary at
  // index 2 is skipped, a trailing space prevents a match, and an empty identifier finds nothing.
  ns::Array entries{entry("Reports"), entry("reports"), ns::Value(ns::Dictionary{}),
                    entry("General")};
  struct Case {
    const char* identifier;
    int64_t index;
  };
  for (const auto& c :
       {Case{"REPORTS", 1}, Case{"general", 3}, Case{"Reports ", -1}, Case{"", -1}}) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(getIdetifierIndex(entries, c.identifier), c.index);
    EXPECT_EQ(specifier(entries, c.identifier),
              c.index < 0 ? ns::Value() : entries[static_cast<size_t>(c.index)]);
  }
  EXPECT_EQ(getIdetifierIndex({}, "x"), -1);
}

TEST(VexloUtilsHud, TheNavigationBarColourIsThePatternOfTheBundlesPictureOrNothing) {
  device::TemporaryDevice device;
  // A missing bundle has no "nav" picture at any scale, so no colour is returned.
  EXPECT_FALSE(navigationBarColor(ns::Bundle("/Missing.bundle")).has_value());
}

}  // namespace
}  // namespace VexloUtils

/*
 * Tests how the older alerts and action sheets number their buttons and report clicks to a
 * delegate. Also tests UIAlertController's action order, its single-cancel rule and its
 * dismiss-then-handle order. A delegate class registered at run time records each click message as
 * a string, which the tests then compare.
 */
#include "platform/uikit/UIAlertController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIKit.h"

namespace uikit {
namespace {

// A delegate that writes down which button index each sheet or alert reported.
objc::Class* delegateClass() {
  // The lambda runs once; registerClasses must come before the recorder class is registered.
  static objc::Class* cls = [] {
    registerClasses();
    objc::Class* c = objc::registerClass("ButtonIndexRecorder");
    for (const char* selector :
         {"actionSheet:clickedButtonAtIndex:", "alertView:clickedButtonAtIndex:"}) {
      // Both selectors share one body; cmd tells which one arrived.
      c->define(selector, [](const objc::id& self, std::string_view cmd, const objc::Args& args) {
        auto sender = objc::as<LegacyAlert>(args[0]);
        // Stores "selector tag index title" under the key "last", for example
        // "actionSheet:clickedButtonAtIndex: 1323 2 PDF".
        self->setAssociated(std::string("last"),
                            std::string(cmd) + " " + std::to_string(sender->tag()) + " " +
                                std::to_string(args[1].integerValue()) + " " +
                                sender->buttonTitleAtIndex(args[1].integerValue()));
        return ns::Value();
      });
    }
    return c;
  }();
  return cls;
}

TEST(UIAlertController, OlderSheetsAndAlertsNumberTheirButtonsAsThePlatformDoes) {
  auto delegate = objc::createInstance(delegateClass());
  struct Case {
    const char* name;
    std::shared_ptr<LegacyAlert> alert;
    std::vector<std::string> expected;
    int64_t cancelIndex;
  };
  // Cancel given at creation with other buttons: last. Buttons added later: appended after it.
  auto sort = std::make_shared<UIActionSheet>("", delegate, "Cancel", "",
                                              std::vector<std::string>{"Ascending", "Descending"});
  // With only Cancel given, Cancel takes index 0, and CSV, PDF and Text added afterwards become 1,
  // 2 and 3.
  auto format =
      std::make_shared<UIActionSheet>("", delegate, "Cancel", "", std::vector<std::string>{});
  for (const char* name : {"CSV", "PDF", "Text"}) format->addButtonWithTitle(name);
  auto destructive = std::make_shared<UIActionSheet>("", delegate, "Cancel", "Delete",
                                                     std::vector<std::string>{"Share"});
  auto alertView = std::make_shared<UIAlertView>("Error", "No space", delegate, "Close",
                                                 std::vector<std::string>{"Retry"});
  std::vector<Case> cases = {
      {"sort sheet", sort, {"Ascending", "Descending", "Cancel"}, 2},
      {"format sheet", format, {"Cancel", "CSV", "PDF", "Text"}, 0},
      {"destructive sheet", destructive, {"Delete", "Share", "Cancel"}, 2},
      {"alert view", alertView, {"Close", "Retry"}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.alert->buttonTitles(), c.expected);
    EXPECT_EQ(c.alert->cancelButtonIndex(), c.cancelIndex);
  }

  format->setTag(1323);
  format->show();
  // The most recently shown alert is last in the list.
  EXPECT_EQ(LegacyAlert::visibleAlerts().back(), format);
  // Index 2 is PDF in the format sheet.
  EXPECT_TRUE(format->tapButton(2));
  EXPECT_EQ(delegate->associated(std::string("last")),
            ns::Value("actionSheet:clickedButtonAtIndex: 1323 2 PDF"));
  // tapButton closed the sheet, which removed it from the list.
  EXPECT_TRUE(LegacyAlert::visibleAlerts().empty());
  // Refused because the sheet is no longer visible, even though index 1 exists.
  EXPECT_FALSE(format->tapButton(1));  // gone

  alertView->setTag(400);
  alertView->show();
  // The alert has only two buttons, so index 5 is out of range and nothing is reported.
  EXPECT_FALSE(alertView->tapButton(5));
  EXPECT_TRUE(alertView->tapButton(0));
  EXPECT_EQ(delegate->associated(std::string("last")),
            ns::Value("alertView:clickedButtonAtIndex: 400 0 Close"));
}

TEST(UIAlertController, ActionsKeepTheirOrderAndStylesAndAHandlerRunsAfterTheAlertIsGone) {
  auto presenter = std::make_shared<UIViewController>();
  auto sheet = UIAlertController::make("", "", UIAlertControllerStyle::ActionSheet);
  std::vector<std::string> chosen;
  bool goneWhenHandled = false;
  for (const char* title : {"CSV", "PDF", "Text"}) {
    sheet->addAction(UIAlertAction::make(title, UIAlertActionStyle::Default,
                                         [&](const std::shared_ptr<UIAlertAction>& action) {
                                           chosen.push_back(action->title());
                                           // Records whether the presenter had already let go of
                                           // the sheet when the handler ran.
                                           goneWhenHandled = !presenter->presentedViewController();
                                         }));
  }
  sheet->addAction(UIAlertAction::make("Cancel", UIAlertActionStyle::Cancel));
  // Refused because a Cancel action already exists, which leaves four actions.
  sheet->addAction(UIAlertAction::make("Second cancel", UIAlertActionStyle::Cancel));  // refused
  ASSERT_EQ(sheet->actions().size(), 4u);
  EXPECT_EQ(sheet->actions()[3]->style(), UIAlertActionStyle::Cancel);

  ASSERT_TRUE(presenter->presentViewController(sheet, false));
  // Index 1 is the PDF action.
  EXPECT_TRUE(sheet->tapAction(sheet->actions()[1]));
  EXPECT_EQ(chosen, std::vector<std::string>{"PDF"});
  EXPECT_TRUE(goneWhenHandled);
  EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace uikit

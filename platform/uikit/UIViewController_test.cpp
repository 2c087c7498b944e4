/*
 * Tests of the controller lifecycle's order, navigation push and pop, the presentation rules, the
 * back gesture's delegate and memory warnings. All are observed through a registered subclass
 * whose lifecycle methods append "<name> <selector>" to one process-wide journal. Each test builds
 * a navigation controller around recorders and puts it on screen through a window or the
 * application. It drains the journal with takeJournal, performs a step, and compares the lines
 * that step produced. Because the journal is shared static state, each test drains it before the
 * step it checks.
 */
#include "platform/uikit/UIViewController.h"

#include <gtest/gtest.h>

#include "platform/dispatch/MainLoop.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UINavigationController.h"

namespace uikit {
namespace {

// A controller class whose lifecycle methods write "<name> <selector>" to a shared journal and
// then call the inherited implementation, as a product subclass does.
std::vector<std::string>& journal() {
  // A function-local static, so every recorder writes to the same vector; only takeJournal empties
  // it.
  static std::vector<std::string> lines;
  return lines;
}

objc::Class* recorderClass() {
  // Built once, on the first call; registerClasses() runs first so that "UIViewController" exists
  // to be named as the superclass.
  static objc::Class* cls = [] {
    registerClasses();
    objc::Class* c = objc::registerClass("LifecycleRecorder", "UIViewController");
    for (const char* selector :
         {"loadView", "viewDidLoad", "viewWillAppear:", "viewDidAppear:", "viewWillDisappear:",
          "viewDidDisappear:", "didReceiveMemoryWarning"}) {
      // Each closure captures c so that sendSuper starts its lookup above LifecycleRecorder and
      // the base behaviour still runs, such as loadView making the default view. The line is
      // written before the super call, so "root loadView" comes before anything that loadView
      // itself triggers.
      c->define(selector, [c](const objc::id& self, std::string_view cmd, const objc::Args& args) {
        journal().push_back(self->associated(std::string("name")).description() + " " +
                            std::string(cmd));
        return objc::sendSuper(self, c, cmd, args);
      });
    }
    return c;
  }();
  return cls;
}

std::shared_ptr<UIViewController> recorder(const std::string& name) {
  // A plain UIViewController whose class is the recorder class, so the lifecycle messages it sends
  // reach the closures above, which read the name back from this associated value.
  auto controller = std::make_shared<UIViewController>(recorderClass());
  controller->setAssociated(std::string("name"), name);
  return controller;
}

std::vector<std::string> takeJournal() {
  // Drains the main queue first so that the second halves of animated transitions and their
  // completions are recorded. It then copies and clears the journal, so each call returns only
  // what happened since the previous one.
  dispatch::runMainQueueUntilIdle();
  auto lines = journal();
  journal().clear();
  return lines;
}

TEST(UIViewController, PushAndPopRunTheLifecycleInThePlatformsOrder) {
  auto root = recorder("root");
  auto navigation = UINavigationController::withRoot(root);
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  EXPECT_EQ(takeJournal(),
            (std::vector<std::string>{"root loadView", "root viewDidLoad",
                                      "root viewWillAppear:", "root viewDidAppear:"}));

  // The same push and pop run twice on one stack; the expected journals are identical because
  // takeJournal waits out the animation.
  for (bool animated : {false, true}) {
    SCOPED_TRACE(animated ? "animated" : "not animated");
    auto second = recorder("second");
    navigation->pushViewController(second, animated);
    EXPECT_EQ(second->navigationController(), navigation);
    EXPECT_EQ(takeJournal(),
              (std::vector<std::string>{"second loadView", "second viewDidLoad",
                                        "root viewWillDisappear:", "second viewWillAppear:",
                                        "root viewDidDisappear:", "second viewDidAppear:"}));
    EXPECT_TRUE(navigation->interactivePopAllowed());
    // The back title falls back to "Back" because the previous controller, root, has no title
    // here.
    EXPECT_EQ(navigation->backButtonTitle(), std::optional<std::string>("Back"));

    EXPECT_EQ(navigation->popViewControllerAnimated(animated), second);
    EXPECT_EQ(takeJournal(),
              (std::vector<std::string>{"second viewWillDisappear:", "root viewWillAppear:",
                                        "second viewDidDisappear:", "root viewDidAppear:"}));
    // Popping detaches the controller from its navigation controller.
    EXPECT_EQ(second->parentViewController(), nullptr);
  }
  EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr);  // the root stays
  EXPECT_FALSE(navigation->interactivePopAllowed());
}

TEST(UIViewController, PopToRootTakesEveryControllerAboveIt) {
  auto root = recorder("root");
  auto navigation = UINavigationController::withRoot(root);
  root->setTitle("Inbox");
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  auto a = recorder("a");
  auto b = recorder("b");
  navigation->pushViewController(a, false);
  navigation->pushViewController(b, false);
  navigation->pushViewController(b, false);  // refused: already on the stack
  EXPECT_EQ(navigation->backButtonTitle(), std::optional<std::string>("Back"));
  // Clears the setup lines so that only pop-to-root's transition is compared.
  takeJournal();

  auto popped = navigation->popToRootViewControllerAnimated(false);
  // The popped controllers come back in stack order, bottom first.
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{a, b}));
  // Only the visible top and the new top take part in the transition.
  EXPECT_EQ(takeJournal(),
            (std::vector<std::string>{"b viewWillDisappear:", "root viewWillAppear:",
                                      "b viewDidDisappear:", "root viewDidAppear:"}));
  navigation->pushViewController(a, false);
  // Now the previous controller is the titled root, so its title "Inbox" replaces "Back".
  EXPECT_EQ(navigation->backButtonTitle(), std::optional<std::string>("Inbox"));
}

TEST(UIViewController, PresentingWhilePresentingFailsAndDismissalCallsTheCompletionAfter) {
  auto root = recorder("root");
  auto navigation = UINavigationController::withRoot(root);
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  takeJournal();

  auto first = UIAlertController::make("One", "", UIAlertControllerStyle::Alert);
  auto second = UIAlertController::make("Two", "", UIAlertControllerStyle::Alert);
  int completions = 0;
  // Sent to the child, but the navigation controller, as the outermost parent, becomes the
  // presenter. The animated completion only runs once the main queue runs.
  EXPECT_TRUE(root->presentViewController(first, true, [&] { ++completions; }));
  // The child presents through its navigation controller, which now presents.
  EXPECT_EQ(navigation->presentedViewController(), first);
  EXPECT_EQ(first->presentingViewController(), navigation);
  // Both refusals leave their completions uncalled, so after the queue drains the count is 1, not
  // 11.
  EXPECT_FALSE(root->presentViewController(second, false, [&] { completions += 10; }));
  EXPECT_FALSE(navigation->presentViewController(second, false));
  dispatch::runMainQueueUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(window->frontmostViewController(), first);

  bool dismissed = false;
  // The animated dismissal's completion waits for the main queue; by the time it runs, the context
  // no longer presents anything.
  first->dismissViewControllerAnimated(true, [&] {
    dismissed = true;
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
  });
  EXPECT_FALSE(dismissed);
  // Still on its way out: a new presentation is refused until the animation ends.
  EXPECT_FALSE(root->presentViewController(second, false));
  dispatch::runMainQueueUntilIdle();
  EXPECT_TRUE(dismissed);
  // Once the animation has ended, the same context accepts a new presentation.
  EXPECT_TRUE(root->presentViewController(second, false));
  EXPECT_EQ(window->frontmostViewController(), second);
  // The presenter's own screen neither disappeared nor appeared again.
  EXPECT_EQ(takeJournal(), std::vector<std::string>{});
}

// No window is needed here: with two controllers on the stack, the interactive transition object
// is an instance of the runtime class, so a message sent through the runtime reaches it and
// answers true.
TEST(UIViewController, TheInteractiveBackGestureFollowsItsHookableDelegate) {
  auto navigation = UINavigationController::withRoot(recorder("root"));
  navigation->pushViewController(recorder("top"), false);
  EXPECT_TRUE(navigation->interactivePopAllowed());
  objc::Class* cls = objc::objc_getClass("_UINavigationInteractiveTransition");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(navigation->interactiveTransition()->getClass(), cls);
  EXPECT_TRUE(objc::sendBool(navigation->interactiveTransition(),
                             "gestureRecognizerShouldBegin:", {ns::Value()}));
}

// The warning is expected to reach the root and the presented modal, but not a child whose view
// was never loaded.
TEST(UIViewController, AMemoryWarningReachesEveryLoadedController) {
  auto root = recorder("root");
  auto navigation = UINavigationController::withRoot(root);
  auto window = UIApplication::sharedApplication().launchWithRootViewController(navigation);
  auto presented = recorder("modal");
  root->presentViewController(presented, false);
  auto never = recorder("unloaded");
  navigation->addChildViewController(never);
  takeJournal();
  UIApplication::sharedApplication().simulateMemoryWarning();
  auto lines = takeJournal();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "root didReceiveMemoryWarning"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "modal didReceiveMemoryWarning"), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "unloaded didReceiveMemoryWarning"), lines.end());
}

}  // namespace
}  // namespace uikit

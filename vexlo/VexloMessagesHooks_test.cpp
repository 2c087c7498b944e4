/*
 * Checks that the Messages hooks let a back swipe start only when a screen lies below the top one
 * and the top has appeared, and that a navigation controller of another class keeps the system's
 * answer. A temporary device posing as Messages installs the hooks once, and everyAnswer then
 * sends each question of kBackSwipeQuestions to the interactive transition with empty arguments.
 */
#include <gtest/gtest.h>

#include "platform/chatkit/ChatKitHostClasses.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UINavigationController.h"
#include "vexlo/VexloTestSupport.h"

namespace {

// True only if every question answers yes; the && stops sending questions after the first no.
bool everyAnswer(const std::shared_ptr<uikit::UINavigationController>& navigation) {
  bool all = true;
  for (const char* question : vexlo_test::kBackSwipeQuestions) {
    // Asked as the system asks, with the gesture (and touch): none will do here.
    const objc::Args arguments(objc::argumentCount(question));
    all = all && objc::sendBool(navigation->interactiveTransition(), question, arguments);
  }
  return all;
}

TEST(VexloBackSwipe, AllowedInMessagesWhenAScreenLiesBelowAndNothingMoves) {
  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
  vexlo_test::installMessagesHooksOnce();

  auto messages = std::make_shared<uikit::UINavigationController>(
      objc::objc_getClass("CKNavigationController"));
  auto other = std::make_shared<uikit::UINavigationController>();
  for (const auto& navigation : {messages, other}) {
    navigation->pushViewController(std::make_shared<uikit::UIViewController>(), false);
    // Ends the first appearance so that, further down, only the number of screens decides.
    uikit::appearanceTransition(navigation, true, false);
  }
  EXPECT_FALSE(everyAnswer(messages)) << "only one screen";
  for (const auto& navigation : {messages, other})
    navigation->pushViewController(std::make_shared<uikit::UIViewController>(), false);
  EXPECT_TRUE(everyAnswer(messages));
  EXPECT_FALSE(everyAnswer(other)) << "another app's navigation keeps the system's answer";

  // A push still under way: the new top has not appeared yet.
  messages->pushViewController(std::make_shared<uikit::UIViewController>(), true);
  EXPECT_FALSE(messages->topViewController()->isVisible());
  EXPECT_FALSE(everyAnswer(messages));
}

}  // namespace

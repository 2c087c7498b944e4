#include <gtest/gtest.h>

#include "platform/chatkit/ChatKitHostClasses.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UINavigationController.h"
#include "vexlo/VexloBootstrap.h"

namespace {

const char* const kQuestions[] = {
    "gestureRecognizer:shouldReceiveTouch:",
    "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:",
    "gestureRecognizerShouldBegin:"};

bool everyAnswer(const std::shared_ptr<uikit::UINavigationController>& navigation) {
  bool all = true;
  for (const char* question : kQuestions)
    all = all && objc::sendBool(navigation->interactiveTransition(), question);
  return all;
}

TEST(VexloBackSwipe, AllowedInMessagesWhenAScreenLiesBelowAndNothingMoves) {
  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
  uikit::registerClasses();
  chatkit::registerHostClasses("13.0");
  // The system refuses the swipe here (as it does when the bar is hidden), so the answers are
  // the tweak's own.
  objc::Class* transition = objc::objc_getClass("_UINavigationInteractiveTransition");
  for (const char* question : kQuestions) {
    objc::replaceMethod(
        transition, question,
        [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(false); });
  }
  installCommonMessagesHooks();

  auto messages = std::make_shared<uikit::UINavigationController>(
      objc::objc_getClass("CKNavigationController"));
  auto other = std::make_shared<uikit::UINavigationController>();
  for (const auto& navigation : {messages, other}) {
    navigation->pushViewController(std::make_shared<uikit::UIViewController>(), false);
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

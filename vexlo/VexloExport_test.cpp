// Continue and the balloon menu in one Messages process on the shared message fixture: one
// gathering per Continue however often it is tapped, no progress display left behind when
// selection mode is off, and no balloon menu while selecting.
#include "vexlo/VexloExport.h"

#include <gtest/gtest.h>

#include "libvexlo/VXReportGenerationViewController.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsHud.h"
#include "platform/chatkit/CKTranscriptCollectionViewController.h"
#include "platform/chatkit/ChatKitHostClasses.h"
#include "platform/chatkit/MessagesApplication.h"
#include "platform/chatkit/MessagesFixture.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UINavigationController.h"
#include "vexlo/Vexlo.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTestSupport.h"

namespace {

// The background work is done and the main queue has run everything it handed back (the
// progress display, the hand-off).
bool settled() {
  for (int round = 0; round < 3; ++round) {
    if (!dispatch::runMainLoopUntil([] { return dispatch::globalQueueOutstandingBlocks() == 0; },
                                    20))
      return false;
    dispatch::runMainQueueUntilIdle();
  }
  return dispatch::globalQueueOutstandingBlocks() == 0;
}

size_t reportScreens(const std::shared_ptr<uikit::UINavigationController>& navigation) {
  size_t count = 0;
  for (const auto& controller : navigation->viewControllers())
    count += objc::as<VXReportGenerationViewController>(objc::id(controller)) ? 1 : 0;
  return count;
}

// The Messages app with the tweak on a device holding the shared fixture, the group open.
class MessagesWithTweak : public ::testing::Test {
 protected:
  void SetUp() override {
    ck::fixture::writeMessages();
    checkAndCreateSettingsFile("/var/mobile/Library/Preferences/com.kelbrin.vexlo.plist");
    VexloSettings::sharedSettings().loadSettings();
    vexlo_test::installMessagesHooksOnce();
    ck::MessagesApplication::launch();
    std::shared_ptr<ck::CKConversation> group;
    for (const auto& conversation : ck::MessagesApplication::conversations()) {
      if (conversation->displayName() == ck::fixture::kGroupName) group = conversation;
    }
    ASSERT_TRUE(group);
    ASSERT_TRUE(ck::MessagesApplication::openConversation(group));
  }

  device::TemporaryDevice device{{device::kMessages, "13.0", std::nullopt, 2.0}};
};

TEST_F(MessagesWithTweak, OneGatheringPerContinueAndNoDisplayLeftWhenSelectionIsOff) {
  auto navigation = ck::MessagesApplication::navigationController();
  ASSERT_TRUE(settled());
  objc::id chat = navigation->topViewController();
  objc::id canvas = objc::sendObject(chat, "navbarCanvasViewController");

  objc::send(canvas, "setEditingMode:all:", {true, false});
  auto view = objc::sendAs<uikit::UICollectionView>(
      objc::sendObject(chat, "collectionViewController"), "collectionView");
  ASSERT_TRUE(view);
  view->tapItem({0, 2});
  view->tapItem({0, 5});
  // Two taps before the first gathering has run: one report screen.
  objc::send(chat, "continueButtonClicked:", {ns::Value()});
  objc::send(chat, "continueButtonClicked:", {ns::Value()});
  ASSERT_TRUE(settled());
  EXPECT_EQ(reportScreens(navigation), 1u);
  EXPECT_EQ(objc::as<VXReportGenerationViewController>(objc::id(navigation->topViewController()))
                ->selectedRecords()
                .records.array()
                ->size(),
            2u);
  EXPECT_EQ(vexlo_state::selectionMode(), vexlo_state::kOff);

  // Selection mode off: nothing is gathered, and the progress display goes again.
  navigation->popViewControllerAnimated(false);
  ASSERT_TRUE(settled());
  objc::send(chat, "continueButtonClicked:", {ns::Value()});
  ASSERT_TRUE(settled());
  EXPECT_FALSE(VexloUtils::isHudShowing());
  EXPECT_EQ(reportScreens(navigation), 0u);
}

// A long press on a balloon shows its menu, except in selection mode, where a press ticks.
TEST_F(MessagesWithTweak, TheBalloonMenuIsHeldBackInSelectionModeOnly) {
  ASSERT_TRUE(settled());
  objc::id chat = ck::MessagesApplication::navigationController()->topViewController();
  auto transcript =
      objc::as<uikit::UIViewController>(objc::sendObject(chat, "collectionViewController"));
  ASSERT_TRUE(transcript);
  auto view = objc::sendAs<uikit::UICollectionView>(objc::id(transcript), "collectionView");
  ASSERT_TRUE(view);
  auto pressBalloon = [&] {
    auto cell =
        objc::as<ck::CKTranscriptBalloonCell>(objc::id(view->cellForItemAtIndexPath({0, 3})));
    if (!cell) return false;
    objc::send(cell->balloonView(), "showMenu");
    const bool shown = transcript->presentedViewController() != nullptr;
    if (shown) transcript->dismissViewControllerAnimated(false);
    return shown;
  };

  EXPECT_TRUE(pressBalloon());
  objc::send(objc::sendObject(chat, "navbarCanvasViewController"),
             "setEditingMode:all:", {true, true});
  EXPECT_FALSE(pressBalloon());
  objc::send(chat, "clearSelection");
  objc::send(objc::sendObject(chat, "navbarCanvasViewController"),
             "setEditingMode:all:", {false, false});
  EXPECT_TRUE(pressBalloon());
}

}  // namespace

/*
 * Registers the host application's classes for a system version string. The interface, model and
 * transcript classes are always registered, and a factory for "CKNavigationController" is added
 * when registerClass answers a class. After that it registers either the chat controller (system
 * 10 and later) or the transcript controller (before 10), with a factory that builds it by name.
 */
#include "platform/chatkit/ChatKitHostClasses.h"

#include "platform/chatkit/CKChatController.h"
#include "platform/chatkit/CKConversation.h"
#include "platform/chatkit/CKTranscriptController.h"
#include "platform/chatkit/ChatKitObjects.h"
#include "platform/chatkit/HostMethods.h"
#include "platform/device/SystemVersion.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UIKitFactory.h"
#include "platform/uikit/UINavigationController.h"

namespace chatkit {

void registerHostClasses(const std::string& systemVersion) {
  // Only the major number matters: "9.3" gives 9 and takes the transcript branch, while "13.0"
  // gives 13 and takes the chat-controller branch.
  const int major = device::SystemVersion::parse(systemVersion).major;
  uikit::registerClasses();
  ck::registerModelClasses();
  ck::registerTranscriptClasses();
  ck::CKPendingConversation::staticClass();
  if (objc::registerClass("CKNavigationController", "UINavigationController")) {
    uikit::registerFactory("CKNavigationController", [] {
      return std::make_shared<uikit::UINavigationController>(
          objc::objc_getClass("CKNavigationController"));
    });
  }
  if (major >= 10) {
    ck::registerChatControllerClasses();
    uikit::registerFactory("CKChatController",
                           [] { return std::make_shared<ck::CKChatController>(); });
    // On 10 and later, a conversation answers moreMessagesToLoad from its IMChat, and false when
    // it has none.
    ck::detail::defineOn<ck::CKConversation>(
        objc::objc_getClass("CKConversation"), "moreMessagesToLoad",
        [](const objc::id& self, std::string_view, const objc::Args&) {
          auto chat = objc::as<ck::CKConversation>(self)->imChat();
          return ns::Value(chat && chat->hasMoreMessagesToLoad());
        });
  } else {
    // The major version is passed down so the entry view gets the knockout selector of that
    // system.
    ck::registerTranscriptControllerClasses(major);
    uikit::registerFactory("CKTranscriptController",
                           [] { return std::make_shared<ck::CKTranscriptController>(); });
  }
}

}  // namespace chatkit

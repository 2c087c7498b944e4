#include "platform/chatkit/ChatKitHostClasses.h"

#include <cstdlib>

#include "platform/runtime/Runtime.h"

namespace chatkit {

namespace {

using objc::Args;
using objc::id;

// A host method whose work is only its effect on the screen the host draws: answers nothing.
void defineScreenMethods(objc::Class* cls, std::initializer_list<const char*> selectors) {
  for (const char* selector : selectors) {
    cls->define(selector, [](const id&, std::string_view, const Args&) { return ns::Value(); });
  }
}

// The host keeps its own selection of items, which its editing mode shows.
void defineSelection(objc::Class* cls) {
  cls->define("selectedItems", [](const id& self, std::string_view, const Args&) {
    ns::Value items = self->associated("selectedItems");
    return items.isNull() ? ns::Value(ns::Array{}) : items;
  });
  cls->define("chatItems", [](const id& self, std::string_view, const Args&) {
    ns::Value items = self->associated("chatItems");
    return items.isNull() ? ns::Value(ns::Array{}) : items;
  });
}

void registerTranscriptController() {
  objc::Class* cls = objc::registerClass("CKTranscriptController", "UIViewController");
  if (!cls) return;
  defineScreenMethods(
      cls, {"updateNavigationButtons", "_updateActionsToolbarItems", "cancelButtonClicked:",
            "actionButtonClicked:", "transcriptCollectionViewController:didSelectItemAtIndexPath:",
            "transcriptCollectionViewController:didDeselectItemAtIndexPath:"});
}

void registerChatControllers() {
  if (objc::Class* chat = objc::registerClass("CKChatController", "UIViewController")) {
    defineScreenMethods(
        chat, {"_backbuttonPressed", "transcriptCollectionViewController:didSelectItemAtIndexPath:",
               "transcriptCollectionViewController:didDeselectItemAtIndexPath:"});
    chat->define("navbarCanvasViewController", [](const id& self, std::string_view, const Args&) {
      return self->associated("navbarCanvasViewController");
    });
  }
  if (objc::Class* input = objc::registerClass("CKChatInputController", "NSObject")) {
    defineScreenMethods(input,
                        {"_deferredDismissToKeyboardAndFocusEntryView:", "setKeyboardIsHiding:"});
    input->define("delegate", [](const id& self, std::string_view, const Args&) {
      return self->associated("delegate");
    });
  }
  if (objc::Class* canvas =
          objc::registerClass("CKNavbarCanvasViewController", "UIViewController")) {
    defineScreenMethods(canvas, {"_buttonPressed:"});
  }
}

}  // namespace

void registerHostClasses(const std::string& systemVersion) {
  const double version = std::strtod(systemVersion.c_str(), nullptr);
  if (objc::Class* transcript = objc::registerClass("CKTranscriptCollectionViewController",
                                                    "UICollectionViewController")) {
    defineSelection(transcript);
    defineScreenMethods(
        transcript,
        {"loadEarlierMessages", "touchUpInsideHeaderCellLoadMoreButton:",
         "collectionView:cellForItemAtIndexPath:", "collectionView:isEditableItemAtIndexPath:"});
  }
  if (objc::Class* balloon = objc::registerClass("CKBalloonView", "UIView")) {
    defineScreenMethods(balloon, {"showMenu"});
  }
  if (version < 10.0) {
    registerTranscriptController();
  } else {
    registerChatControllers();
  }
}

}  // namespace chatkit

// The transcript hooks of system 10 and later, on CKChatController and the navigation bar's
// canvas controller.
#include "platform/foundation/Log.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloState.h"

namespace {

using namespace vexlo_hooks;
using objc::Args;
using objc::id;
using objc::IMP;

constexpr const char* kInput = "CKChatInputController";
constexpr const char* kChat = "CKChatController";
constexpr const char* kNavbar = "CKNavbarCanvasViewController";

// The previous implementations. Never destroyed: hooks stay for the life of the process, and a
// hooked method may still run on another thread while the process exits.
PreviousImplementation deferredDismissOriginal;
PreviousImplementation keyboardHidingOriginal;
PreviousImplementation backOriginal;
PreviousImplementation didSelectOriginal;
PreviousImplementation didDeselectOriginal;
PreviousImplementation layoutOriginal;
PreviousImplementation buttonPressedOriginal;

const char kButtonKey = 0;  // the extension's button, associated with the canvas controller

// The canvas controller of the chat controller's navigation bar, where the extension's button is.
id navbarCanvas(const id& chat) { return objc::sendObject(chat, "navbarCanvasViewController"); }

void setButtonEnabled(const id& chat, bool enabled) {
  objc::send(chat, "enableORDisableVexloButton:", {enabled});
}

IMP forwardToNavbar(const char* selector) {
  return [selector](const id& self, std::string_view, const Args&) {
    objc::send(navbarCanvas(self), selector);
    return ns::Value();
  };
}

IMP toggling(IMP* original, void (*toggle)(int64_t)) {
  return [original, toggle](const id& self, std::string_view cmd, const Args& args) {
    ns::Value result = callOriginal(*original, self, cmd, args);
    if (args.size() > 1) toggle(vexlo_selection::itemIndex(args[1]));
    objc::send(self, "updateContinueButton");
    return result;
  };
}

}  // namespace

void installChatControllerHooks() {
  hook(
      kInput, "_deferredDismissToKeyboardAndFocusEntryView:",
      [](const id& self, std::string_view cmd, const Args& args) {
        setButtonEnabled(objc::sendObject(self, "delegate"), false);
        return callOriginal(deferredDismissOriginal, self, cmd, args);
      },
      &deferredDismissOriginal);
  hook(
      kInput, "setKeyboardIsHiding:",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(keyboardHidingOriginal, self, cmd, args);
        setButtonEnabled(objc::sendObject(self, "delegate"), !args.empty() && args[0].boolValue());
        return result;
      },
      &keyboardHidingOriginal);

  hook(
      kChat, "_backbuttonPressed",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(backOriginal, self, cmd, args);
        objc::send(self, "clearSelection");
        if (id canvas = navbarCanvas(self)) canvas->setAssociated(&kButtonKey, ns::Value());
        return result;
      },
      &backOriginal);
  hook(kChat, "transcriptCollectionViewController:didSelectItemAtIndexPath:",
       toggling(&didSelectOriginal, vexlo_selection::itemSelected), &didSelectOriginal);
  hook(kChat, "transcriptCollectionViewController:didDeselectItemAtIndexPath:",
       toggling(&didDeselectOriginal, vexlo_selection::itemDeselected), &didDeselectOriginal);
  add(kChat, "clearSelection", [](const id&, std::string_view, const Args&) {
    vexlo_state::clearSelection();
    return ns::Value();
  });
  add(kChat, "updateContinueButton", forwardToNavbar("updateContinueButton"));
  add(kChat, "updateSelectButtonStatus", forwardToNavbar("updateSelectButtonStatus"));
  add(kChat, "continueButtonClicked:", [](const id&, std::string_view, const Args&) {
    return ns::Value();
  });
  add(kChat, "enableORDisableVexloButton:", [](const id& self, std::string_view, const Args& args) {
    id button = objc::sendObject(navbarCanvas(self), "vexloButton");
    objc::send(button, "setEnabled:", {!args.empty() && args[0].boolValue()});
    return ns::Value();
  });

  hook(
      kNavbar, "viewDidLayoutSubviews",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(layoutOriginal, self, cmd, args);
        objc::send(self, "updateNavigationButtons");
        return result;
      },
      &layoutOriginal);
  add(kNavbar, "vexloButton", [](const id& self, std::string_view, const Args&) {
    ns::Value button = self->associated(&kButtonKey);
    if (button.isNull()) {
      objc::Class* buttonClass = objc::objc_getClass("UIButton");
      if (!buttonClass) return ns::Value();
      button = objc::box(objc::createInstance(buttonClass));
      self->setAssociated(&kButtonKey, button);
    }
    return button;
  });
  // Added over the inherited callbacks, so they must run the inherited ones too: the host's own
  // appearance work would be lost otherwise.
  objc::Class* navbar = objc::objc_getClass(kNavbar);
  add(kNavbar,
      "viewDidDisappear:", [navbar](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = objc::sendSuper(self, navbar, cmd, args);
        vexlo_state::withSelection([](vexlo_state::Selection& s) { s.shouldUpdateNavBar = false; });
        return result;
      });
  add(kNavbar, "viewWillAppear:", [navbar](const id& self, std::string_view cmd, const Args& args) {
    ns::Value result = objc::sendSuper(self, navbar, cmd, args);
    objc::send(self, "updateNavigationButtons");
    return result;
  });
  add(kNavbar, "updateNavigationButtons", [](const id& self, std::string_view, const Args&) {
    ns::log::plain("\x1b[1;36m[%@] \x1b[m\x1b[0;36m%@:%@\x1b[m \x1b[0;30;46m%@:\x1b[m %@", "Vexlo",
                   "vexlo/Vexlo", __LINE__, "DEBUG",
                   "-[" + self->description().substr(1, self->description().size() - 2) +
                       " updateNavigationButtons]");
    return ns::Value();
  });
  hook(
      kNavbar, "_buttonPressed:",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(buttonPressedOriginal, self, cmd, args);
        vexlo_state::clearSelection();
        objc::send(self, "updateNaviagtionBarButtonItems");
        return result;
      },
      &buttonPressedOriginal);
  add(kNavbar,
      "selectOrDeselectAllButtonClicked:", [](const id& self, std::string_view, const Args&) {
        const bool all = vexlo_state::withSelection(
            [](vexlo_state::Selection& s) { return s.selctionMode == vexlo_state::kSelectAll; });
        objc::send(self, "setEditingMode:all:", {true, !all});
        return ns::Value();
      });
  add(kNavbar, "vexloButtonAction:", [](const id& self, std::string_view, const Args&) {
    objc::send(self, "setEditingMode:all:", {true, false});
    return ns::Value();
  });
  add(kNavbar, "cancelButtonPreseed:", [](const id& self, std::string_view, const Args&) {
    objc::send(self, "setEditingMode:all:", {false, false});
    return ns::Value();
  });
  add(kNavbar, "setEditingMode:all:", [](const id& self, std::string_view, const Args& args) {
    vexlo_selection::setEditingMode(!args.empty() && args[0].boolValue(),
                                    args.size() > 1 && args[1].boolValue());
    objc::send(self, "updateNaviagtionBarButtonItems");
    return ns::Value();
  });
  for (const char* selector :
       {"updateNaviagtionBarButtonItems", "updateSelectButtonStatus", "updateContinueButton"}) {
    add(kNavbar, selector, [](const id&, std::string_view, const Args&) {
      vexlo_state::withSelection([](vexlo_state::Selection& s) { s.shouldUpdateNavBar = false; });
      return ns::Value();
    });
  }
}

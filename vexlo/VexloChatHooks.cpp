// The transcript hooks of system 10 and later on the chat controller and its input controller;
// the navigation bar's part is in VexloNavbarHooks.cpp.
#include "platform/uikit/UIControl.h"
#include "vexlo/Vexlo.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloExport.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTranscript.h"

namespace {

using namespace vexlo_hooks;
using objc::Args;
using objc::id;
using objc::IMP;

constexpr const char* kInput = "CKChatInputController";
constexpr const char* kChat = "CKChatController";

// The previous implementations. Never destroyed: hooks stay for the life of the process, and a
// hooked method may still run on another thread while the process exits.
PreviousImplementation deferredDismissOriginal;
PreviousImplementation keyboardHidingOriginal;
PreviousImplementation backOriginal;
PreviousImplementation didSelectOriginal;
PreviousImplementation didDeselectOriginal;

id navbarCanvas(const id& chat) { return objc::sendObject(chat, "navbarCanvasViewController"); }

IMP forwardToNavbar(const char* selector) {
  return [selector](const id& self, std::string_view, const Args&) {
    objc::send(navbarCanvas(self), selector);
    return ns::Value();
  };
}

// Both tap hooks do the same: in selection mode a tap ticks or unticks the item in the tweak's
// sets and the host's own selection handling is left out.
IMP ticking(IMP* original) {
  return [original](const id& self, std::string_view cmd, const Args& args) {
    if (!isVexloEnabledMessages() || !vexlo_state::selectionModeIsOn() || args.size() < 2)
      return callOriginal(*original, self, cmd, args);
    vexlo_selection::tick(objc::asObject(args[0]), args[1]);
    objc::send(self, "updateSelectButtonStatus");
    objc::send(self, "updateContinueButton");
    return ns::Value();
  };
}

}  // namespace

void installChatControllerHooks() {
  // The keyboard: the extension's button is off while the keyboard comes up or goes away.
  hook(
      kInput, "_deferredDismissToKeyboardAndFocusEntryView:",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(deferredDismissOriginal, self, cmd, args);
        objc::send(objc::sendObject(self, "delegate"), "enableORDisableVexloButton:", {true});
        return result;
      },
      &deferredDismissOriginal);
  hook(
      kInput, "setKeyboardIsHiding:",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(keyboardHidingOriginal, self, cmd, args);
        objc::send(objc::sendObject(self, "delegate"),
                   "enableORDisableVexloButton:", {!args.empty() && args[0].boolValue()});
        return result;
      },
      &keyboardHidingOriginal);

  hook(
      kChat, "_backbuttonPressed",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(backOriginal, self, cmd, args);
        objc::send(self, "clearSelection");
        if (auto button = objc::as<uikit::UIView>(objc::send(navbarCanvas(self), "vexloButton")))
          button->removeFromSuperview();
        return result;
      },
      &backOriginal);
  hook(kChat,
       "transcriptCollectionViewController:didSelectItemAtIndexPath:", ticking(&didSelectOriginal),
       &didSelectOriginal);
  hook(kChat, "transcriptCollectionViewController:didDeselectItemAtIndexPath:",
       ticking(&didDeselectOriginal), &didDeselectOriginal);
  add(kChat, "clearSelection", [](const id&, std::string_view, const Args&) {
    vexlo_state::withSelection([](vexlo_state::Selection& s) { vexlo_state::clear(s); });
    return ns::Value();
  });
  add(kChat, "updateContinueButton", forwardToNavbar("updateContinueButton"));
  add(kChat, "updateSelectButtonStatus", forwardToNavbar("updateSelectButtonStatus"));
  add(kChat, "continueButtonClicked:", [](const id& self, std::string_view, const Args&) {
    vexlo_export::continueButtonClicked(self, false);
    return ns::Value();
  });
  // YES turns the button off (the keyboard is busy), NO on.
  add(kChat, "enableORDisableVexloButton:", [](const id& self, std::string_view, const Args& args) {
    if (!isVexloEnabledMessages()) return ns::Value();
    auto button = objc::as<uikit::UIControl>(objc::send(navbarCanvas(self), "vexloButton"));
    if (button) button->setEnabled(args.empty() || !args[0].boolValue());
    return ns::Value();
  });

  installNavbarCanvasHooks();
}

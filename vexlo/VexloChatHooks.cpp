// The transcript hooks of system 10 and later on the chat controller and its input controller;
// the navigation bar's part is in VexloNavbarHooks.cpp.
#include "platform/uikit/UIControl.h"
#include "vexlo/Vexlo.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloExport.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloSelectors.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTranscript.h"

namespace {

using namespace vexlo_hooks;
using objc::id;

// Host class names that the hooks and additions below are installed on.
constexpr const char* kInput = "CKChatInputController";
constexpr const char* kChat = "CKChatController";

// The chat controller's navigation-bar canvas controller, which answers for the extension button
// and the Continue and select-button updates.
id navbarCanvas(const id& chat) { return objc::sendObject(chat, "navbarCanvasViewController"); }

}  // namespace

void installChatControllerHooks() {
  // The keyboard: the extension's button is off while the keyboard comes up or goes away.
  hook(kInput, "_deferredDismissToKeyboardAndFocusEntryView:",
       [](const Original& original, const id& self, const ns::Value& /*focus*/) {
         // The host's dismissal runs first, then the delegate is told the keyboard is busy (true),
         // which turns the extension button off.
         ns::Value result = original();
         objc::send(objc::sendObject(self, "delegate"), vexlo_sel::enableORDisableVexloButton,
                    {true});
         return result;
       });
  hook(kInput, "setKeyboardIsHiding:", [](const Original& original, const id& self, bool hiding) {
    ns::Value result = original();
    // The hiding flag is passed straight through. The button is off while the keyboard hides and
    // on again once hiding becomes false.
    objc::send(objc::sendObject(self, "delegate"), vexlo_sel::enableORDisableVexloButton, {hiding});
    return result;
  });

  hook(kChat, "_backbuttonPressed", [](const Original& original, const id& self) {
    // The selection is emptied on leaving the chat. If the canvas returns a view for the extension
    // button, that view is taken off its superview.
    ns::Value result = original();
    objc::send(self, vexlo_sel::clearSelection);
    if (auto button =
            objc::as<uikit::UIView>(objc::send(navbarCanvas(self), vexlo_sel::vexloButton)))
      button->removeFromSuperview();
    return result;
  });
  // Selecting and deselecting a transcript item both go to the same handler, which updates the
  // ticks.
  hook(kChat, vexlo_sel::transcriptCollectionViewControllerDidSelectItemAtIndexPath,
       vexlo_selection::tickInSelectionMode);
  hook(kChat, vexlo_sel::transcriptCollectionViewControllerDidDeselectItemAtIndexPath,
       vexlo_selection::tickInSelectionMode);
  add(kChat, vexlo_sel::clearSelection, [](const id&) {
    // The shared selection state is emptied inside withSelection, the one place it is changed.
    vexlo_state::withSelection([](vexlo_state::Selection& s) { vexlo_state::clear(s); });
  });
  // Both added methods only forward to the canvas, which owns the navigation-bar buttons.
  add(kChat, vexlo_sel::updateContinueButton,
      [](const id& self) { objc::send(navbarCanvas(self), vexlo_sel::updateContinueButton); });
  add(kChat, vexlo_sel::updateSelectButtonStatus,
      [](const id& self) { objc::send(navbarCanvas(self), vexlo_sel::updateSelectButtonStatus); });
  add(kChat, vexlo_sel::continueButtonClicked, [](const id& self, const id& /*sender*/) {
    // false marks the system 10 and later chat controller, not the older transcript controller.
    vexlo_export::continueButtonClicked(self, false);
  });
  // YES turns the button off (the keyboard is busy), NO on.
  add(kChat, vexlo_sel::enableORDisableVexloButton, [](const id& self, bool busy) {
    // With the tweak off for Messages, the button is left as the host set it.
    if (!isVexloEnabledMessages()) return;
    auto button =
        objc::as<uikit::UIControl>(objc::send(navbarCanvas(self), vexlo_sel::vexloButton));
    if (button) button->setEnabled(!busy);
  });

  // The navigation-bar hooks are installed after the chat controller's own.
  installNavbarCanvasHooks();
}

// The navigation bar's part of selection mode on system 10 and later: the extension's button in
// the conversation's bar, its sheet, and the select-all toggle, "Continue" and cancel buttons
// that stand in for the host's editing controls.
#include <string>

#include "libvexlo/VXLog.h"
#include "libvexlo/VexloUtilsImages.h"
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIControl.h"
#include "vexlo/Vexlo.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloButtons.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloSelectors.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTranscript.h"

namespace {

using namespace vexlo_hooks;
using objc::id;
using uikit::UIButton;
using uikit::UIView;

// The host class that every hook and added method below is installed on.
constexpr const char* kNavbar = "CKNavbarCanvasViewController";

// Only its address matters, as the associated-object key.
const char kButtonKey = 0;  // the extension's button, kept with the canvas controller once made

id chatOf(const id& canvas) { return objc::sendObject(canvas, "delegate"); }
std::shared_ptr<UIView> viewOf(const id& controller) {
  return objc::sendAs<UIView>(controller, "view");
}
bool chatIsEditing(const id& canvas) {
  return objc::sendBool(chatOf(canvas), uikit::sel::isEditing);
}
std::shared_ptr<UIButton> extensionButton(const id& canvas) {
  return objc::as<UIButton>(objc::send(canvas, vexlo_sel::vexloButton));
}
// A null conversation counts as not pending.
bool isPending(const id& conversation) {
  return conversation && conversation->isKindOfClass("CKPendingConversation");
}

// Removes every subview carrying the tag, one per viewWithTag call. viewWithTag can answer the
// view itself when its own tag matches; removing it would not change that answer, so the loop
// stops there instead of spinning.
void removeTagged(const std::shared_ptr<UIView>& view, int64_t tag) {
  if (!view) return;
  while (auto found = view->viewWithTag(tag)) {
    if (found == view) return;
    found->removeFromSuperview();
  }
}

// Runs after every layout pass of the canvas. It first records the canvas as the current screen,
// so the switch follower can reach it even when no button exists. A button already shown is only
// taken away (for a pending conversation or while editing) unless a bar refresh is pending;
// otherwise it is framed beside the back button and added.
void updateNavigationButtons(const id& self) {
  VXLogLine("\x1b[1;36m[%s] \x1b[m\x1b[0;36m%s:%d\x1b[m \x1b[0;30;46m%s:\x1b[m %@", "Vexlo",
            "vexlo/Vexlo", __LINE__, "DEBUG",
            "-[" + self->description() + " updateNavigationButtons]");
  vexlo_selection::setCurrentScreen(self);
  auto button = extensionButton(self);
  // Without a button there is nothing to place or remove, and the selection is left as it is.
  if (!button) return;
  if (!isVexloEnabledMessages()) {
    button->removeFromSuperview();
    return;
  }
  const id conversation = objc::sendObject(self, vexlo_sel::conversation);
  const bool editing = chatIsEditing(self);
  const bool noRefreshPending =
      vexlo_state::withSelection([](vexlo_state::Selection& s) { return !s.shouldUpdateNavBar; });
  // This early return also skips the clearing at the end.
  if (button->superview() && noRefreshPending) {
    if (isPending(conversation) || editing) button->removeFromSuperview();
    return;
  }
  if (conversation && !isPending(conversation)) {
    if (editing) {
      button->removeFromSuperview();
    } else if (auto view = viewOf(self)) {
      button->setFrame(vexlo_buttons::extensionButtonFrame(
          VexloUtils::isIOS14(), objc::sendInteger(self, "_unreadCount"),
          objc::sendAs<UIView>(self, "backButtonView")));
      view->addSubview(button);
    }
  }
  // Outside editing, the shared selection is cleared through vexlo_state::clear.
  if (!editing) {
    vexlo_state::withSelection([](vexlo_state::Selection& s) { vexlo_state::clear(s); });
  }
}

void removeTweakControls(const std::shared_ptr<UIView>& view) {
  for (int64_t tag :
       {vexlo_buttons::kContinueTag, vexlo_buttons::kCancelTag, vexlo_buttons::kToggleTag})
    removeTagged(view, tag);
}

// The tweak's controls stand in for the host's editing controls only while the tweak's own
// selection mode is on. In every other state (the host's own Edit, the integration switched off)
// the bar is the host's: its "Clear All" and "Cancel" shown, none of the tweak's controls, and
// the extension's button only outside editing and only with the integration on.
void rebuildBar(const id& self) {
  auto view = viewOf(self);
  if (!view) return;
  const bool enabled = isVexloEnabledMessages();
  const bool editing = chatIsEditing(self);
  // Tweak mode needs all three: the switch on, the chat editing and the shared selection mode not
  // off. The host's Clear All and Cancel are hidden exactly while it holds.
  const bool tweakMode = enabled && editing && vexlo_state::selectionModeIsOn();
  for (const char* selector : {"clearAllButtonView", vexlo_sel::editCancelButtonView}) {
    if (auto hostView = objc::sendAs<UIView>(self, selector)) hostView->setHidden(tweakMode);
  }
  // Old controls go first, so repeated rebuilds never stack duplicates of the same tag.
  removeTweakControls(view);
  if (!tweakMode) {
    if (enabled && !editing) {
      if (auto button = extensionButton(self)) view->addSubview(button);
    } else {
      removeTagged(view, vexlo_buttons::kExtensionTag);
    }
    return;
  }
  removeTagged(view, vexlo_buttons::kExtensionTag);
  auto editCancel = objc::sendAs<UIView>(self, vexlo_sel::editCancelButtonView);
  const bool iOS14 = VexloUtils::isIOS14();
  const graphics::CGRect bounds = view->frame();
  auto cancel = vexlo_buttons::makeButton("cancel", vexlo_buttons::kCancelTag,
                                          vexlo_buttons::cancelFrame(bounds, iOS14), self,
                                          vexlo_sel::cancelButtonPreseed);
  // Continue targets the chat controller, while cancel and the toggle target the canvas.
  auto proceed = vexlo_buttons::makeButton("generate", vexlo_buttons::kContinueTag,
                                           vexlo_buttons::continueFrame(bounds, iOS14),
                                           chatOf(self), vexlo_sel::continueButtonClicked);
  const bool all = vexlo_state::selectionMode() == vexlo_state::kSelectAll;
  auto toggle = vexlo_buttons::makeButton(all ? "check" : "uncheck", vexlo_buttons::kToggleTag,
                                          vexlo_buttons::toggleFrame(bounds, iOS14), self,
                                          vexlo_sel::selectOrDeselectAllButtonClicked);
  view->addSubview(cancel);
  // Continue and the toggle sit beside the host's edit-cancel control when it has a superview;
  // cancel always goes in the canvas view.
  std::shared_ptr<UIView> editingControls = editCancel ? editCancel->superview() : nullptr;
  if (!editingControls) editingControls = view;
  editingControls->addSubview(proceed);
  editingControls->addSubview(toggle);
  vexlo_buttons::fadeIn({cancel, proceed, toggle});
}

// The mode and the pending refresh are written before editing flips and the bar is rebuilt, so
// rebuildBar reads the new mode. Entering editing starts a session over the loaded items; leaving
// clears the chat's selection. The toggle image, Continue's enabled state and the collection view
// are refreshed last.
void setEditingMode(const id& self, bool editing, bool all) {
  const id chat = chatOf(self);
  vexlo_selection::setCurrentScreen(self);
  vexlo_state::withSelection([all](vexlo_state::Selection& s) {
    s.shouldUpdateNavBar = true;
    s.selctionMode = all ? vexlo_state::kSelectAll : vexlo_state::kPicked;
  });
  objc::send(chat, uikit::sel::setEditing, {editing, true});
  objc::send(self, vexlo_sel::updateNaviagtionBarButtonItems);
  const id transcript = vexlo_transcript::transcriptOf(chat);
  if (editing) {
    vexlo_selection::startSession(transcript, all);
  } else {
    objc::send(chat, vexlo_sel::clearSelection);
  }
  objc::send(self, vexlo_sel::updateSelectButtonStatus);
  objc::send(self, vexlo_sel::updateContinueButton);
  // Reloading redraws every cell, so the ticks shown match the new session.
  vexlo_selection::reload(transcript);
}

// The sheet is presented from the chat controller; without one that is a view controller, nothing
// shows.
void presentSheet(const id& self, const id& /*sender*/) {
  auto presenter = objc::as<uikit::UIViewController>(chatOf(self));
  if (!presenter) return;
  const ns::Bundle& bundle = ns::Bundle::mainBundle();
  auto sheet = uikit::UIAlertController::make("", "", uikit::UIAlertControllerStyle::ActionSheet);
  // Held weakly, so the open sheet does not keep the canvas alive; a choice made after the canvas
  // is gone does nothing.
  const objc::Weak<> weakCanvas(self);
  auto choose = [weakCanvas](bool all) {
    return [weakCanvas, all](const std::shared_ptr<uikit::UIAlertAction>&) {
      id canvas = weakCanvas.get();
      if (!canvas) return;
      // Each choice flips editing by passing the opposite of the canvas's isEditing answer, and
      // picks select-all or picked.
      objc::send(canvas, vexlo_sel::setEditingMode,
                 {!objc::sendBool(canvas, uikit::sel::isEditing), all});
    };
  };
  sheet->addAction(uikit::UIAlertAction::make(bundle.localizedString("Select All", ""),
                                              uikit::UIAlertActionStyle::Default, choose(true)));
  sheet->addAction(uikit::UIAlertAction::make(bundle.localizedString("Select", ""),
                                              uikit::UIAlertActionStyle::Default, choose(false)));
  // Cancel has no handler: dismissing the sheet changes nothing.
  sheet->addAction(uikit::UIAlertAction::make(bundle.localizedString("Cancel", ""),
                                              uikit::UIAlertActionStyle::Cancel));
  presenter->presentViewController(sheet, true);
}

}  // namespace

void installNavbarCanvasHooks() {
  // Layout runs the host's code first, then re-places the extension's button; the original's
  // result is returned unchanged.
  hook(kNavbar, uikit::sel::viewDidLayoutSubviews, [](const Original& original, const id& self) {
    ns::Value result = original();
    objc::send(self, vexlo_sel::updateNavigationButtons);
    return result;
  });
  // A button already in the canvas view under the extension tag wins. Otherwise the associated
  // button is made once, framed from the unread count and the back button view, and reused on
  // later calls.
  add(kNavbar, vexlo_sel::vexloButton, [](const id& self) {
    if (auto view = viewOf(self)) {
      if (auto tagged = view->viewWithTag(vexlo_buttons::kExtensionTag)) return objc::box(tagged);
    }
    ns::Value button = self->associated(&kButtonKey);
    if (button.isNull()) {
      button = objc::box(vexlo_buttons::makeButton(
          "action", vexlo_buttons::kExtensionTag,
          vexlo_buttons::extensionButtonFrame(VexloUtils::isIOS14(),
                                              objc::sendInteger(self, "_unreadCount"),
                                              objc::sendAs<UIView>(self, "backButtonView")),
          self, vexlo_sel::vexloButtonAction));
      self->setAssociated(&kButtonKey, button);
    }
    return button;
  });
  // Added where the class has no appearance callbacks of its own; the inherited ones still run,
  // so the host's own appearance work is kept.
  objc::Class* navbar = objc::objc_getClass(kNavbar);
  // The switch is checked on every appearance, so turning it off hides the button at the next
  // visit.
  add(kNavbar, uikit::sel::viewWillAppear, [navbar](const id& self, bool animated) {
    objc::sendSuper(self, navbar, uikit::sel::viewWillAppear, {animated});
    if (!isVexloEnabledMessages()) {
      if (auto button = extensionButton(self)) button->removeFromSuperview();
    }
  });
  // Leaving the screen drops any pending bar refresh.
  add(kNavbar, uikit::sel::viewDidDisappear, [navbar](const id& self, bool animated) {
    objc::sendSuper(self, navbar, uikit::sel::viewDidDisappear, {animated});
    if (isVexloEnabledMessages()) {
      // The unticked messages stay while selection mode is on: in select-all they decide what
      // the export leaves out.
      vexlo_state::withSelection([](vexlo_state::Selection& s) {
        s.shouldUpdateNavBar = false;
        if (s.selctionMode == vexlo_state::kOff) s.deSelectedItems = {};
      });
    }
  });
  add(kNavbar, vexlo_sel::updateNavigationButtons, updateNavigationButtons);
  // After the host's own button handling, the chat's selection is cleared and the bar rebuilt, so
  // the tweak's controls follow the host's Cancel.
  hook(kNavbar, vexlo_sel::_buttonPressed,
       [](const Original& original, const id& self, const id& /*button*/) {
         ns::Value result = original();
         objc::send(chatOf(self), vexlo_sel::clearSelection);
         objc::send(self, vexlo_sel::updateNaviagtionBarButtonItems);
         return result;
       });
  add(kNavbar, vexlo_sel::vexloButtonAction, presentSheet);
  // The tweak's cancel replays the host's Cancel, passing the host's edit-cancel view as sender,
  // so the hook above runs too.
  add(kNavbar, vexlo_sel::cancelButtonPreseed, [](const id& self, const id& /*sender*/) {
    objc::send(self, vexlo_sel::_buttonPressed,
               {objc::box(objc::sendObject(self, vexlo_sel::editCancelButtonView))});
  });
  add(kNavbar, vexlo_sel::setEditingMode, setEditingMode);
  add(kNavbar, vexlo_sel::updateNaviagtionBarButtonItems, rebuildBar);
  // The mode is read after toggleAll, so the image shows the new state. A sender that is not a
  // button falls back to the tagged toggle in the canvas view.
  add(kNavbar, vexlo_sel::selectOrDeselectAllButtonClicked, [](const id& self, const id& sender) {
    const id transcript = vexlo_transcript::transcriptOf(chatOf(self));
    vexlo_selection::toggleAll(transcript);
    const bool all = vexlo_state::selectionMode() == vexlo_state::kSelectAll;
    auto toggle = objc::as<UIButton>(sender);
    if (!toggle) {
      if (auto view = viewOf(self))
        toggle = std::dynamic_pointer_cast<UIButton>(view->viewWithTag(vexlo_buttons::kToggleTag));
    }
    vexlo_buttons::setImage(toggle, all ? "check" : "uncheck");
    vexlo_selection::reload(transcript);
    objc::send(self, vexlo_sel::updateContinueButton);
  });
  // The image name comes from the loaded items and from whether the conversation has more to load;
  // with no toggle on screen, nothing is asked.
  add(kNavbar, vexlo_sel::updateSelectButtonStatus, [](const id& self) {
    auto view = viewOf(self);
    auto toggle =
        view ? std::dynamic_pointer_cast<UIButton>(view->viewWithTag(vexlo_buttons::kToggleTag))
             : nullptr;
    if (!toggle) return;
    const id chat = chatOf(self);
    vexlo_buttons::setImage(
        toggle, vexlo_selection::toggleImageName(vexlo_transcript::transcriptOf(chat),
                                                 objc::sendObject(chat, vexlo_sel::conversation)));
  });
  // Continue's enabled state follows continueEnabled of the shared selection; with no button
  // found, nothing happens.
  add(kNavbar, vexlo_sel::updateContinueButton, [](const id& self) {
    auto view = viewOf(self);
    auto proceed = view ? std::dynamic_pointer_cast<uikit::UIControl>(
                              view->viewWithTag(vexlo_buttons::kContinueTag))
                        : nullptr;
    if (proceed) proceed->setEnabled(vexlo_selection::continueEnabled());
  });
}

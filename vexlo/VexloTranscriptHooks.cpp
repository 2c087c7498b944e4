// The transcript hooks of systems before 10, on CKTranscriptController: the extension's items
// in the navigation item, "Select All"/"Deselect All" on the left and "Continue" in the actions
// toolbar while selecting.
#include <algorithm>
#include <vector>

#include "libvexlo/VexloUtilsHud.h"
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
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
using uikit::BarItems;
using uikit::UIBarButtonItem;

// Every hook and addition below is installed on this class.
constexpr const char* kController = "CKTranscriptController";
// Marks the back item in its normal state; backButtonClicked pops to the list only for this tag.
constexpr int64_t kBackTag = 4324;
// Set on the back item while the conversation is pending, so a tap goes to cancelButtonClicked:
// instead of popping.
constexpr int64_t kComposeBackTag = 4325;
constexpr int64_t kExtensionItemTag = 4323;
// Lets actionSheet:clickedButtonAtIndex: tell the sheet built here from any other sheet this
// controller serves.
constexpr int64_t kSheetTag = 1321;

// The extension's two items (back, then the action item). Main thread only.
BarItems& vexloButtons() {
  // Allocated once and never deleted, so no destructor runs for it at process exit; it is shared
  // by every controller instance.
  static BarItems& items = *new BarItems;
  return items;
}

std::string localized(const char* text) {
  return ns::Bundle::mainBundle().localizedString(text, "");
}

std::shared_ptr<uikit::UINavigationItem> navigationItemOf(const id& self) {
  auto controller = objc::as<uikit::UIViewController>(self);
  // Null when self is no view controller, and updateNavigationButtons then leaves everything to
  // the host.
  return controller ? controller->navigationItem() : nullptr;
}

std::shared_ptr<uikit::UINavigationController> navigationOf(const id& self) {
  return objc::sendAs<uikit::UINavigationController>(self, uikit::sel::navigationController);
}

bool isPending(const id& conversation) {
  return conversation && conversation->isKindOfClass("CKPendingConversation");
}

bool noRefreshPending() {
  return vexlo_state::withSelection(
      [](vexlo_state::Selection& s) { return !s.shouldUpdateNavBar; });
}

// The flag picks title and action together, so the item always sends the selector that matches
// what it says.
std::shared_ptr<UIBarButtonItem> selectItem(const id& self, bool everythingTicked) {
  return everythingTicked ? UIBarButtonItem::withTitle(localized("Deselect All"),
                                                       uikit::UIBarButtonItemStyle::Plain, self,
                                                       vexlo_sel::deSelectAllButtonClicked)
                          : UIBarButtonItem::withTitle(localized("Select All"),
                                                       uikit::UIBarButtonItemStyle::Plain, self,
                                                       vexlo_sel::selectAllButtonClicked);
}

// Relabels the existing item in place rather than building a new one; a null item is ignored.
void showAsSelectItem(const std::shared_ptr<UIBarButtonItem>& item, bool everythingTicked) {
  if (!item) return;
  item->setTitle(localized(everythingTicked ? "Deselect All" : "Select All"));
  item->setAction(everythingTicked ? vexlo_sel::deSelectAllButtonClicked
                                   : vexlo_sel::selectAllButtonClicked);
}

// The left items are the extension's: its two items, or the select item of selection mode.
bool showsExtensionItems(const uikit::UINavigationItem& item) {
  // Matches the stored pair by identity and the selection-mode item by its action, since that item
  // is built fresh each time and is not in the pair.
  for (const auto& left : item.leftBarButtonItems()) {
    const BarItems& buttons = vexloButtons();
    if (std::find(buttons.begin(), buttons.end(), left) != buttons.end()) return true;
    if (left && (left->action() == vexlo_sel::selectAllButtonClicked ||
                 left->action() == vexlo_sel::deSelectAllButtonClicked))
      return true;
  }
  return false;
}

ns::Value updateNavigationButtons(const Original& original, const id& self) {
  // Without a navigation item the host's update runs unchanged.
  auto item = navigationItemOf(self);
  if (!item) return original();
  // Recorded first, so followMessagesSwitch can find this screen even when the Messages
  // integration is off.
  vexlo_selection::setCurrentScreen(self);
  const bool editing = objc::sendBool(self, uikit::sel::isEditing);
  const id conversation = objc::sendObject(self, vexlo_sel::conversation);
  if (!isVexloEnabledMessages()) {
    // The extension's controls go, and so does a report screen opened over the conversation; the
    // host then puts back its own items.
    if (showsExtensionItems(*item)) item->setLeftBarButtonItems({});
    if (auto navigation = navigationOf(self)) {
      auto visible = navigation->visibleViewController();
      if (visible && visible->isKindOfClass("VXReportGenerationViewController"))
        navigation->popViewControllerAnimated(false);
    }
    return original();
  }
  // More than one left item and no refresh requested means the extension's pair is already shown:
  // a pending conversation or editing clears it, editing then lets the host run, and otherwise the
  // host's update is skipped and an empty value returned.
  if (item->leftBarButtonItems().size() > 1 && noRefreshPending()) {
    if (isPending(conversation) || editing) item->setLeftBarButtonItems({});
    if (editing) return original();
    return ns::Value();
  }
  // The host places its items first, so the code below can replace them.
  ns::Value result = original();
  if (conversation) {
    BarItems& buttons = vexloButtons();
    // A pending conversation turns the back item into a cancel item; viewDidDisappear puts
    // kBackTag back.
    if (isPending(conversation) && !buttons.empty()) buttons.front()->setTag(kComposeBackTag);
    if (!editing) {
      item->setLeftBarButtonItem(nullptr);
      // The pair is process-wide and may have been built by another controller's
      // initializeVexloButtons, so target and action are pointed at this controller again before
      // it is shown.
      if (buttons.size() == 2) {
        buttons.front()->setTarget(self);
        buttons.front()->setAction(vexlo_sel::backButtonClicked);
        buttons.back()->setTarget(self);
        buttons.back()->setAction(vexlo_sel::vexloButtonAction);
      }
      item->setLeftBarButtonItems(buttons);
    } else {
      // The host's own left item is kept aside before clearing, so it comes back when selection
      // mode is off.
      auto hostItem = item->leftBarButtonItem();
      item->setLeftBarButtonItems({});
      const int64_t mode = vexlo_state::selectionMode();
      if (mode == vexlo_state::kOff) {
        if (hostItem) item->setLeftBarButtonItem(hostItem);
      } else {
        // Select-all mode shows "Deselect All"; picked mode shows "Select All".
        item->setLeftBarButtonItem(selectItem(self, mode == vexlo_state::kSelectAll));
      }
    }
  }
  if (!editing) {
    // Any update outside editing ends the selection: mode off and both sets emptied.
    vexlo_state::withSelection([](vexlo_state::Selection& s) { vexlo_state::clear(s); });
  }
  return result;
}

void setEditingMode(const id& self, bool editing, bool all) {
  vexlo_selection::setCurrentScreen(self);
  // Mode and refresh request are stored before setEditing:animated:, so any hook reached from it
  // already sees selection mode on.
  vexlo_state::withSelection([all](vexlo_state::Selection& s) {
    s.shouldUpdateNavBar = true;
    s.selctionMode = all ? vexlo_state::kSelectAll : vexlo_state::kPicked;
  });
  // Editing changes with animation.
  objc::send(self, uikit::sel::setEditing, {editing, true});
  objc::send(self, vexlo_sel::updateNaviagtionBarButtonItems);
  // The entry field is covered while selecting, and uncovered when selection mode ends here
  // (the hand-off leaves it this way too).
  const id entryView = objc::sendObject(self, "entryView");
  if (entryView && entryView->respondsToSelector(vexlo_sel::setKnocksOutTextField)) {
    objc::send(entryView, vexlo_sel::setKnocksOutTextField, {editing});
  } else {
    // Entry views without setKnocksOutTextField: are sent knockoutCoverView instead.
    objc::send(entryView, "knockoutCoverView");
  }
  const id transcript = vexlo_transcript::transcriptOf(self);
  if (editing) {
    // Ticking for select-all runs only after editing has begun; leaving editing clears the
    // selection instead.
    vexlo_selection::startSession(transcript, all);
  } else {
    objc::send(self, vexlo_sel::clearSelection);
  }
  // The Continue state and the redraw come last, so both show the ticks just set.
  objc::send(self, vexlo_sel::updateContinueButton);
  vexlo_selection::reload(transcript);
}

void presentSheet(const id& self, const id& /*sender*/) {
  // The alert-controller sheet is used when the platform reports alert controllers and the class
  // exists; otherwise a UIActionSheet with this controller as its delegate.
  if (VexloUtils::hasAlertControllers() && objc::objc_getClass("UIAlertController")) {
    auto presenter = objc::as<uikit::UIViewController>(self);
    if (!presenter) return;
    auto sheet = uikit::UIAlertController::make("", "", uikit::UIAlertControllerStyle::ActionSheet);
    // Held weakly so the sheet's actions do not keep the controller alive; if it is gone by the
    // tap, nothing happens.
    const objc::Weak<> weakSelf(self);
    auto choose = [weakSelf](bool all) {
      return [weakSelf, all](const std::shared_ptr<uikit::UIAlertAction>&) {
        id controller = weakSelf.get();
        if (!controller) return;
        // The choice flips editing, so tapping while already editing leaves selection mode, with
        // the chosen mode still passed.
        objc::send(controller, vexlo_sel::setEditingMode,
                   {!objc::sendBool(controller, uikit::sel::isEditing), all});
      };
    };
    sheet->addAction(uikit::UIAlertAction::make(localized("Select All"),
                                                uikit::UIAlertActionStyle::Default, choose(true)));
    sheet->addAction(uikit::UIAlertAction::make(localized("Select"),
                                                uikit::UIAlertActionStyle::Default, choose(false)));
    sheet->addAction(
        uikit::UIAlertAction::make(localized("Cancel"), uikit::UIAlertActionStyle::Cancel));
    presenter->presentViewController(sheet, true);
    return;
  }
  auto sheet = std::make_shared<uikit::UIActionSheet>(
      "", self, localized("Cancel"), "",
      std::vector<std::string>{localized("Select All"), localized("Select")});
  sheet->setTag(kSheetTag);
  sheet->show();
}

// What the host's cancel and action buttons do, and then the selection is cleared.
ns::Value thenClearSelection(const Original& original, const id& self, const id& /*sender*/) {
  // The host's handling runs first; the selection is cleared after it.
  ns::Value result = original();
  objc::send(self, vexlo_sel::clearSelection);
  return result;
}

}  // namespace

void installLegacyTranscriptHooks() {
  hook(kController, uikit::sel::loadView, [](const Original& original, const id& self) {
    ns::Value result = original();
    // The pair is built once the view is loaded, and again in viewWillAppear while the integration
    // is on.
    objc::send(self, vexlo_sel::initializeVexloButtons);
    return result;
  });
  add(kController, vexlo_sel::initializeVexloButtons, [](const id& self) {
    BarItems& buttons = vexloButtons();
    // Each call replaces the shared pair with new items aimed at this controller.
    buttons.clear();
    auto back = UIBarButtonItem::withSystemItem(uikit::UIBarButtonSystemItem::Back, self,
                                                vexlo_sel::backButtonClicked);
    back->setTag(kBackTag);
    auto action = UIBarButtonItem::withSystemItem(uikit::UIBarButtonSystemItem::Action, self,
                                                  vexlo_sel::vexloButtonAction);
    action->setTag(kExtensionItemTag);
    buttons = {back, action};
  });
  hook(kController, uikit::sel::viewDidDisappear, [](const Original& original, const id&, bool) {
    ns::Value result = original();
    if (isVexloEnabledMessages()) {
      // On leaving the screen no refresh is pending; the unticked set is dropped only when
      // selection mode is already off.
      vexlo_state::withSelection([](vexlo_state::Selection& s) {
        s.shouldUpdateNavBar = false;
        if (s.selctionMode == vexlo_state::kOff) s.deSelectedItems = {};
      });
      // Restores the back tag that a pending conversation may have changed, so the next visit pops
      // normally.
      if (!vexloButtons().empty()) vexloButtons().front()->setTag(kBackTag);
    }
    return result;
  });
  hook(kController, uikit::sel::viewWillAppear, [](const Original& original, const id& self, bool) {
    ns::Value result = original();
    if (isVexloEnabledMessages()) objc::send(self, vexlo_sel::initializeVexloButtons);
    return result;
  });
  hook(kController, vexlo_sel::updateNavigationButtons, updateNavigationButtons);
  hook(kController, "_updateActionsToolbarItems", [](const Original& original, const id& self) {
    // The host's toolbar stays unless the integration is on, the controller is editing and
    // selection mode is on.
    if (!isVexloEnabledMessages() || !objc::sendBool(self, uikit::sel::isEditing) ||
        !vexlo_state::selectionModeIsOn())
      return original();
    auto toolbar = objc::sendAs<uikit::UIToolbar>(self, "_actionsToolbar");
    if (!toolbar) return ns::Value();
    // The toolbar holds only Continue, pushed to the trailing edge by a flexible space.
    toolbar->setItems(
        {UIBarButtonItem::withSystemItem(uikit::UIBarButtonSystemItem::FlexibleSpace, nullptr, ""),
         UIBarButtonItem::withTitle("Continue", uikit::UIBarButtonItemStyle::Plain, self,
                                    vexlo_sel::continueButtonClicked)});
    objc::send(self, vexlo_sel::updateContinueButton);
    // An empty value stands in for the host's result, whose update was skipped.
    return ns::Value();
  });
  hook(kController, vexlo_sel::cancelButtonClicked, thenClearSelection);
  hook(kController, "actionButtonClicked:", thenClearSelection);

  add(kController, vexlo_sel::updateContinueButton, [](const id& self) {
    if (vexlo_state::selectionMode() == vexlo_state::kOff) return;
    auto toolbar = objc::sendAs<uikit::UIToolbar>(self, "_actionsToolbar");
    if (!toolbar) return;
    const bool enabled = vexlo_selection::continueEnabled();
    // Every toolbar item, the flexible space included, takes the same enabled state.
    for (const auto& item : toolbar->items()) item->setEnabled(enabled);
  });
  add(kController, vexlo_sel::updateSelectButtonStatus, [](const id& self) {
    auto item = navigationItemOf(self);
    if (!item || vexlo_state::selectionMode() == vexlo_state::kOff) return;
    const std::string picture = vexlo_selection::toggleImageName(
        vexlo_transcript::transcriptOf(self), objc::sendObject(self, vexlo_sel::conversation));
    // "check" means every selectable loaded item is ticked, so the item offers "Deselect All".
    showAsSelectItem(item->leftBarButtonItem(), picture == "check");
  });
  add(kController, vexlo_sel::clearSelection, [](const id&) {
    vexlo_state::withSelection([](vexlo_state::Selection& s) { vexlo_state::clear(s); });
  });
  add(kController, vexlo_sel::continueButtonClicked, [](const id& self, const id& /*sender*/) {
    vexlo_export::continueButtonClicked(self, true);
  });
  // The left item picks the mode it names: everything (the whole conversation minus what is
  // unticked later) or nothing (only what is ticked later).
  add(kController, vexlo_sel::selectAllButtonClicked, [](const id& self, const id& sender) {
    const id transcript = vexlo_transcript::transcriptOf(self);
    // The transcript is redrawn before the item is relabelled and Continue is updated, so all
    // three show the new ticks.
    vexlo_selection::selectAll(transcript);
    vexlo_selection::reload(transcript);
    showAsSelectItem(objc::as<UIBarButtonItem>(sender), true);
    objc::send(self, vexlo_sel::updateContinueButton);
  });
  add(kController, vexlo_sel::deSelectAllButtonClicked, [](const id& self, const id& sender) {
    vexlo_selection::deselectAll();
    vexlo_selection::reload(vexlo_transcript::transcriptOf(self));
    showAsSelectItem(objc::as<UIBarButtonItem>(sender), false);
    objc::send(self, vexlo_sel::updateContinueButton);
  });
  add(kController, vexlo_sel::backButtonClicked, [](const id& self, const id& sender) {
    auto item = objc::as<UIBarButtonItem>(sender);
    // Any sender other than the back item with kBackTag, including a pending conversation's back
    // item, acts as the host's cancel.
    if (!item || item->tag() != kBackTag) {
      objc::send(self, vexlo_sel::cancelButtonClicked, {objc::box(sender)});
      return;
    }
    // The selection and the left items are cleared before the list is shown again.
    objc::send(self, vexlo_sel::clearSelection);
    if (auto navigationItem = navigationItemOf(self)) navigationItem->setLeftBarButtonItems({});
    // From system 8 on the transcript's navigation controller may sit inside the list's own; the
    // list is then the outer one's root. Where there is no outer one, the list is this one's.
    objc::id navigation = objc::sendObject(self, uikit::sel::navigationController);
    if (VexloUtils::isIOS_8()) {
      if (objc::id outer = objc::sendObject(navigation, uikit::sel::navigationController))
        navigation = outer;
    }
    // Pops to the root of the navigation controller chosen above.
    objc::send(navigation, uikit::sel::popToRootViewControllerAnimated, {true});
  });
  add(kController, vexlo_sel::vexloButtonAction, presentSheet);
  add(kController,
      "actionSheet:clickedButtonAtIndex:", [](const id& self, const id& sender, int64_t index) {
        auto sheet = objc::as<uikit::UIView>(sender);
        if (!sheet || sheet->tag() != kSheetTag) return;
        // Indexes 0 and 1 are taken as "Select All" and "Select", in the order the titles were
        // given; any other index changes nothing.
        if (index == 0 || index == 1) {
          objc::send(self, vexlo_sel::setEditingMode,
                     {!objc::sendBool(self, uikit::sel::isEditing), index == 0});
        }
      });
  add(kController, vexlo_sel::setEditingMode, setEditingMode);
  add(kController, vexlo_sel::updateNaviagtionBarButtonItems, [](const id& self) {
    // The navigation toolbar shows only while editing, without animation.
    if (auto navigation = navigationOf(self))
      navigation->setToolbarHidden(!objc::sendBool(self, uikit::sel::isEditing), false);
  });
  // Both the select and the deselect callback go to one function, which decides from the selection
  // mode whether to tick or let the host run.
  hook(kController, vexlo_sel::transcriptCollectionViewControllerDidSelectItemAtIndexPath,
       vexlo_selection::tickInSelectionMode);
  hook(kController, vexlo_sel::transcriptCollectionViewControllerDidDeselectItemAtIndexPath,
       vexlo_selection::tickInSelectionMode);
}

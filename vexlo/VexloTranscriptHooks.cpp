// The transcript hooks of systems before 10, on CKTranscriptController.
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloState.h"

namespace {

using namespace vexlo_hooks;
using objc::Args;
using objc::id;
using objc::IMP;

constexpr const char* kController = "CKTranscriptController";

// The previous implementations. Never destroyed: hooks stay for the life of the process, and a
// hooked method may still run on another thread while the process exits.
PreviousImplementation loadViewOriginal;
PreviousImplementation viewDidDisappearOriginal;
PreviousImplementation viewWillAppearOriginal;
PreviousImplementation updateNavigationButtonsOriginal;
PreviousImplementation updateActionsToolbarItemsOriginal;
PreviousImplementation cancelOriginal;
PreviousImplementation actionOriginal;
PreviousImplementation didSelectOriginal;
PreviousImplementation didDeselectOriginal;

// The previous implementation, then a message to the receiver.
IMP thenSend(IMP* original, const char* selector) {
  return [original, selector](const id& self, std::string_view cmd, const Args& args) {
    ns::Value result = callOriginal(*original, self, cmd, args);
    objc::send(self, selector);
    return result;
  };
}

IMP sendSelf(const char* selector, objc::Args arguments = {}) {
  return [selector, arguments](const id& self, std::string_view, const Args&) {
    objc::send(self, selector, arguments);
    return ns::Value();
  };
}

}  // namespace

void installLegacyTranscriptHooks() {
  hook(kController, "loadView", thenSend(&loadViewOriginal, "initializeVexloButtons"),
       &loadViewOriginal);
  add(kController, "initializeVexloButtons", sendSelf("updateNaviagtionBarButtonItems"));
  hook(
      kController, "viewDidDisappear:",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(viewDidDisappearOriginal, self, cmd, args);
        vexlo_state::withSelection([](vexlo_state::Selection& s) {
          s.shouldUpdateNavBar = false;
          s.deSelectedItems.clear();
        });
        return result;
      },
      &viewDidDisappearOriginal);
  hook(kController, "viewWillAppear:", thenSend(&viewWillAppearOriginal, "initializeVexloButtons"),
       &viewWillAppearOriginal);
  hook(kController, "updateNavigationButtons",
       thenSend(&updateNavigationButtonsOriginal, "updateNaviagtionBarButtonItems"),
       &updateNavigationButtonsOriginal);
  hook(
      kController, "_updateActionsToolbarItems",
      [](const id& self, std::string_view cmd, const Args& args) {
        if (vexlo_state::selectionModeIsOn()) return objc::send(self, "updateContinueButton");
        return callOriginal(updateActionsToolbarItemsOriginal, self, cmd, args);
      },
      &updateActionsToolbarItemsOriginal);
  hook(kController, "cancelButtonClicked:", thenSend(&cancelOriginal, "clearSelection"),
       &cancelOriginal);
  hook(kController, "actionButtonClicked:", thenSend(&actionOriginal, "clearSelection"),
       &actionOriginal);
  add(kController, "clearSelection", [](const id& self, std::string_view, const Args&) {
    vexlo_state::clearSelection();
    objc::send(self, "updateNaviagtionBarButtonItems");
    return ns::Value();
  });
  add(kController, "setEditingMode:all:", [](const id& self, std::string_view, const Args& args) {
    vexlo_selection::setEditingMode(!args.empty() && args[0].boolValue(),
                                    args.size() > 1 && args[1].boolValue());
    objc::send(self, "updateNaviagtionBarButtonItems");
    return ns::Value();
  });
  add(kController, "selectAllButtonClicked:", sendSelf("setEditingMode:all:", {true, true}));
  add(kController, "deSelectAllButtonClicked:", sendSelf("setEditingMode:all:", {true, false}));
  add(kController, "backButtonClicked:", sendSelf("clearSelection"));
  add(kController, "vexloButtonAction:", sendSelf("setEditingMode:all:", {true, false}));
  for (const char* selector : {"updateContinueButton", "updateSelectButtonStatus",
                               "updateNaviagtionBarButtonItems", "continueButtonClicked:"}) {
    add(kController, selector, [](const id&, std::string_view, const Args&) {
      vexlo_state::withSelection([](vexlo_state::Selection& s) { s.shouldUpdateNavBar = false; });
      return ns::Value();
    });
  }
  add(kController,
      "actionSheet:clickedButtonAtIndex:", [](const id& self, std::string_view, const Args& args) {
        // Button 0 selects everything, button 1 lets the user pick; the cancel button comes last.
        const int64_t index = args.size() > 1 ? args[1].integerValue() : -1;
        if (index == 0 || index == 1) objc::send(self, "setEditingMode:all:", {true, index == 0});
        return ns::Value();
      });
  hook(
      kController, "transcriptCollectionViewController:didSelectItemAtIndexPath:",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(didSelectOriginal, self, cmd, args);
        if (args.size() > 1) vexlo_selection::itemSelected(vexlo_selection::itemIndex(args[1]));
        objc::send(self, "updateContinueButton");
        return result;
      },
      &didSelectOriginal);
  hook(
      kController, "transcriptCollectionViewController:didDeselectItemAtIndexPath:",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(didDeselectOriginal, self, cmd, args);
        if (args.size() > 1) vexlo_selection::itemDeselected(vexlo_selection::itemIndex(args[1]));
        objc::send(self, "updateContinueButton");
        return result;
      },
      &didDeselectOriginal);
}

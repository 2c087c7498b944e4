/*
 * Adds the Messages actions to the driver's registry, under names the scripts call. Most actions
 * first wait for background work and read the screen model to find the conversation transcript in
 * front, then act on it. transcriptInFront is the shared gate: it refuses while a progress display
 * or alert is modal, or when no transcript is shown. settled then waits again, so an action's
 * effects finish before the next command, and it turns a timeout into an error.
 */
#include "tools/vexlo/MessagesActions.h"

#include <string>

#include "platform/chatkit/CKChatController.h"
#include "platform/chatkit/CKTranscriptController.h"
#include "platform/chatkit/MessagesApplication.h"
#include "tools/vexlo/AppActions.h"
#include "tools/vexlo/Conversations.h"
#include "tools/vexlo/ScreenActions.h"
#include "tools/vexlo/ScreenModel.h"

namespace vexlo_cli {

namespace {

using ck::CKTranscriptCollectionViewController;

// The transcript of the conversation screen in front, if one is.
std::shared_ptr<CKTranscriptCollectionViewController> transcriptOf(
    const std::shared_ptr<uikit::UIViewController>& content) {
  // Screens whose content does not answer collectionViewController give null instead of a failed
  // send.
  if (!content || !content->respondsToSelector("collectionViewController")) return nullptr;
  return objc::sendAs<CKTranscriptCollectionViewController>(content, "collectionViewController");
}

// Runs the work, then lets what it started finish, as every screen action does.
bool settled(bool done, std::string* error) {
  // A failed action returns without waiting for background work.
  if (!done) return false;
  if (settle(kActionTimeoutSeconds)) return true;
  *error = "background work still running after " +
           std::to_string(static_cast<int>(kActionTimeoutSeconds)) + " s";
  return false;
}

std::shared_ptr<CKTranscriptCollectionViewController> transcriptInFront(std::string* error) {
  // Waiting first makes the screen read below show finished work, not a screen in mid-change.
  if (!settle(kActionTimeoutSeconds)) {
    *error = "background work still running";
    return nullptr;
  }
  auto model = screen::readScreen();
  if (model.modal()) {
    *error = "the " + (model.hud ? std::string("progress display") : model.alert->style) +
             " is in front";
    return nullptr;
  }
  auto transcript = transcriptOf(model.content);
  if (!transcript) *error = "no conversation is open";
  return transcript;
}

bool tickAction(const std::string& argument, std::string* error) {
  const auto parsed = parseNumber(argument);
  // Digits that the parser still rejected report as a missing item; any other text, including
  // empty, as a missing number.
  if (!parsed) {
    *error = argument.find_first_not_of("0123456789") == std::string::npos && !argument.empty()
                 ? "no chat item " + argument
                 : "tick needs an item number";
    return false;
  }
  const int64_t index = *parsed;
  auto transcript = transcriptInFront(error);
  if (!transcript) return false;
  auto view = transcript->collectionView();
  // Only section 0 is counted: with 5 items, index 5 fails with "the transcript holds 5".
  const int64_t count = view->numberOfItemsInSection(0);
  if (index >= count) {
    *error =
        "no chat item " + std::to_string(index) + "; the transcript holds " + std::to_string(count);
    return false;
  }
  return settled(view->tapItem({0, index}), error);
}

// A long press on the balloon of chat item N: its menu comes up.
bool longPressAction(const std::string& argument, std::string* error) {
  const auto index = parseNumber(argument);
  if (!index) {
    *error = "long-press needs an item number";
    return false;
  }
  if (!transcriptInFront(error)) return false;
  // The screen is read again for the chat items that `screen` lists, and the index is checked
  // against that list rather than the collection view.
  auto items = screen::readScreen().items;
  if (!items || *index >= static_cast<int64_t>(items->size())) {
    *error = "no chat item " + argument + "; the transcript holds " +
             std::to_string(items ? items->size() : 0);
    return false;
  }
  const auto& item = (*items)[static_cast<size_t>(*index)];
  // The item's long-press callback may be empty; empty or returning false both mean no balloon to
  // press.
  if (!item.longPress || !item.longPress()) {
    *error = "chat item " + argument + " has no balloon on screen";
    return false;
  }
  // The press already happened; only the wait for its menu remains.
  return settled(true, error);
}

bool loadEarlierAction(const std::string&, std::string* error) {
  auto transcript = transcriptInFront(error);
  if (!transcript) return false;
  auto button = transcript->loadMoreButton();
  // A hidden load-more button means the transcript already starts at its earliest message.
  if (button->isHidden()) {
    *error = "no earlier messages to load";
    return false;
  }
  if (!settled(button->tap(), error)) return false;
  // The load error is read only after settling, since the loading runs in the work that settle
  // waits for.
  if (!transcript->loadError().empty()) {
    *error = "no earlier messages could be loaded: " +
             unreadableMessageDatabase(transcript->loadError());
    return false;
  }
  return true;
}

bool keyboardAction(const std::string& argument, std::string* error) {
  // Only "show" and "hide" are accepted; any other argument is refused before the screen is read.
  const bool show = argument == "show";
  if (!show && argument != "hide") {
    *error = "keyboard needs show or hide";
    return false;
  }
  if (!transcriptInFront(error)) return false;
  auto content = screen::readScreen().content;
  // Two transcript controller kinds are handled; content of neither kind changes nothing and still
  // succeeds after the wait.
  if (auto chat = std::dynamic_pointer_cast<ck::CKChatController>(content)) {
    auto input = chat->inputController();
    if (show) {
      objc::send(input, "_deferredDismissToKeyboardAndFocusEntryView:", {true});
    } else {
      objc::send(input, "setKeyboardIsHiding:", {true});
      objc::send(input, "setKeyboardIsHiding:", {false});
    }
  } else if (auto legacy = std::dynamic_pointer_cast<ck::CKTranscriptController>(content)) {
    auto field = legacy->entryView()->field();
    // Refusing focus, or refusing to give it up, is reported rather than treated as done.
    if (show ? !field->becomeFirstResponder() : !field->resignFirstResponder()) {
      *error = "the entry field cannot take the keyboard now";
      return false;
    }
  }
  return settled(true, error);
}

bool composeAction(const std::string&, std::string* error) {
  // compose returns false outside the Messages application.
  if (!ck::MessagesApplication::compose()) {
    *error = "compose is only in Messages";
    return false;
  }
  return settled(true, error);
}

// On the conversation screen of 10 and later the canvas's own back button goes back.
bool transcriptBackAction(const std::string& argument, std::string* error) {
  if (!settle(kActionTimeoutSeconds)) {
    *error = "background work still running";
    return false;
  }
  auto model = screen::readScreen();
  auto chat = std::dynamic_pointer_cast<ck::CKChatController>(model.content);
  // Off the conversation screen, or with a modal in front, the generic back action runs instead.
  if (!chat || model.modal()) return backAction(argument, error);
  auto back = chat->navbarCanvasViewController()->backButtonView();
  // A back button that is not visible on screen is not tapped.
  if (!back->isVisibleOnScreen()) {
    *error = "the back button is hidden while the transcript is being edited";
    return false;
  }
  return settled(back->tap(), error);
}

}  // namespace

// Registering "back" here replaces the generic action of that name, so this must run after the
// generic actions are registered.
void registerMessagesActions() {
  registerAppAction("tick", tickAction);
  registerAppAction("long-press", longPressAction);
  registerAppAction("load-earlier", loadEarlierAction);
  registerAppAction("keyboard", keyboardAction);
  registerAppAction("compose", composeAction);
  registerAppAction("back", transcriptBackAction);
}

}  // namespace vexlo_cli

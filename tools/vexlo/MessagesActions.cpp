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
  if (!content || !content->respondsToSelector("collectionViewController")) return nullptr;
  return objc::sendAs<CKTranscriptCollectionViewController>(content, "collectionViewController");
}

std::string stringAt(const ns::Value& root, const char* keyPath) {
  auto value = objc::valueForKeyPath(root, keyPath);
  return value.string() ? *value.string() : "";
}

std::optional<std::vector<screen::Item>> transcriptItems(
    const std::shared_ptr<uikit::UIViewController>& content) {
  auto transcript = transcriptOf(content);
  if (!transcript) return std::nullopt;
  auto view = transcript->collectionView();
  std::vector<screen::Item> items;
  const ns::Array chatItems = transcript->chatItems();
  const auto count = view->numberOfItemsInSection(0);
  for (int64_t index = 0; index < count; ++index) {
    screen::Item item;
    item.index = index;
    if (const ns::Value* chatItem = chatItems.get(static_cast<size_t>(index))) {
      item.guid = stringAt(*chatItem, "guid");
      item.sender = stringAt(*chatItem, "message.sender.name");
      // A text part shows its own words (a photo's caption without the placeholder).
      item.text = stringAt(*chatItem, "text.string");
      if (item.text.empty()) item.text = stringAt(*chatItem, "message.text.string");
      item.fromMe = objc::valueForKeyPath(*chatItem, "message.isFromMe").boolValue();
      item.attachment = stringAt(*chatItem, "mediaObject.filename");
      item.mediaType = objc::valueForKeyPath(*chatItem, "mediaObject.mediaType").integerValue();
    }
    item.editing = transcript->isEditing();
    auto cell = view->cellForItemAtIndexPath({0, index});
    item.ticked = cell && cell->isSelected();
    // Asked of the transcript, so that code loaded into the app has its say.
    item.editable = objc::sendBool(transcript, "collectionView:isEditableItemAtIndexPath:",
                                   {objc::box(view), uikit::NSIndexPath::make(index, 0)});
    items.push_back(std::move(item));
  }
  return items;
}

// Runs the work, then lets what it started finish, as every screen action does.
bool settled(bool done, std::string* error) {
  if (!done) return false;
  if (settle(kActionTimeoutSeconds)) return true;
  *error = "background work still running after " +
           std::to_string(static_cast<int>(kActionTimeoutSeconds)) + " s";
  return false;
}

std::shared_ptr<CKTranscriptCollectionViewController> transcriptInFront(std::string* error) {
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
  const auto digits = argument.find_first_not_of(" \t");
  if (digits == std::string::npos ||
      argument.find_first_not_of("0123456789 \t", digits) != std::string::npos ||
      argument.size() - digits > 9) {
    *error = "tick needs an item number";
    return false;
  }
  const int64_t index = std::stoll(argument.substr(digits));
  auto transcript = transcriptInFront(error);
  if (!transcript) return false;
  auto view = transcript->collectionView();
  const int64_t count = view->numberOfItemsInSection(0);
  if (index >= count) {
    *error =
        "no chat item " + std::to_string(index) + "; the transcript holds " + std::to_string(count);
    return false;
  }
  return settled(view->tapItem({0, index}), error);
}

bool loadEarlierAction(const std::string&, std::string* error) {
  auto transcript = transcriptInFront(error);
  if (!transcript) return false;
  auto button = transcript->loadMoreButton();
  if (button->isHidden()) {
    *error = "no earlier messages to load";
    return false;
  }
  if (!settled(button->tap(), error)) return false;
  if (!transcript->loadError().empty()) {
    *error = "no earlier messages could be loaded: " +
             unreadableMessageDatabase(transcript->loadError());
    return false;
  }
  return true;
}

bool keyboardAction(const std::string& argument, std::string* error) {
  const bool show = argument == "show";
  if (!show && argument != "hide") {
    *error = "keyboard needs show or hide";
    return false;
  }
  if (!transcriptInFront(error)) return false;
  auto content = screen::readScreen().content;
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
    if (show ? !field->becomeFirstResponder() : !field->resignFirstResponder()) {
      *error = "the entry field cannot take the keyboard now";
      return false;
    }
  }
  return settled(true, error);
}

bool composeAction(const std::string&, std::string* error) {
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
  if (!chat || model.modal()) return backAction(argument, error);
  auto back = chat->navbarCanvasViewController()->backButtonView();
  if (!back->isVisibleOnScreen()) {
    *error = "the back button is hidden while the transcript is being edited";
    return false;
  }
  return settled(back->tap(), error);
}

}  // namespace

void registerMessagesActions() {
  screen::registerItemsProvider(transcriptItems);
  registerAppAction("tick", tickAction);
  registerAppAction("load-earlier", loadEarlierAction);
  registerAppAction("keyboard", keyboardAction);
  registerAppAction("compose", composeAction);
  registerAppAction("back", transcriptBackAction);
}

}  // namespace vexlo_cli

// The conversation screen of systems 10 and later ("CKChatController"): the navigation bar's
// canvas ("CKNavbarCanvasViewController") with the back button, the title and the host's Edit
// entry; the transcript ("CKTranscriptCollectionViewController"); and the entry field under the
// keyboard controller ("CKChatInputController"). The app's navigation bar is hidden while the
// screen is up: the canvas stands in for it.
//
// In the host's editing mode taps tick messages in the transcript's `selectedItems`; the canvas
// then shows "Clear All" and "Cancel" instead of the back button and "Edit". Main thread only.
#pragma once

#include <memory>

#include "platform/chatkit/CKConversation.h"
#include "platform/chatkit/CKTranscriptCollectionViewController.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

namespace ck {

class CKNavbarCanvasViewController : public uikit::UIViewController {
 public:
  static objc::Class* staticClass();
  CKNavbarCanvasViewController();

  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  const std::shared_ptr<CKConversation>& conversation() const { return conversation_; }
  void setConversation(std::shared_ptr<CKConversation> conversation);
  // Unread messages of the other conversations, read again when the screen appears.
  int64_t unreadCount() const { return unreadCount_; }
  void refreshUnreadCount();

  const std::shared_ptr<uikit::UIButton>& backButtonView() const { return back_; }
  const std::shared_ptr<uikit::UIButton>& editButtonView() const { return edit_; }
  const std::shared_ptr<uikit::UIButton>& clearAllButtonView() const { return clearAll_; }
  const std::shared_ptr<uikit::UIButton>& editCancelButtonView() const { return editCancel_; }
  const std::shared_ptr<uikit::UILabel>& titleLabel() const { return title_; }
  // Places and shows or hides the parts by the chat controller's editing state.
  void layoutParts();

 protected:
  std::shared_ptr<uikit::UIView> makeDefaultView() override;

 private:
  objc::Weak<> delegate_;
  std::shared_ptr<CKConversation> conversation_;
  int64_t unreadCount_ = 0;
  std::shared_ptr<uikit::UIButton> back_, edit_, clearAll_, editCancel_;
  std::shared_ptr<uikit::UILabel> title_;
  std::shared_ptr<uikit::UIView> editingControls_;
};

// The entry field and the keyboard.
class CKChatInputController : public objc::Object {
 public:
  static objc::Class* staticClass();
  CKChatInputController();

  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  const std::shared_ptr<uikit::UIView>& entryView() const { return entryView_; }
  const std::shared_ptr<uikit::UITextField>& entryField() const { return field_; }
  const std::shared_ptr<uikit::UIView>& keyboardView() const { return keyboard_; }
  bool isKeyboardVisible() const { return !keyboard_->isHidden(); }
  void showKeyboard();
  void hideKeyboard();

 private:
  void addKeys();

  objc::Weak<> delegate_;
  std::shared_ptr<uikit::UIView> entryView_;
  std::shared_ptr<uikit::UITextField> field_;
  std::shared_ptr<uikit::UIView> keyboard_;
};

class CKChatController : public uikit::UIViewController {
 public:
  static objc::Class* staticClass();
  CKChatController();

  const std::shared_ptr<CKConversation>& conversation() const { return conversation_; }
  // Builds the transcript and the canvas for the conversation.
  void setConversation(std::shared_ptr<CKConversation> conversation);
  const std::shared_ptr<CKTranscriptCollectionViewController>& collectionViewController() const {
    return transcript_;
  }
  const std::shared_ptr<CKNavbarCanvasViewController>& navbarCanvasViewController() const {
    return canvas_;
  }
  const std::shared_ptr<CKChatInputController>& inputController() const { return input_; }

 protected:
  std::shared_ptr<uikit::UIView> makeDefaultView() override;
  void applyEditing(bool editing, bool animated) override;

 private:
  void placeParts();

  std::shared_ptr<CKConversation> conversation_;
  std::shared_ptr<CKTranscriptCollectionViewController> transcript_;
  std::shared_ptr<CKNavbarCanvasViewController> canvas_;
  std::shared_ptr<CKChatInputController> input_;
};

// Registers the classes of this screen. Idempotent.
void registerChatControllerClasses();

// Toggles the row in the transcript's own selection while it is editing (the host's answer to a
// tap on a balloon).
void toggleHostSelection(const std::shared_ptr<CKTranscriptCollectionViewController>& transcript,
                         const ns::Value& indexPath);

}  // namespace ck

// The conversation screen of systems before 10 ("CKTranscriptController"): the transcript under
// the app's navigation bar, whose item shows the conversation's name and "Edit" ("Cancel" while
// editing), the entry view ("CKMessageEntryView") at the bottom, and, while editing, the actions
// toolbar in its place with the host's forward action. Main thread only.
#pragma once

#include <memory>

#include "platform/chatkit/CKConversation.h"
#include "platform/chatkit/CKTranscriptCollectionViewController.h"
#include "platform/uikit/UINavigationController.h"

namespace ck {

// The entry view. On 7 and 8 it answers `setKnocksOutTextField:`, on 9 `knockoutCoverView`.
class CKMessageEntryView : public uikit::UIView {
 public:
  static objc::Class* staticClass();
  CKMessageEntryView();
  // An entry view with its field in place.
  static std::shared_ptr<CKMessageEntryView> make();
  const std::shared_ptr<uikit::UITextField>& field() const { return field_; }
  // Covered: the field is greyed out and takes no input (the transcript is being edited).
  bool knocksOutTextField() const { return knocksOut_; }
  void setKnocksOutTextField(bool knocksOut);

 private:
  std::shared_ptr<uikit::UITextField> field_;
  bool knocksOut_ = false;
};

class CKTranscriptController : public uikit::UIViewController {
 public:
  static objc::Class* staticClass();
  CKTranscriptController();

  const std::shared_ptr<CKConversation>& conversation() const { return conversation_; }
  void setConversation(std::shared_ptr<CKConversation> conversation);
  const std::shared_ptr<CKTranscriptCollectionViewController>& collectionViewController() const {
    return transcript_;
  }
  const std::shared_ptr<CKMessageEntryView>& entryView() const { return entryView_; }
  const std::shared_ptr<uikit::UIToolbar>& actionsToolbar() const { return actionsToolbar_; }

 protected:
  std::shared_ptr<uikit::UIView> makeDefaultView() override;
  void applyEditing(bool editing, bool animated) override;

 private:
  void placeParts();

  std::shared_ptr<CKConversation> conversation_;
  std::shared_ptr<CKTranscriptCollectionViewController> transcript_;
  std::shared_ptr<CKMessageEntryView> entryView_;
  std::shared_ptr<uikit::UIToolbar> actionsToolbar_;
};

// Registers the classes of this screen; what the entry view answers follows the system version.
void registerTranscriptControllerClasses(int systemMajorVersion);

}  // namespace ck

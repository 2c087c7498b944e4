// The transcript of a conversation ("CKTranscriptCollectionViewController"): a collection view
// whose section 0 holds one item per chat item, oldest loaded first. It opens on the newest page
// of messages and loads earlier pages through its header's load-more button; in its editing mode
// taps tick and untick items, which its delegate (the chat controller, or the transcript
// controller before 10) keeps in the host's own selection (`selectedItems`).
//
// Runtime methods: `chatItems`, `conversation`, `delegate`, `selectedItems`, `transcriptData`
// (systems before 8), `loadEarlierMessages`, `touchUpInsideHeaderCellLoadMoreButton:`, the
// collection view's data source and delegate questions, `collectionView:isEditableItemAtIndexPath:`
// and `setEditing:animated:`. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/chatkit/CKConversation.h"
#include "platform/chatkit/ChatTranscriptStore.h"
#include "platform/uikit/NSIndexSet.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIControl.h"

namespace ck {

// A message balloon ("CKBalloonView"); `showMenu` shows its menu (Copy, More...).
class CKBalloonView : public uikit::UIView {
 public:
  static objc::Class* staticClass();
  CKBalloonView();
  int64_t item() const { return item_; }
  void setItem(int64_t item) { item_ = item; }
  // The transcript whose item the balloon shows (held weakly).
  std::shared_ptr<uikit::UIViewController> transcript() const { return transcript_.get(); }
  void setTranscript(const std::shared_ptr<uikit::UIViewController>& t) { transcript_ = t; }

 private:
  int64_t item_ = 0;
  objc::Weak<uikit::UIViewController> transcript_;
};

// The cell of one message ("CKTranscriptBalloonCell"), holding its balloon.
class CKTranscriptBalloonCell : public uikit::UICollectionViewCell {
 public:
  static objc::Class* staticClass();
  CKTranscriptBalloonCell();
  // A cell with its balloon in place.
  static std::shared_ptr<CKTranscriptBalloonCell> make();
  const std::shared_ptr<CKBalloonView>& balloonView() const { return balloon_; }

 private:
  std::shared_ptr<CKBalloonView> balloon_;
};

class CKTranscriptCollectionViewController : public uikit::UICollectionViewController {
 public:
  static objc::Class* staticClass();
  // Loads the newest page of the conversation's messages (none for a conversation being
  // composed). systemMajorVersion decides whether message wrappers are kept (before 8).
  CKTranscriptCollectionViewController(std::shared_ptr<CKConversation> conversation,
                                       int systemMajorVersion);

  const std::shared_ptr<CKConversation>& conversation() const { return conversation_; }
  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  // The loaded messages, oldest first, as the chat items show them.
  const std::vector<TranscriptMessage>& messages() const { return messages_; }
  const ns::Array& chatItems() const { return chatItems_; }
  const std::shared_ptr<uikit::NSMutableIndexSet>& selectedItems() const { return selected_; }
  // "CKTranscriptData" over the message wrappers (`messageAtIndex:`, `count`), before 8.
  const objc::id& transcriptData() const { return transcriptData_; }
  // The header's load-more button; hidden when nothing earlier remains.
  const std::shared_ptr<uikit::UIButton>& loadMoreButton();
  bool hasMoreMessagesToLoad() const;

  // Inserts the next page of earlier messages at the top; answers how many came. Ticked items
  // keep their messages.
  int64_t loadEarlier();
  // Why the last page could not be read from the message database ("database is locked"); empty
  // when it was.
  const std::string& loadError() const { return loadError_; }

 protected:
  std::shared_ptr<uikit::UIView> makeDefaultView() override;
  void applyEditing(bool editing, bool animated) override;

 private:
  void insertAtTop(std::vector<TranscriptMessage> earlier);
  void updateHeader();
  // A page from the store; a failure is kept in loadError_ and logged.
  std::vector<TranscriptMessage> loadPage(int64_t offset, int64_t limit);

  std::shared_ptr<CKConversation> conversation_;
  int systemMajorVersion_;
  ChatTranscriptStore store_;
  objc::Weak<> delegate_;
  std::vector<TranscriptMessage> messages_;
  ns::Array chatItems_;
  ns::Array wrappers_;  // CKMessage per item, before 8
  objc::id transcriptData_;
  std::shared_ptr<uikit::NSMutableIndexSet> selected_;
  std::shared_ptr<uikit::UIButton> loadMore_;
  std::string loadError_;
};

// Registers the transcript's classes for a system version. Idempotent.
void registerTranscriptClasses();

// The own name the transcript shows on own messages: the own card's name, else "Me".
std::string ownSenderName();

}  // namespace ck

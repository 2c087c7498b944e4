/*
 * Holds a conversation's transcript as runtime chat items built from pages of messages, and serves
 * them to the collection view through the runtime methods defined in defineTranscriptMethods. The
 * store is seeded with the conversation's chat GUIDs and loads the first page at construction.
 * loadEarlier prepends later pages and shifts both selection records by the number of items added.
 * On systems before 8, a CKTranscriptData object mirrors the items through per-item wrappers.
 * registerTranscriptClasses creates every runtime class once, and each staticClass calls it before
 * looking its class up. A balloon's "showMenu" opens an action sheet whose "More..." enters
 * editing and ticks that balloon.
 */
#include "platform/chatkit/CKTranscriptCollectionViewController.h"

#include <mutex>

#include "platform/chatkit/CKTranscriptCollectionView.h"
#include "platform/chatkit/ChatKitObjects.h"
#include "platform/chatkit/HostMethods.h"
#include "platform/device/Process.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIKit.h"

namespace ck {

namespace {

using objc::Args;
using objc::id;
using uikit::IndexPath;

std::shared_ptr<CKTranscriptCollectionViewController> transcriptOf(const id& self) {
  return objc::as<CKTranscriptCollectionViewController>(self);
}

std::optional<IndexPath> pathArg(const Args& args, size_t index) {
  // This gives nullopt when the argument is absent or is not an index path.
  return index < args.size() ? uikit::indexPathIn(args[index]) : std::nullopt;
}

// The menu of a balloon: nothing in it changes the conversation. "More..." enters the host's
// editing mode with the balloon's message ticked, as on the phone.
void showBalloonMenu(const std::shared_ptr<CKBalloonView>& balloon) {
  auto transcript =
      std::dynamic_pointer_cast<CKTranscriptCollectionViewController>(balloon->transcript());
  // There is no menu when the balloon has no transcript, or when its transcript is not this
  // controller type.
  if (!transcript) return;
  auto menu = uikit::UIAlertController::make("", "", uikit::UIAlertControllerStyle::ActionSheet);
  // "Copy" has an empty handler, so choosing it only closes the sheet.
  menu->addAction(uikit::UIAlertAction::make("Copy", uikit::UIAlertActionStyle::Default, {}));
  // The action holds the controller weakly and the row by value, so the sheet does not keep the
  // transcript alive.
  objc::Weak<CKTranscriptCollectionViewController> weak(transcript);
  const int64_t item = balloon->item();
  menu->addAction(uikit::UIAlertAction::make(
      "More...", uikit::UIAlertActionStyle::Default, [weak, item](const auto&) {
        auto owner = weak.get();
        if (!owner) return;
        // The delegate, when set, receives setEditing so that its own editing state changes.
        // Otherwise the controller does. The tap then selects the row while editing is on, which
        // ticks it.
        id editor = owner->delegate() ? owner->delegate() : id(owner);
        objc::send(editor, "setEditing:animated:", {true, true});
        if (auto view = owner->collectionView()) view->tapItem({0, item});
      }));
  menu->addAction(uikit::UIAlertAction::make("Cancel", uikit::UIAlertActionStyle::Cancel, {}));
  transcript->presentViewController(menu, true);
}

void defineTranscriptMethods(objc::Class* cls) {
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "collectionView:numberOfItemsInSection:",
      [](const id& self, std::string_view, const Args& args) {
        // Only section 0 has items, and any other section reports 0.
        if (args.size() > 1 && args[1].integerValue() != 0) return ns::Value(0);
        return ns::Value(static_cast<int64_t>(transcriptOf(self)->chatItems().size()));
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "collectionView:cellForItemAtIndexPath:",
      [](const id& self, std::string_view, const Args& args) {
        auto me = transcriptOf(self);
        auto path = pathArg(args, 1);
        // A missing path or a row outside the items gives an empty value instead of a cell.
        if (!path || path->row < 0 || path->row >= static_cast<int64_t>(me->chatItems().size())) {
          return ns::Value();
        }
        auto cell = CKTranscriptBalloonCell::make();
        // The balloon keeps its row and transcript, which showBalloonMenu reads back. The cell
        // also carries its chat item as an associated value.
        cell->balloonView()->setItem(path->row);
        cell->balloonView()->setTranscript(me);
        cell->setAssociated(std::string("chatItem"),
                            me->chatItems()[static_cast<size_t>(path->row)]);
        return objc::box(cell);
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "collectionView:isEditableItemAtIndexPath:",
      [](const id& self, std::string_view, const Args& args) {
        auto path = pathArg(args, 1);
        auto count = static_cast<int64_t>(transcriptOf(self)->chatItems().size());
        // An item is editable exactly when its path is in section 0 and its row is within the
        // current items.
        return ns::Value(path && path->section == 0 && path->row >= 0 && path->row < count);
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "collectionView:didSelectItemAtIndexPath:",
      [](const id& self, std::string_view, const Args& args) {
        auto me = transcriptOf(self);
        // Outside editing a tap on a balloon ticks nothing.
        auto path = pathArg(args, 1);
        // Outside editing the selection is undone immediately, but the delegate is still told of
        // the tap below.
        if (!me->isEditing() && path) me->collectionView()->deselectItemAtIndexPath(*path, false);
        objc::send(me->delegate(), "transcriptCollectionViewController:didSelectItemAtIndexPath:",
                   {objc::box(me), args.size() > 1 ? args[1] : ns::Value()});
        return ns::Value();
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "collectionView:didDeselectItemAtIndexPath:",
      [](const id& self, std::string_view, const Args& args) {
        auto me = transcriptOf(self);
        objc::send(me->delegate(), "transcriptCollectionViewController:didDeselectItemAtIndexPath:",
                   {objc::box(me), args.size() > 1 ? args[1] : ns::Value()});
        return ns::Value();
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "chatItems", [](const id& self, std::string_view, const Args&) {
        return ns::Value(transcriptOf(self)->chatItems());
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "conversation", [](const id& self, std::string_view, const Args&) {
        return objc::box(transcriptOf(self)->conversation());
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "delegate", [](const id& self, std::string_view, const Args&) {
        return objc::box(transcriptOf(self)->delegate());
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "selectedItems", [](const id& self, std::string_view, const Args&) {
        return objc::box(transcriptOf(self)->selectedItems());
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "transcriptData", [](const id& self, std::string_view, const Args&) {
        return objc::box(transcriptOf(self)->transcriptData());
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls, "loadEarlierMessages", [](const id& self, std::string_view, const Args&) {
        // Both this selector and the load-more button's target selector below load one earlier
        // page.
        transcriptOf(self)->loadEarlier();
        return ns::Value();
      });
  detail::defineOn<CKTranscriptCollectionViewController>(
      cls,
      "touchUpInsideHeaderCellLoadMoreButton:", [](const id& self, std::string_view, const Args&) {
        transcriptOf(self)->loadEarlier();
        return ns::Value();
      });
}

}  // namespace

// ---- Balloons and cells ----------------------------------------------------------------------

objc::Class* CKBalloonView::staticClass() {
  // Registration must happen before the lookup.
  registerTranscriptClasses();
  static objc::Class* cls = objc::objc_getClass("CKBalloonView");
  return cls;
}

// The balloon starts at 260x36. Its transcript and row are set later by the cell method.
CKBalloonView::CKBalloonView()
    : uikit::UIView(graphics::CGRect::make(0, 0, 260, 36), staticClass()) {}

objc::Class* CKTranscriptBalloonCell::staticClass() {
  registerTranscriptClasses();
  static objc::Class* cls = objc::objc_getClass("CKTranscriptBalloonCell");
  return cls;
}

CKTranscriptBalloonCell::CKTranscriptBalloonCell()
    : uikit::UICollectionViewCell(staticClass()), balloon_(std::make_shared<CKBalloonView>()) {}

std::shared_ptr<CKTranscriptBalloonCell> CKTranscriptBalloonCell::make() {
  auto cell = std::make_shared<CKTranscriptBalloonCell>();
  // The balloon becomes a subview only here, so cells built without make have none.
  cell->addSubview(cell->balloon_);
  return cell;
}

// ---- The transcript --------------------------------------------------------------------------

objc::Class* CKTranscriptCollectionViewController::staticClass() {
  registerTranscriptClasses();
  static objc::Class* cls = objc::objc_getClass("CKTranscriptCollectionViewController");
  return cls;
}

CKTranscriptCollectionViewController::CKTranscriptCollectionViewController(
    std::shared_ptr<CKConversation> conversation, int systemMajorVersion)
    : uikit::UICollectionViewController(staticClass()),
      conversation_(std::move(conversation)),
      systemMajorVersion_(systemMajorVersion),
      store_(conversation_ ? conversation_->chat().guids : std::vector<std::string>{},
             ownSenderName()),
      selected_(std::make_shared<uikit::NSMutableIndexSet>()) {
  // The first page starts at offset 0 and holds kTranscriptFirstPage messages. A null conversation
  // gives a store with no GUIDs.
  insertAtTop(loadPage(0, kTranscriptFirstPage));
}

std::vector<TranscriptMessage> CKTranscriptCollectionViewController::loadPage(int64_t offset,
                                                                              int64_t limit) {
  auto page = store_.page(offset, limit, &loadError_);
  // The store reports failure through loadError_, and the page still returns whatever it holds.
  if (!loadError_.empty()) {
    NSLogError("Unable to load the messages of %@. Error: '%@'",
               conversation_ ? conversation_->displayName() : std::string(), loadError_);
  }
  return page;
}

const std::shared_ptr<uikit::UIButton>& CKTranscriptCollectionViewController::loadMoreButton() {
  // The button is made once. updateHeader hides it at once when there is nothing more to load.
  if (!loadMore_) {
    loadMore_ = std::make_shared<uikit::UIButton>(uikit::UIButtonType::System);
    loadMore_->setTitle("Load Earlier Messages");
    loadMore_->setFrame(graphics::CGRect::make(0, 0, 375, 32));
    loadMore_->addTarget(
        self(), "touchUpInsideHeaderCellLoadMoreButton:", uikit::UIControlEventTouchUpInside);
    updateHeader();
  }
  return loadMore_;
}

bool CKTranscriptCollectionViewController::hasMoreMessagesToLoad() const {
  auto chat = conversation_ ? conversation_->imChat() : nullptr;
  // With no conversation, or a conversation without GUIDs, there is no chat, so the answer is
  // false.
  return chat && chat->hasMoreMessagesToLoad();
}

void CKTranscriptCollectionViewController::updateHeader() {
  if (loadMore_) loadMore_->setHidden(!hasMoreMessagesToLoad());
}

std::shared_ptr<uikit::UIView> CKTranscriptCollectionViewController::makeDefaultView() {
  auto view = std::make_shared<CKTranscriptCollectionView>(uikit::mainScreenBounds());
  // The view's data source and delegate are this controller, so the runtime methods above answer
  // its calls.
  view->setDataSource(self());
  view->setDelegate(self());
  view->setBackgroundColor(uikit::Color(graphics::UIColor::whiteColor()));
  view->addSubview(loadMoreButton());
  return view;
}

// Items for the earlier messages are collected first and the existing ones appended after them, so
// earlier messages come first. One message may yield several items, and before 8 each item also
// gets a wrapper.
void CKTranscriptCollectionViewController::insertAtTop(std::vector<TranscriptMessage> earlier) {
  std::vector<ns::Value> items;
  std::vector<ns::Value> wrappers;
  items.reserve(earlier.size() + chatItems_.size());
  for (const TranscriptMessage& message : earlier) {
    for (const objc::id& item : makeChatItems(message)) {
      items.push_back(objc::box(item));
      if (systemMajorVersion_ < 8) wrappers.push_back(objc::box(makeMessageWrapper(item)));
    }
  }
  // A message may be several items: the ticks move by the items added.
  const auto shift = static_cast<int64_t>(items.size());
  for (const ns::Value& item : chatItems_) items.push_back(item);
  for (const ns::Value& wrapper : wrappers_) wrappers.push_back(wrapper);
  chatItems_ = ns::Array(std::move(items));
  wrappers_ = ns::Array(std::move(wrappers));
  if (systemMajorVersion_ < 8) {
    if (!transcriptData_)
      transcriptData_ = objc::createInstance(objc::objc_getClass("CKTranscriptData"));
    // CKTranscriptData's count and messageAtIndex: read this associated array.
    transcriptData_->setAssociated(std::string("messages"), wrappers_);
  }
  // messages_ keeps the same earliest-first order as chatItems_.
  messages_.insert(messages_.begin(), std::make_move_iterator(earlier.begin()),
                   std::make_move_iterator(earlier.end()));
  if (auto chat = conversation_ ? conversation_->imChat() : nullptr) {
    // The chat is told how many messages are now loaded.
    chat->setLoadedCount(static_cast<int64_t>(messages_.size()));
  }
  // When nothing was added, the selection keeps its rows.
  if (shift == 0) return;
  // Ticks follow their messages down.
  std::set<int64_t> moved;
  // The shifted set is built before clearing, since shifting in place could collide with indexes
  // not yet moved.
  for (int64_t index : selected_->indexes()) moved.insert(index + shift);
  selected_->removeAllIndexes();
  for (int64_t index : moved) selected_->addIndex(index);
  if (isViewLoaded()) {
    auto view = collectionView();
    // All rows are deselected before any are reselected, so a row reselected at its new place is
    // not removed later as an old one. With shift 3, old 2 goes to 5 while old 5 goes to 8.
    auto paths = view->indexPathsForSelectedItems();
    for (const auto& path : paths) view->deselectItemAtIndexPath(path, false);
    for (auto path : paths) {
      path.row += shift;
      view->selectItemAtIndexPath(path, false);
    }
  }
}

int64_t CKTranscriptCollectionViewController::loadEarlier() {
  // This returns the number of messages added, or 0 when the chat reports nothing more.
  if (!hasMoreMessagesToLoad()) return 0;
  // The offset is the count already loaded. With 50 loaded, the next page starts at message 50.
  auto earlier = loadPage(static_cast<int64_t>(messages_.size()), kTranscriptPageSize);
  const auto count = static_cast<int64_t>(earlier.size());
  insertAtTop(std::move(earlier));
  updateHeader();
  // A reload makes the view ask for its rows again after the indexes moved.
  if (isViewLoaded()) collectionView()->reloadData();
  return count;
}

// Multiple selection is on only while editing. Leaving editing clears the ticks in both selected_
// and the view.
void CKTranscriptCollectionViewController::applyEditing(bool editing, bool animated) {
  uikit::UICollectionViewController::applyEditing(editing, animated);
  auto view = collectionView();
  view->setAllowsMultipleSelection(editing);
  if (!editing) {
    selected_->removeAllIndexes();
    for (const auto& path : view->indexPathsForSelectedItems()) {
      view->deselectItemAtIndexPath(path, false);
    }
  }
  view->reloadData();
}

// ---- Registration ----------------------------------------------------------------------------

std::string ownSenderName() {
  std::string name = IMMe::fullName(*ab::AddressBook::create());
  // "Me" is used when the address book names no own card or its name is empty.
  return name.empty() ? "Me" : name;
}

void registerTranscriptClasses() {
  // call_once runs the body once per process, even with concurrent callers. uikit and the model
  // classes are registered first because the superclasses named below come from them.
  static std::once_flag once;
  std::call_once(once, [] {
    uikit::registerClasses();
    registerModelClasses();
    objc::Class* balloon = objc::registerClass("CKBalloonView", "UIView");
    balloon->define("showMenu", [](const id& self, std::string_view, const Args&) {
      if (auto me = objc::as<CKBalloonView>(self)) showBalloonMenu(me);
      return ns::Value();
    });
    objc::registerClass("CKTranscriptBalloonCell", "UICollectionViewCell");
    objc::registerClass("CKTranscriptCollectionView", "UICollectionView");
    objc::Class* data = objc::registerClass("CKTranscriptData");
    data->define("count", [](const id& self, std::string_view, const Args&) {
      auto messages = self->associated(std::string("messages"));
      // With no associated array, the count is 0.
      return ns::Value(static_cast<int64_t>(messages.array() ? messages.array()->size() : 0));
    });
    data->define("messageAtIndex:", [](const id& self, std::string_view, const Args& args) {
      auto messages = self->associated(std::string("messages"));
      // A negative index, a missing argument or no array gives an empty value, as does an index
      // that get does not find.
      const ns::Value* found =
          messages.array() && !args.empty() && args[0].integerValue() >= 0
              ? messages.array()->get(static_cast<size_t>(args[0].integerValue()))
              : nullptr;
      return found ? *found : ns::Value();
    });
    defineTranscriptMethods(
        objc::registerClass("CKTranscriptCollectionViewController", "UICollectionViewController"));
  });
}

}  // namespace ck

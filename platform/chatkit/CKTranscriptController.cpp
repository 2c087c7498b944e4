/*
 * Builds the conversation screen used before system 10 and registers it with the runtime as
 * "CKTranscriptController", along with the entry view class, whose knockout selector depends on
 * the system version. setConversation replaces the child transcript controller and makes this
 * controller its delegate. makeDefaultView creates the entry view and a hidden actions toolbar,
 * then placeParts stacks the transcript, entry view and toolbar in the root view. The Edit, Cancel
 * and action buttons send setEditing:animated:, and applyEditing then forwards editing to the
 * transcript, swaps the entry view for the toolbar and refreshes the bar buttons. Tick and untick
 * messages from the transcript go to toggleHostSelection.
 */
#include "platform/chatkit/CKTranscriptController.h"

#include <mutex>

#include "platform/chatkit/CKChatController.h"
#include "platform/chatkit/HostMethods.h"
#include "platform/device/Process.h"
#include "platform/uikit/UIKit.h"

namespace ck {

namespace {

using graphics::CGRect;
using objc::Args;
using objc::id;

// Fixed layout for a 375 by 667 screen: 64 points of bars at the top and a 44-point entry row at
// the bottom, so the transcript gets 667 - 64 - 44 = 559 points of height.
constexpr double kScreenWidth = 375, kScreenHeight = 667, kTop = 64, kEntry = 44;

// Every selector below turns its runtime receiver into the C++ controller through this cast.
std::shared_ptr<CKTranscriptController> controllerOf(const id& self) {
  return objc::as<CKTranscriptController>(self);
}

void defineControllerMethods(objc::Class* cls) {
  detail::defineOn<CKTranscriptController>(cls, "conversation",
                                           [](const id& self, std::string_view, const Args&) {
                                             return objc::box(controllerOf(self)->conversation());
                                           });
  detail::defineOn<CKTranscriptController>(
      cls, "setConversation:", [](const id& self, std::string_view, const Args& args) {
        // With no argument, null is passed, so setConversation still builds a new transcript, with
        // a null conversation and an empty title.
        controllerOf(self)->setConversation(args.empty() ? nullptr
                                                         : objc::as<CKConversation>(args[0]));
        return ns::Value();
      });
  detail::defineOn<CKTranscriptController>(
      cls, "collectionViewController", [](const id& self, std::string_view, const Args&) {
        return objc::box(controllerOf(self)->collectionViewController());
      });
  detail::defineOn<CKTranscriptController>(cls, "entryView",
                                           [](const id& self, std::string_view, const Args&) {
                                             // view() runs first so that makeDefaultView has
                                             // created the entry view; before the view loads, the
                                             // getter would answer null.
                                             controllerOf(self)->view();
                                             return objc::box(controllerOf(self)->entryView());
                                           });
  detail::defineOn<CKTranscriptController>(cls, "_actionsToolbar",
                                           [](const id& self, std::string_view, const Args&) {
                                             controllerOf(self)->view();
                                             return objc::box(controllerOf(self)->actionsToolbar());
                                           });
  detail::defineOn<CKTranscriptController>(
      cls, "viewWillAppear:", [](const id& self, std::string_view, const Args&) {
        // Refreshing the buttons on every appearance keeps Edit or Cancel in step with the current
        // editing state.
        objc::send(self, "updateNavigationButtons");
        return ns::Value();
      });
  detail::defineOn<CKTranscriptController>(
      cls,
      "viewDidDisappear:", [](const id&, std::string_view, const Args&) { return ns::Value(); });
  // The left side keeps the back button; the right shows "Edit", or "Cancel" while editing.
  detail::defineOn<CKTranscriptController>(
      cls, "updateNavigationButtons", [](const id& self, std::string_view, const Args&) {
        auto me = controllerOf(self);
        auto item = me->navigationItem();
        const bool editing = me->isEditing();
        // While editing, the back button is hidden, so the screen can only be left after editing
        // ends.
        item->setHidesBackButton(editing);
        item->setRightBarButtonItem(
            editing ? uikit::UIBarButtonItem::withSystemItem(uikit::UIBarButtonSystemItem::Cancel,
                                                             self, "cancelButtonClicked:")
                    : uikit::UIBarButtonItem::withSystemItem(uikit::UIBarButtonSystemItem::Edit,
                                                             self, "editButtonClicked:"));
        return ns::Value();
      });
  detail::defineOn<CKTranscriptController>(
      cls, "_updateActionsToolbarItems", [](const id& self, std::string_view, const Args&) {
        auto me = controllerOf(self);
        // Loads the view first, because actionsToolbar_ is made in makeDefaultView.
        me->view();
        auto space = uikit::UIBarButtonItem::withSystemItem(
            uikit::UIBarButtonSystemItem::FlexibleSpace, nullptr, "");
        auto forward = uikit::UIBarButtonItem::withSystemItem(uikit::UIBarButtonSystemItem::Action,
                                                              self, "actionButtonClicked:");
        // The flexible space comes first, which pushes the single action button to the right edge.
        me->actionsToolbar()->setItems({space, forward});
        return ns::Value();
      });
  detail::defineOn<CKTranscriptController>(
      cls, "editButtonClicked:", [](const id& self, std::string_view, const Args&) {
        // Edit asks for animated editing through the runtime selector, the same path any outside
        // caller takes.
        objc::send(self, "setEditing:animated:", {true, true});
        return ns::Value();
      });
  detail::defineOn<CKTranscriptController>(
      cls, "cancelButtonClicked:", [](const id& self, std::string_view, const Args&) {
        objc::send(self, "setEditing:animated:", {false, true});
        return ns::Value();
      });
  // Forwarding is not part of this host: the action leaves editing, as a finished forward would.
  detail::defineOn<CKTranscriptController>(
      cls, "actionButtonClicked:", [](const id& self, std::string_view, const Args&) {
        // Like Cancel, this ends editing; the toolbar is hidden again and the entry view comes
        // back.
        objc::send(self, "setEditing:animated:", {false, true});
        return ns::Value();
      });
  // Selecting and deselecting share this handler. args[1] is the index path (args[0] is the
  // sending transcript controller), or an empty value when absent, and it goes to
  // toggleHostSelection together with the transcript whose selectedItems holds the ticks.
  auto toggle = [](const id& self, std::string_view, const Args& args) {
    toggleHostSelection(controllerOf(self)->collectionViewController(),
                        args.size() > 1 ? args[1] : ns::Value());
    return ns::Value();
  };
  detail::defineOn<CKTranscriptController>(
      cls, "transcriptCollectionViewController:didSelectItemAtIndexPath:", toggle);
  detail::defineOn<CKTranscriptController>(
      cls, "transcriptCollectionViewController:didDeselectItemAtIndexPath:", toggle);
}

}  // namespace

// ---- The entry view --------------------------------------------------------------------------

objc::Class* CKMessageEntryView::staticClass() {
  // The interface classes are registered before "UIView" is named as the superclass; the static
  // initializer runs this only once.
  static objc::Class* cls = [] {
    uikit::registerClasses();
    return objc::registerClass("CKMessageEntryView", "UIView");
  }();
  return cls;
}

CKMessageEntryView::CKMessageEntryView()
    : uikit::UIView(CGRect::make(0, kScreenHeight - kEntry, kScreenWidth, kEntry), staticClass()),
      field_(std::make_shared<uikit::UITextField>(CGRect::make(10, 6, kScreenWidth - 20, 32))) {
  setBackgroundColor(uikit::Color::rgb(0.97, 0.97, 0.97));
  field_->setPlaceholder("Text Message");
}

// The constructor alone leaves the field outside the view hierarchy; make adds it as a subview.
std::shared_ptr<CKMessageEntryView> CKMessageEntryView::make() {
  auto view = std::make_shared<CKMessageEntryView>();
  view->addSubview(view->field_);
  return view;
}

// Covering greys the field to 40% opacity and blocks touches; passing false restores full opacity
// and input.
void CKMessageEntryView::setKnocksOutTextField(bool knocksOut) {
  knocksOut_ = knocksOut;
  field_->setUserInteractionEnabled(!knocksOut);
  field_->setAlpha(knocksOut ? 0.4 : 1.0);
}

// ---- The controller --------------------------------------------------------------------------

objc::Class* CKTranscriptController::staticClass() {
  static objc::Class* cls = [] {
    // On the first call, registers the screen's classes for the running system version, then looks
    // the class up by name.
    registerTranscriptControllerClasses(device::Process::current().systemMajorVersion());
    return objc::objc_getClass("CKTranscriptController");
  }();
  return cls;
}

CKTranscriptController::CKTranscriptController() : uikit::UIViewController(staticClass()) {}

// The old transcript leaves the parent before a new one is built, so one transcript child exists
// at a time. The new one starts fresh, so earlier loaded pages and ticks are dropped. If the view
// is already loaded it is rebuilt here; otherwise makeDefaultView does it.
void CKTranscriptController::setConversation(std::shared_ptr<CKConversation> conversation) {
  conversation_ = std::move(conversation);
  if (transcript_) transcript_->removeFromParentViewController();
  transcript_ = std::make_shared<CKTranscriptCollectionViewController>(
      conversation_, device::Process::current().systemMajorVersion());
  // Making this controller the delegate sends the transcript's select and deselect callbacks to
  // the toggle handler.
  transcript_->setDelegate(self());
  addChildViewController(transcript_);
  setTitle(conversation_ ? conversation_->displayName() : "");
  if (isViewLoaded()) placeParts();
}

std::shared_ptr<uikit::UIView> CKTranscriptController::makeDefaultView() {
  auto view = uikit::UIViewController::makeDefaultView();
  entryView_ = CKMessageEntryView::make();
  actionsToolbar_ = std::make_shared<uikit::UIToolbar>();
  // The toolbar takes the entry view's exact frame, so it stands in the same place while editing.
  actionsToolbar_->setFrame(CGRect::make(0, kScreenHeight - kEntry, kScreenWidth, kEntry));
  actionsToolbar_->setHidden(true);
  // placeParts reads view(), so the new root has to be installed first.
  setView(view);
  placeParts();
  return view;
}

void CKTranscriptController::placeParts() {
  if (conversation_ && entryView_) {
    // The conversation's placeholder replaces the default "Text Message".
    entryView_->field()->setPlaceholder(conversation_->entryPlaceholder());
  }
  auto root = view();
  // Iterates over a copy of the subviews, because removeFromSuperview changes the list. Clearing
  // first keeps repeated calls, for example after a conversation change, from stacking views
  // twice. The order of adding puts the toolbar above the entry view, and both above the
  // transcript.
  for (auto child : std::vector(root->subviews())) child->removeFromSuperview();
  if (transcript_) {
    auto transcriptView = transcript_->view();
    // Transcript frame: x 0, y 64, 375 wide and 559 tall, filling the space between the top bars
    // and the entry row.
    transcriptView->setFrame(CGRect::make(0, kTop, kScreenWidth, kScreenHeight - kTop - kEntry));
    root->addSubview(transcriptView);
  }
  root->addSubview(entryView_);
  root->addSubview(actionsToolbar_);
}

void CKTranscriptController::applyEditing(bool editing, bool animated) {
  uikit::UIViewController::applyEditing(editing, animated);
  // Loads the view so that entryView_ and actionsToolbar_ exist before they are touched.
  view();
  if (transcript_) objc::send(transcript_, "setEditing:animated:", {editing, animated});
  entryView_->setHidden(editing);
  // Leaving editing uncovers the field, which on 9 a knockoutCoverView call may have covered;
  // entering editing hides the entry view anyway.
  if (!editing) entryView_->setKnocksOutTextField(false);
  actionsToolbar_->setHidden(!editing);
  objc::send(self(), "updateNavigationButtons");
  // The toolbar items are rebuilt each time editing starts.
  if (editing) objc::send(self(), "_updateActionsToolbarItems");
}

void registerTranscriptControllerClasses(int systemMajorVersion) {
  static std::once_flag once;
  // Class registration runs once. The entry-view selectors below are defined again on every call,
  // for the version that was passed.
  std::call_once(once, [] {
    registerTranscriptClasses();
    defineControllerMethods(objc::registerClass("CKTranscriptController", "UIViewController"));
  });
  objc::Class* entry = CKMessageEntryView::staticClass();
  if (systemMajorVersion < 9) {
    detail::defineOn<CKMessageEntryView>(
        entry, "setKnocksOutTextField:", [](const id& self, std::string_view, const Args& args) {
          // A missing argument counts as false, so the field is uncovered.
          objc::as<CKMessageEntryView>(self)->setKnocksOutTextField(!args.empty() &&
                                                                    args[0].boolValue());
          return ns::Value();
        });
  } else {
    // Asking for the cover puts it over the field.
    detail::defineOn<CKMessageEntryView>(entry, "knockoutCoverView",
                                         [](const id& self, std::string_view, const Args&) {
                                           auto me = objc::as<CKMessageEntryView>(self);
                                           // Asking for the cover covers the field, and the field
                                           // itself is answered as the cover.
                                           me->setKnocksOutTextField(true);
                                           return objc::box(me->field());
                                         });
  }
}

}  // namespace ck

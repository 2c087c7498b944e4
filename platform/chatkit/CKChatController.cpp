/*
 * Registers three host classes with the object runtime (the navigation canvas, the input
 * controller and the chat controller) and binds their selectors to C++ methods, then builds the
 * conversation screen from them. setConversation builds a fresh transcript and canvas and points
 * each one's delegate back at the chat controller. placeParts stacks their views in the root view.
 * Bar buttons all send one selector to the canvas, which works out which button was tapped and
 * sends the matching selector to the chat controller. Showing or hiding the keyboard moves the
 * entry view and asks the chat controller to lay out again, so the transcript always ends where
 * the entry view begins. Each staticClass first runs registerChatControllerClasses, so the class
 * lookup always finds a registered class.
 */
#include "platform/chatkit/CKChatController.h"

#include <mutex>

#include "platform/chatkit/ChatKitObjects.h"
#include "platform/chatkit/HostMethods.h"
#include "platform/device/Process.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UINavigationController.h"

namespace ck {

namespace {

using graphics::CGRect;
using objc::Args;
using objc::id;

// Fixed screen geometry in points for a 375 by 667 screen. Content starts below the status bar and
// the bar, at 20 + 44 = 64.
constexpr double kScreenWidth = 375, kScreenHeight = 667;
constexpr double kStatusBar = 20, kBar = 44, kEntry = 44, kKeyboard = 216;

// Read again each time setConversation builds a transcript.
int systemMajor() { return device::Process::current().systemMajorVersion(); }

// Every bar button sends "_buttonPressed:" to its target on touch-up. A single handler on the
// canvas then tells the buttons apart by comparing the sender with each button.
std::shared_ptr<uikit::UIButton> barButton(const std::string& title, const id& target) {
  auto button = std::make_shared<uikit::UIButton>(uikit::UIButtonType::System);
  button->setTitle(title);
  button->addTarget(target, "_buttonPressed:", uikit::UIControlEventTouchUpInside);
  return button;
}

std::shared_ptr<CKChatController> chatOf(const id& self) {
  return objc::as<CKChatController>(self);
}
std::shared_ptr<CKNavbarCanvasViewController> canvasOf(const id& self) {
  return objc::as<CKNavbarCanvasViewController>(self);
}

void defineCanvasMethods(objc::Class* cls) {
  detail::defineOn<CKNavbarCanvasViewController>(cls, "delegate",
                                                 [](const id& self, std::string_view, const Args&) {
                                                   return objc::box(canvasOf(self)->delegate());
                                                 });
  detail::defineOn<CKNavbarCanvasViewController>(cls, "conversation",
                                                 [](const id& self, std::string_view, const Args&) {
                                                   return objc::box(canvasOf(self)->conversation());
                                                 });
  detail::defineOn<CKNavbarCanvasViewController>(cls, "_unreadCount",
                                                 [](const id& self, std::string_view, const Args&) {
                                                   return ns::Value(canvasOf(self)->unreadCount());
                                                 });
  detail::defineOn<CKNavbarCanvasViewController>(
      cls, "backButtonView", [](const id& self, std::string_view, const Args&) {
        // Asking for the view first makes makeDefaultView run, which is what creates back_ and the
        // other buttons. Until then the accessor has nothing to return.
        canvasOf(self)->view();
        return objc::box(canvasOf(self)->backButtonView());
      });
  detail::defineOn<CKNavbarCanvasViewController>(
      cls, "clearAllButtonView", [](const id& self, std::string_view, const Args&) {
        canvasOf(self)->view();
        return objc::box(canvasOf(self)->clearAllButtonView());
      });
  detail::defineOn<CKNavbarCanvasViewController>(
      cls, "editCancelButtonView", [](const id& self, std::string_view, const Args&) {
        canvasOf(self)->view();
        return objc::box(canvasOf(self)->editCancelButtonView());
      });
  detail::defineOn<CKNavbarCanvasViewController>(cls, "viewDidLayoutSubviews",
                                                 [](const id& self, std::string_view, const Args&) {
                                                   canvasOf(self)->layoutParts();
                                                   return ns::Value();
                                                 });
  detail::defineOn<CKNavbarCanvasViewController>(
      cls, "_buttonPressed:", [](const id& self, std::string_view, const Args& args) {
        auto me = canvasOf(self);
        // With no argument the sender is empty and the handler returns without sending anything.
        id sender = args.empty() ? id() : objc::asObject(args[0]);
        id chat = me->delegate();
        if (!sender) return ns::Value();
        if (sender == me->backButtonView()) {
          objc::send(chat, "_backbuttonPressed");
        } else if (sender == me->editButtonView()) {
          objc::send(chat, "setEditing:animated:", {true, true});
        } else if (sender == me->editCancelButtonView()) {
          objc::send(chat, "setEditing:animated:", {false, true});
        } else if (sender == me->clearAllButtonView()) {
          // The host's edit action on the loaded items: every tick goes.
          if (auto controller = objc::as<CKChatController>(chat)) {
            if (auto transcript = controller->collectionViewController()) {
              transcript->selectedItems()->removeAllIndexes();
              auto view = transcript->collectionView();
              for (const auto& path : view->indexPathsForSelectedItems()) {
                view->deselectItemAtIndexPath(path, false);
              }
              view->reloadData();
            }
          }
        }
        return ns::Value();
      });
}

void defineInputMethods(objc::Class* cls) {
  detail::defineOn<CKChatInputController>(
      cls, "delegate", [](const id& self, std::string_view, const Args&) {
        return objc::box(objc::as<CKChatInputController>(self)->delegate());
      });
  detail::defineOn<CKChatInputController>(cls, "_deferredDismissToKeyboardAndFocusEntryView:",
                                          [](const id& self, std::string_view, const Args&) {
                                            objc::as<CKChatInputController>(self)->showKeyboard();
                                            return ns::Value();
                                          });
  // YES when the keyboard starts going down, NO once it is down.
  detail::defineOn<CKChatInputController>(
      cls, "setKeyboardIsHiding:", [](const id& self, std::string_view, const Args& args) {
        // Only NO, sent once the keyboard is down, hides it. YES, sent as it starts going down, is
        // ignored.
        if (!args.empty() && !args[0].boolValue())
          objc::as<CKChatInputController>(self)->hideKeyboard();
        return ns::Value();
      });
}

void defineChatMethods(objc::Class* cls) {
  detail::defineOn<CKChatController>(cls, "conversation",
                                     [](const id& self, std::string_view, const Args&) {
                                       return objc::box(chatOf(self)->conversation());
                                     });
  detail::defineOn<CKChatController>(
      cls, "setConversation:", [](const id& self, std::string_view, const Args& args) {
        // A missing argument passes nullptr. This still rebuilds the transcript and canvas, with
        // no conversation behind them.
        chatOf(self)->setConversation(args.empty() ? nullptr : objc::as<CKConversation>(args[0]));
        return ns::Value();
      });
  detail::defineOn<CKChatController>(cls, "collectionViewController",
                                     [](const id& self, std::string_view, const Args&) {
                                       return objc::box(chatOf(self)->collectionViewController());
                                     });
  detail::defineOn<CKChatController>(cls, "navbarCanvasViewController",
                                     [](const id& self, std::string_view, const Args&) {
                                       return objc::box(chatOf(self)->navbarCanvasViewController());
                                     });
  detail::defineOn<CKChatController>(cls, "inputController",
                                     [](const id& self, std::string_view, const Args&) {
                                       return objc::box(chatOf(self)->inputController());
                                     });
  detail::defineOn<CKChatController>(cls, "_backbuttonPressed",
                                     [](const id& self, std::string_view, const Args&) {
                                       if (auto navigation = chatOf(self)->navigationController()) {
                                         navigation->popViewControllerAnimated(true);
                                       }
                                       return ns::Value();
                                     });
  // Select and deselect share this handler because both just flip the row. The index path is the
  // second argument; the first is the transcript controller.
  auto toggle = [](const id& self, std::string_view, const Args& args) {
    toggleHostSelection(chatOf(self)->collectionViewController(),
                        args.size() > 1 ? args[1] : ns::Value());
    return ns::Value();
  };
  detail::defineOn<CKChatController>(
      cls, "transcriptCollectionViewController:didSelectItemAtIndexPath:", toggle);
  detail::defineOn<CKChatController>(
      cls, "transcriptCollectionViewController:didDeselectItemAtIndexPath:", toggle);
  detail::defineOn<CKChatController>(
      cls, "viewWillAppear:", [](const id& self, std::string_view, const Args&) {
        auto me = chatOf(self);
        // The app's bar is hidden because the canvas stands in for it. The unread count is
        // refreshed before layout so the back button's width matches the new count.
        if (auto navigation = me->navigationController()) navigation->setNavigationBarHidden(true);
        if (auto canvas = me->navbarCanvasViewController()) {
          canvas->refreshUnreadCount();
          objc::send(canvas, "viewDidLayoutSubviews");
        }
        return ns::Value();
      });
  detail::defineOn<CKChatController>(
      cls, "viewWillDisappear:", [](const id& self, std::string_view, const Args&) {
        if (auto navigation = chatOf(self)->navigationController()) {
          navigation->setNavigationBarHidden(false);
        }
        return ns::Value();
      });
  // The transcript ends where the entry view begins, above the keyboard when it is up.
  detail::defineOn<CKChatController>(
      cls, "viewDidLayoutSubviews", [](const id& self, std::string_view, const Args&) {
        auto me = chatOf(self);
        // Before the view is loaded, or before a conversation has built a transcript, there is
        // nothing to resize.
        if (!me->collectionViewController() || !me->isViewLoaded()) return ns::Value();
        // Example: with the keyboard hidden the entry view is at y 667 - 44 = 623, so the
        // transcript gets 623 - 64 = 559 points. With the keyboard up the entry view is at 667 -
        // 216 - 44 = 407, leaving 343 points.
        const double bottom = me->inputController()->entryView()->frame().origin.y;
        me->collectionViewController()->view()->setFrame(
            CGRect::make(0, kStatusBar + kBar, kScreenWidth, bottom - kStatusBar - kBar));
        return ns::Value();
      });
  // These two answer their selectors but do nothing.
  detail::defineOn<CKChatController>(
      cls, "viewDidAppear:", [](const id&, std::string_view, const Args&) { return ns::Value(); });
  detail::defineOn<CKChatController>(
      cls,
      "viewDidDisappear:", [](const id&, std::string_view, const Args&) { return ns::Value(); });
}

}  // namespace

void toggleHostSelection(const std::shared_ptr<CKTranscriptCollectionViewController>& transcript,
                         const ns::Value& indexPath) {
  // Returns early without changes when there is no transcript, it is not editing, or the value
  // holds no index path. Only the row is used; the section plays no part.
  auto path = uikit::indexPathIn(indexPath);
  if (!transcript || !transcript->isEditing() || !path) return;
  auto& selected = *transcript->selectedItems();
  if (selected.containsIndex(path->row)) {
    selected.removeIndex(path->row);
  } else {
    selected.addIndex(path->row);
  }
}

// ---- The canvas ------------------------------------------------------------------------------

objc::Class* CKNavbarCanvasViewController::staticClass() {
  registerChatControllerClasses();
  // Cached after the first lookup. Registration runs before it, so the lookup never happens ahead
  // of registerClass.
  static objc::Class* cls = objc::objc_getClass("CKNavbarCanvasViewController");
  return cls;
}

CKNavbarCanvasViewController::CKNavbarCanvasViewController()
    : uikit::UIViewController(staticClass()) {}

void CKNavbarCanvasViewController::setConversation(std::shared_ptr<CKConversation> conversation) {
  conversation_ = std::move(conversation);
  // title_ exists only once the view has been made. Before that, makeDefaultView reads
  // conversation_ itself when it builds the label.
  if (title_) title_->setText(conversation_ ? conversation_->displayName() : "");
}

void CKNavbarCanvasViewController::refreshUnreadCount() {
  auto chat = conversation_ ? conversation_->imChat() : nullptr;
  // Counts unread messages outside this chat's guids; with no conversation or chat the list is
  // empty. The back button shows the count only when it is above zero.
  unreadCount_ = unreadCountOutside(chat ? chat->guids() : std::vector<std::string>{});
  if (back_) back_->setTitle(unreadCount_ > 0 ? std::to_string(unreadCount_) : "");
}

std::shared_ptr<uikit::UIView> CKNavbarCanvasViewController::makeDefaultView() {
  // The bar sits directly below the status bar, at y 20.
  auto bar = std::make_shared<uikit::UIView>(CGRect::make(0, kStatusBar, kScreenWidth, kBar));
  bar->setBackgroundColor(uikit::Color::rgb(0.97, 0.97, 0.97));
  back_ = barButton("", self());
  back_->setAccessibilityLabel("Back");
  // The title runs from x 90 to 285, leaving 90 points on each side for the buttons.
  title_ = std::make_shared<uikit::UILabel>(CGRect::make(90, 0, kScreenWidth - 180, kBar));
  title_->setTextAlignment(graphics::NSTextAlignment::Center);
  title_->setText(conversation_ ? conversation_->displayName() : "");
  edit_ = barButton("Edit", self());
  edit_->setFrame(CGRect::make(kScreenWidth - 60, 4, 52, 36));
  editingControls_ = std::make_shared<uikit::UIView>(CGRect::make(0, 0, kScreenWidth, kBar));
  clearAll_ = barButton("Clear All", self());
  clearAll_->setFrame(CGRect::make(8, 4, 80, 36));
  editCancel_ = barButton("Cancel", self());
  editCancel_->setFrame(CGRect::make(kScreenWidth - 70, 4, 62, 36));
  editingControls_->addSubview(clearAll_);
  editingControls_->addSubview(editCancel_);
  for (const auto& part : std::initializer_list<std::shared_ptr<uikit::UIView>>{
           back_, title_, edit_, editingControls_}) {
    bar->addSubview(part);
  }
  return bar;
}

void CKNavbarCanvasViewController::layoutParts() {
  view();
  // The editing state lives on the delegate and is read through "isEditing". A pending
  // conversation hides Edit even when not editing.
  const bool editing = objc::sendBool(delegate(), "isEditing");
  const bool pending = std::dynamic_pointer_cast<CKPendingConversation>(conversation_) != nullptr;
  // The back button grows by one digit's width per digit of the unread count.
  const std::string digits = unreadCount_ > 0 ? std::to_string(unreadCount_) : "";
  back_->setTitle(digits);
  // Example: an unread count of 12 gives the two digits "12", so the width is 30 + 10 × 2 = 50.
  // With no unread messages the width is 30.
  back_->setFrame(CGRect::make(4, 4, 30 + 10 * static_cast<double>(digits.size()), 36));
  back_->setHidden(editing);
  edit_->setHidden(editing || pending);
  editingControls_->setHidden(!editing);
}

// ---- Input -----------------------------------------------------------------------------------

objc::Class* CKChatInputController::staticClass() {
  registerChatControllerClasses();
  static objc::Class* cls = objc::objc_getClass("CKChatInputController");
  return cls;
}

// The entry view starts at the bottom, at y 623. The keyboard view is placed at y 451 but starts
// hidden and without keys.
CKChatInputController::CKChatInputController()
    : objc::Object(staticClass()),
      entryView_(std::make_shared<uikit::UIView>(
          CGRect::make(0, kScreenHeight - kEntry, kScreenWidth, kEntry))),
      field_(std::make_shared<uikit::UITextField>(CGRect::make(10, 6, kScreenWidth - 20, 32))),
      keyboard_(std::make_shared<uikit::UIView>(
          CGRect::make(0, kScreenHeight - kKeyboard, kScreenWidth, kKeyboard))) {
  entryView_->setBackgroundColor(uikit::Color::rgb(0.97, 0.97, 0.97));
  field_->setPlaceholder("iMessage");
  entryView_->addSubview(field_);
  keyboard_->setBackgroundColor(uikit::Color::rgb(0.82, 0.83, 0.86));
  keyboard_->setAccessibilityLabel("Keyboard");
  keyboard_->setHidden(true);
}

void CKChatInputController::showKeyboard() {
  // Keys are built the first time the keyboard is shown. The check for existing subviews stops
  // them being added twice.
  if (keyboard_->subviews().empty()) addKeys();
  keyboard_->setHidden(false);
  entryView_->setFrame(CGRect::make(0, kScreenHeight - kKeyboard - kEntry, kScreenWidth, kEntry));
  field_->becomeFirstResponder();
  // The delegate lays out again so the transcript shrinks to end above the raised entry view.
  objc::send(delegate(), "viewDidLayoutSubviews");
}

void CKChatInputController::hideKeyboard() {
  field_->resignFirstResponder();
  keyboard_->setHidden(true);
  entryView_->setFrame(CGRect::make(0, kScreenHeight - kEntry, kScreenWidth, kEntry));
  objc::send(delegate(), "viewDidLayoutSubviews");
}

// The keys a person sees: three rows of letters and the space bar.
void CKChatInputController::addKeys() {
  const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr double kKeyWidth = 32, kKeyHeight = 42, kGap = 5.5;
  double y = 10;
  for (const char* row : rows) {
    const double count = static_cast<double>(std::char_traits<char>::length(row));
    // Centres each row. Example: the top row has 10 keys, so 10 × 32 + 9 × 5.5 = 369.5 points, and
    // x starts at (375 - 369.5) / 2 = 2.75.
    double x = (kScreenWidth - count * kKeyWidth - (count - 1) * kGap) / 2;
    for (const char* key = row; *key; ++key, x += kKeyWidth + kGap) {
      auto label = std::make_shared<uikit::UILabel>(CGRect::make(x, y, kKeyWidth, kKeyHeight));
      label->setText(std::string(1, *key));
      label->setTextAlignment(graphics::NSTextAlignment::Center);
      label->setBackgroundColor(uikit::Color::rgb(1, 1, 1));
      keyboard_->addSubview(label);
    }
    // The rows sit at y 10, 62 and 114. The loop leaves y at 166, so the space bar sits at 164.
    y += kKeyHeight + 10;
  }
  auto space = std::make_shared<uikit::UILabel>(CGRect::make(90, y - 2, 195, kKeyHeight));
  space->setText("space");
  space->setTextAlignment(graphics::NSTextAlignment::Center);
  space->setBackgroundColor(uikit::Color::rgb(1, 1, 1));
  keyboard_->addSubview(space);
}

// ---- The chat controller ---------------------------------------------------------------------

objc::Class* CKChatController::staticClass() {
  registerChatControllerClasses();
  static objc::Class* cls = objc::objc_getClass("CKChatController");
  return cls;
}

CKChatController::CKChatController()
    : uikit::UIViewController(staticClass()), input_(std::make_shared<CKChatInputController>()) {}

void CKChatController::setConversation(std::shared_ptr<CKConversation> conversation) {
  conversation_ = std::move(conversation);
  // The old children are detached before being replaced, so the chat controller does not keep both
  // the old and new ones as children.
  if (transcript_) transcript_->removeFromParentViewController();
  if (canvas_) canvas_->removeFromParentViewController();
  transcript_ =
      std::make_shared<CKTranscriptCollectionViewController>(conversation_, systemMajor());
  transcript_->setDelegate(self());
  canvas_ = std::make_shared<CKNavbarCanvasViewController>();
  canvas_->setDelegate(self());
  canvas_->setConversation(conversation_);
  canvas_->refreshUnreadCount();
  input_->setDelegate(self());
  if (conversation_) input_->entryField()->setPlaceholder(conversation_->entryPlaceholder());
  addChildViewController(canvas_);
  addChildViewController(transcript_);
  setTitle(conversation_ ? conversation_->displayName() : "");
  // If the view is not loaded yet, makeDefaultView places the parts later.
  if (isViewLoaded()) placeParts();
}

std::shared_ptr<uikit::UIView> CKChatController::makeDefaultView() {
  // The view is set before placeParts, so the view() call inside placeParts returns this view.
  auto view = uikit::UIViewController::makeDefaultView();
  setView(view);
  placeParts();
  return view;
}

void CKChatController::placeParts() {
  auto root = view();
  // Iterates over a copy, because removing a view from its superview changes the list being
  // walked.
  for (auto child : std::vector(root->subviews())) child->removeFromSuperview();
  // With no conversation ever set, the root view stays empty.
  if (!transcript_) return;
  auto transcriptView = transcript_->view();
  transcriptView->setFrame(
      CGRect::make(0, kStatusBar + kBar, kScreenWidth, kScreenHeight - kStatusBar - kBar - kEntry));
  root->addSubview(transcriptView);
  root->addSubview(canvas_->view());
  root->addSubview(input_->entryView());
  // The keyboard view is added last, after the entry view.
  root->addSubview(input_->keyboardView());
  // Runs once the canvas view is in place, so the buttons match the current editing state and
  // unread count.
  canvas_->layoutParts();
}

void CKChatController::applyEditing(bool editing, bool animated) {
  uikit::UIViewController::applyEditing(editing, animated);
  // The transcript is told through its selector so its own handler runs. The canvas is laid out
  // again to swap between back/Edit and Clear All/Cancel. Entering editing mode dismisses a
  // visible keyboard.
  if (transcript_) objc::send(transcript_, "setEditing:animated:", {editing, animated});
  if (canvas_) {
    canvas_->setEditing(editing, animated);
    objc::send(canvas_, "viewDidLayoutSubviews");
  }
  if (editing && input_->isKeyboardVisible()) input_->hideKeyboard();
}

void registerChatControllerClasses() {
  // call_once makes each registration happen once, however many staticClass calls arrive.
  // Transcript classes are registered first because the chat controller builds transcripts.
  static std::once_flag once;
  std::call_once(once, [] {
    registerTranscriptClasses();
    defineCanvasMethods(objc::registerClass("CKNavbarCanvasViewController", "UIViewController"));
    defineInputMethods(objc::registerClass("CKChatInputController", "NSObject"));
    defineChatMethods(objc::registerClass("CKChatController", "UIViewController"));
  });
}

}  // namespace ck

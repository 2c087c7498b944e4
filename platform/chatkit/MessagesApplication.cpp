/*
 * Builds the Messages app's first screen. launch reads the conversations from the message
 * database, creates a table controller of a class registered here at runtime, and puts it under a
 * navigation controller. The registered class answers the table's row count, cell and selection
 * messages from the shared State. Selecting a row or tapping compose pushes a conversation screen
 * chosen by the system's major version. compose and openConversation press the same button and
 * rows a user would, so they work only after launch has set the list and the navigation.
 */
#include "platform/chatkit/MessagesApplication.h"

#include <mutex>

#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/device/Process.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UIKitFactory.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewController.h"

namespace ck {

namespace {

// Shared by the registered class's handlers and the static accessors. conversations must be filled
// before the table first asks for rows, and launch does this by loading them before it creates the
// list.
struct State {
  std::vector<std::shared_ptr<CKConversation>> conversations;
  std::shared_ptr<uikit::UINavigationController> navigation;
  std::shared_ptr<uikit::UITableViewController> list;
  std::string loadError;
};
State& state() {
  static State* s = new State();  // main thread only; never destroyed
  return *s;
}

// The conversation screen of the running system: the chat controller from 10 on, the transcript
// controller before, made by name so the classes' owner decides what they are.
bool pushConversation(const std::shared_ptr<CKConversation>& conversation) {
  // A major version of 10 or more picks the chat controller, and 9 or less picks the transcript
  // controller.
  const int major = device::Process::current().systemMajorVersion();
  auto screen = std::dynamic_pointer_cast<uikit::UIViewController>(
      uikit::instantiate(major >= 10 ? "CKChatController" : "CKTranscriptController"));
  // Returns false without pushing when the named class cannot be made or is not a view controller,
  // or when launch has not yet created the navigation.
  if (!screen || !state().navigation) return false;
  // The conversation is handed to the screen by message send before the push, so the screen
  // already holds it when it is shown.
  objc::send(screen, "setConversation:", {objc::box(conversation)});
  state().navigation->pushViewController(screen, true);
  return true;
}

// The conversation list: one row per conversation, its name as the title.
objc::Class* listClass() {
  // The static's initializer registers the class on the first call only, and later calls return
  // that same class.
  static objc::Class* cls = [] {
    // The kit's classes are registered before this one names UITableViewController as its
    // superclass.
    uikit::registerClasses();
    objc::Class* c = objc::registerClass("CKConversationListController", "UITableViewController");
    c->define("viewDidLoad",
              [c](const objc::id& self, std::string_view cmd, const objc::Args& args) {
                // The superclass runs first, then the title and both bar buttons are set. compose
                // later finds its button as the right item set here.
                objc::sendSuper(self, c, cmd, args);
                auto me = std::dynamic_pointer_cast<uikit::UITableViewController>(self);
                me->setTitle("Messages");
                me->navigationItem()->setLeftBarButtonItem(uikit::UIBarButtonItem::withSystemItem(
                    uikit::UIBarButtonSystemItem::Edit, self, "editButtonTapped:"));
                me->navigationItem()->setRightBarButtonItem(uikit::UIBarButtonItem::withSystemItem(
                    uikit::UIBarButtonSystemItem::Compose, self, "composeButtonClicked:"));
                return ns::Value();
              });
    c->define("editButtonTapped:", [](const objc::id& self, std::string_view, const objc::Args&) {
      auto me = std::dynamic_pointer_cast<uikit::UIViewController>(self);
      // Flips the current state, so each tap switches between editing and not editing.
      me->setEditing(!me->isEditing(), true);
      return ns::Value();
    });
    c->define("composeButtonClicked:", [](const objc::id&, std::string_view, const objc::Args&) {
      // A new pending conversation goes through the same push as an opened one.
      pushConversation(std::make_shared<CKPendingConversation>());
      return ns::Value();
    });
    c->define("tableView:numberOfRowsInSection:",
              [](const objc::id&, std::string_view, const objc::Args&) {
                return ns::Value(static_cast<int64_t>(state().conversations.size()));
              });
    c->define("tableView:cellForRowAtIndexPath:", [](const objc::id&, std::string_view,
                                                     const objc::Args& args) {
      auto table = objc::as<uikit::UITableView>(args.at(0));
      auto path = uikit::indexPathIn(args.at(1));
      const auto& list = state().conversations;
      // Arguments that are not a table and an index path, or a row past the list's end, get an
      // empty value instead of a cell.
      if (!table || !path || path->row >= static_cast<int64_t>(list.size())) {
        return ns::Value();
      }
      auto cell = table->dequeueReusableCellWithIdentifier("ConversationCell");
      // Only a newly made cell gets the subtitle style and gray detail color. A reused cell keeps
      // what it was given when it was made.
      if (!cell) {
        cell = std::make_shared<uikit::UITableViewCell>(uikit::UITableViewCellStyle::Subtitle,
                                                        "ConversationCell");
        cell->detailTextLabel()->setTextColor(uikit::Color::grayColor());
      }
      const auto& conversation = list[static_cast<size_t>(path->row)];
      cell->textLabel()->setText(conversation->displayName());
      size_t people = conversation->recipients().size();
      // The detail is set even when empty, so a reused cell drops an earlier count. Three
      // recipients read "3 people", and one recipient reads nothing.
      cell->detailTextLabel()->setText(people > 1 ? std::to_string(people) + " people" : "");
      cell->setAccessoryType(uikit::UITableViewCellAccessoryType::DisclosureIndicator);
      return objc::box(cell);
    });
    c->define("tableView:didSelectRowAtIndexPath:",
              [](const objc::id&, std::string_view, const objc::Args& args) {
                auto table = objc::as<uikit::UITableView>(args.at(0));
                auto path = uikit::indexPathIn(args.at(1));
                if (!table || !path) return ns::Value();
                // The row is deselected before the range check, so a row past the list's end does
                // not stay selected either.
                table->deselectRowAtIndexPath(*path, true);
                const auto& list = state().conversations;
                if (path->row >= static_cast<int64_t>(list.size())) return ns::Value();
                pushConversation(list[static_cast<size_t>(path->row)]);
                return ns::Value();
              });
    return c;
  }();
  return cls;
}

std::shared_ptr<uikit::UINavigationController> makeNavigation(
    const std::shared_ptr<uikit::UIViewController>& root) {
  // The app's own navigation controller class when a layer provides one.
  if (auto own = std::dynamic_pointer_cast<uikit::UINavigationController>(
          uikit::instantiate("CKNavigationController"))) {
    // When CKNavigationController can be made as a navigation controller, the list becomes its
    // only controller, without animation. Otherwise the stock controller wraps the list.
    own->setViewControllers({root}, false);
    return own;
  }
  return uikit::UINavigationController::withRoot(root);
}

}  // namespace

void MessagesApplication::launch() {
  auto addressBook = ab::AddressBook::create();
  const int major = device::Process::current().systemMajorVersion();
  // Conversations are loaded before the list exists, so the table's first row count sees them. A
  // read failure leaves its message in loadError.
  state().conversations =
      loadConversations(kMessageDatabasePath, *addressBook, major, &state().loadError);
  state().list =
      std::make_shared<uikit::UITableViewController>(uikit::UITableViewStyle::Plain, listClass());
  // Navigation is set only after the list, so the methods below that check navigation can also use
  // the list.
  state().navigation = makeNavigation(state().list);
  uikit::UIApplication::sharedApplication().launchWithRootViewController(state().navigation);
}

const std::vector<std::shared_ptr<CKConversation>>& MessagesApplication::conversations() {
  return state().conversations;
}

const std::string& MessagesApplication::loadError() { return state().loadError; }

std::shared_ptr<uikit::UINavigationController> MessagesApplication::navigationController() {
  return state().navigation;
}

bool MessagesApplication::compose() {
  if (!state().navigation) return false;
  // Popping to the list first puts its compose button on screen. That button is the right bar item
  // set when the list's view loaded, so this returns false if the view has not loaded or the tap
  // fails.
  state().navigation->popToRootViewControllerAnimated(false);
  auto compose = state().list->navigationItem()->rightBarButtonItem();
  return compose && compose->tap();
}

bool MessagesApplication::openConversation(const std::shared_ptr<CKConversation>& conversation) {
  const auto& list = state().conversations;
  for (size_t row = 0; row < list.size(); ++row) {
    // Matches by pointer identity, not by content. The loop index equals the row the table shows
    // for that conversation.
    if (list[row] != conversation) continue;
    if (!state().navigation) return false;
    state().navigation->popToRootViewControllerAnimated(false);
    // Taps that row in section 0, so the selection runs through the same handler a user's tap
    // does.
    return state().list->tableView()->tapRow({0, static_cast<int64_t>(row)});
  }
  // Reached when the conversation is not in the list.
  return false;
}

}  // namespace ck

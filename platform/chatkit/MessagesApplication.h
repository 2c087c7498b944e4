// The Messages app's own screens: the conversation list, read from the device's message
// database, under the app's navigation controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/chatkit/CKConversation.h"

namespace uikit {
class UINavigationController;
}

namespace ck {

class MessagesApplication {
 public:
  // Registers the app's classes, reads the conversations and shows the list in the key window.
  // Call on the main thread of a started Messages process.
  static void launch();

  // The conversations the list shows, newest database order.
  static const std::vector<std::shared_ptr<CKConversation>>& conversations();
  // Why the list could not read the message database at launch ("database is locked"); empty
  // when it could (or there is none).
  static const std::string& loadError();
  // Opens the conversation as a tap on its row does; false when the list does not show it.
  static bool openConversation(const std::shared_ptr<CKConversation>& conversation);
  // A new message, as the list's compose button starts one; false when the list is not up.
  static bool compose();
  static std::shared_ptr<uikit::UINavigationController> navigationController();
};

}  // namespace ck

/*
 * Starts a host application's first screen and opens a named conversation, pane or tab in
 * whichever host is running. Both functions pick their work by comparing the running process's
 * bundle identifier with the known host identifiers; any other identifier gets nothing from
 * launchHostScreens and an error from openOnScreen.
 */
#include "tools/vexlo/ScreenOpen.h"

#include "platform/chatkit/CKTranscriptCollectionViewController.h"
#include "platform/chatkit/MessagesApplication.h"
#include "platform/device/Process.h"
#include "platform/phone/PhoneApplication.h"
#include "platform/preferences/PreferencesApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "tools/vexlo/Conversations.h"

namespace vexlo_cli {

void launchHostScreens(const std::string& bundleIdentifier) {
  if (bundleIdentifier == device::kMessages) {
    ck::MessagesApplication::launch();
  } else if (bundleIdentifier == device::kPreferences) {
    prefs::PreferencesApplication::launch();
  } else if (bundleIdentifier == device::kPhone) {
    phone::PhoneApplication::launch();
  }
}

bool openOnScreen(const std::string& name, std::string* error) {
  const std::string& app = device::Process::current().bundleIdentifier();
  if (app == device::kMessages) {
    auto conversation = findConversation(ck::MessagesApplication::conversations(), name, error);
    // findConversation may set *error itself; when the conversation list failed to load, that
    // message is replaced by the load error.
    if (!conversation) {
      // A list that could not be read holds no name: say why, not that the name is unknown.
      const std::string& listError = ck::MessagesApplication::loadError();
      if (!listError.empty()) {
        *error = "cannot open \"" + name + "\": " + unreadableMessageDatabase(listError);
      }
      return false;
    }
    auto navigation = ck::MessagesApplication::navigationController();
    // Opening counts as done only when the call succeeds and the navigation stack then holds at
    // least two controllers.
    if (!ck::MessagesApplication::openConversation(conversation) || !navigation ||
        navigation->viewControllers().size() < 2) {
      *error = "the conversation \"" + conversation->displayName() + "\" cannot be opened here";
      return false;
    }
    auto screen = navigation->topViewController();
    // The transcript is reached through collectionViewController only when the top screen answers
    // that selector; a load error there fails the open even though the conversation screen is
    // shown.
    if (screen && screen->respondsToSelector("collectionViewController")) {
      auto transcript = objc::sendAs<ck::CKTranscriptCollectionViewController>(
          screen, "collectionViewController");
      if (transcript && !transcript->loadError().empty()) {
        *error = "the messages of \"" + conversation->displayName() +
                 "\" cannot be shown: " + unreadableMessageDatabase(transcript->loadError());
        return false;
      }
    }
    return true;
  }
  if (app == device::kPreferences) {
    if (prefs::PreferencesApplication::openPane(name)) return true;
    *error = "no pane \"" + name + "\" in Settings";
    return false;
  }
  if (app == device::kPhone) {
    if (phone::PhoneApplication::openTab(name)) return true;
    *error = "no tab \"" + name + "\" in Phone";
    return false;
  }
  *error = "nothing to open in " + app;
  return false;
}

}  // namespace vexlo_cli

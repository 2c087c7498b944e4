#include "vexlo/VexloPhone.h"

#include "libvexlo/VexloSettings.h"
#include "platform/device/Process.h"
#include "platform/runtime/Runtime.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloHooks.h"

namespace {

using namespace vexlo_hooks;
using objc::Args;
using objc::id;
using objc::IMP;

constexpr const char* kRecents = "MPRecentsTableViewController";

// The Phone hooks keep their own copy of the main switch.
bool isVexloEnabled() { return VexloSettings::sharedSettings().isVexloEnabled(); }

// The previous implementations. Never destroyed: hooks stay for the life of the process, and a
// hooked method may still run on another thread while the process exits.
PreviousImplementation viewDidLoadOriginal;
PreviousImplementation editingItemsOriginal;
PreviousImplementation viewDidDisappearOriginal;
PreviousImplementation viewWillAppearOriginal;

}  // namespace

bool isVexloEnabledPhone() {
  return isVexloEnabled() && VexloSettings::sharedSettings().isVexloEnabledPhone();
}

void installPhoneHooks() {
  hook(
      kRecents, "viewDidLoad",
      [](const id& self, std::string_view cmd, const Args& args) {
        ns::Value result = callOriginal(viewDidLoadOriginal, self, cmd, args);
        if (self->respondsToSelector("vexlo__handleViewDidLoad"))
          objc::send(self, "vexlo__handleViewDidLoad");
        return result;
      },
      &viewDidLoadOriginal);
  // The host always sets its editing items: skipping them with the integration on would leave
  // the list in editing with no Done button, and the user stuck in it.
  hook(kRecents, "setNavigationItemsForEditing:animated:", passThrough(&editingItemsOriginal),
       &editingItemsOriginal);
  hook(kRecents, "viewDidDisappear:", passThrough(&viewDidDisappearOriginal),
       &viewDidDisappearOriginal);
  hook(kRecents, "viewWillAppear:", passThrough(&viewWillAppearOriginal), &viewWillAppearOriginal);
}

void vexloPhoneConstructor() {
  // The recents list keeps the host's own left buttons whatever the switch says: with the
  // integration off (the default, since provisioning never writes its key) the list must look
  // and edit exactly as without the tweak, and the integration offers nothing of its own there.
  add("PhoneViewController", "vexlo__handleViewDidLoad",
      [](const id&, std::string_view, const Args&) { return ns::Value(); });
  const std::string& identifier = device::Process::current().bundleIdentifier();
  if (identifier.empty()) return;
  if (identifier == device::kPhone && objc::objc_getClass(kRecents)) installPhoneHooks();
}

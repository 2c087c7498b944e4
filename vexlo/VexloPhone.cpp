#include "vexlo/VexloPhone.h"

#include "libvexlo/VexloSettings.h"
#include "platform/device/Process.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/Selectors.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectors.h"

namespace {

using namespace vexlo_hooks;
using objc::id;

constexpr const char* kRecents = "MPRecentsTableViewController";

// The Phone hooks keep their own copy of the main switch.
bool isVexloEnabled() { return VexloSettings::sharedSettings().isVexloEnabled(); }

}  // namespace

bool isVexloEnabledPhone() {
  return isVexloEnabled() && VexloSettings::sharedSettings().isVexloEnabledPhone();
}

void installPhoneHooks() {
  hook(kRecents, uikit::sel::viewDidLoad, [](const Original& original, const id& self) {
    ns::Value result = original();
    if (self->respondsToSelector(vexlo_sel::vexlo__handleViewDidLoad))
      objc::send(self, vexlo_sel::vexlo__handleViewDidLoad);
    return result;
  });
  // The host always sets its editing items: skipping them with the integration on would leave
  // the list in editing with no Done button, and the user stuck in it.
  hook(kRecents, "setNavigationItemsForEditing:animated:",
       [](const Original& original, const id&, bool, bool) { return original(); });
  hook(kRecents, uikit::sel::viewDidDisappear,
       [](const Original& original, const id&, bool) { return original(); });
  hook(kRecents, uikit::sel::viewWillAppear,
       [](const Original& original, const id&, bool) { return original(); });
}

void vexloPhoneConstructor() {
  // The recents list keeps the host's own left buttons whatever the switch says: with the
  // integration off (the default, since provisioning never writes its key) the list must look
  // and edit exactly as without the tweak, and the integration offers nothing of its own there.
  add("PhoneViewController", vexlo_sel::vexlo__handleViewDidLoad, [](const id&) {});
  const std::string& identifier = device::Process::current().bundleIdentifier();
  if (identifier.empty()) return;
  if (identifier == device::kPhone && objc::objc_getClass(kRecents)) installPhoneHooks();
}

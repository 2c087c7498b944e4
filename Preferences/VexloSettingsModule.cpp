// The settings bundle's load-time constructor: the Settings app loads the bundle when its pane is
// opened, and the bundle's pages and cells become known by name.
#include "Preferences/VexloSettingsBundle.h"

__attribute__((constructor)) static void vexloSettingsLoad() {
  VexloSettingsBundle::registerClasses();
}

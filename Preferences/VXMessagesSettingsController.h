// The Messages page of the settings pane: the Messages switch and, while it is on, the default
// file format and date order of new reports. Changes are written through the root page.
#pragma once

#include <memory>

#include "Preferences/VexloSettingsController.h"
#include "companion/KBMiscSettings.h"

class VXMessagesSettingsController : public kbkit::KBMiscSettingsViewController {
 public:
  static objc::Class* staticClass();
  VXMessagesSettingsController();
  // The root page up the chain of parent pages, or none.
  std::shared_ptr<VexloSettingsController> mainSettingsController() const;
};

void registerVXMessagesSettingsController();

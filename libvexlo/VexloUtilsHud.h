// The progress display (a modal alert with a spinning activity indicator that asks the user to
// wait), the settings pages' navigation-bar colour and lookups in lists of settings-page entries.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIColorPattern.h"

namespace uikit {
class UIViewController;
}

namespace VexloUtils {

// Whether the running system has alert controllers (system 8 and later); older systems get the
// older alert views and action sheets.
bool hasAlertControllers();

// Shows the progress display over the presenter: queued on the main queue, so any thread may
// call it; returns at once. At most one display is current per process: a display still up is
// closed first. A missing message shows as empty.
void showHud(const std::string& title, const std::optional<std::string>& message,
             const std::shared_ptr<uikit::UIViewController>& presenter);
// Hides the current display, queued on the main queue after any show requested before it; the
// completion (may be empty) runs on the main queue once the display is gone - at once when
// nothing is showing or the display never made it on screen.
void hideHud(std::function<void()> completion);
void hideHud();
// Whether a display is current (main thread).
bool isHudShowing();

// The picture "nav" (type "png") of the bundle as a repeating pattern colour; nothing when the
// bundle has no such picture.
std::optional<uikit::Color> navigationBarColor(const ns::Bundle& bundle);

// The index of the last entry whose "label" equals the identifier ignoring case, or -1. Entries
// are settings-page entries (objects answering "label", or dictionaries with a "label" key);
// entries without a label are passed over.
int64_t getIdetifierIndex(const ns::Array& entries, const std::string& identifier);
// The entry getIdetifierIndex finds, or null.
ns::Value specifier(const ns::Array& entries, const std::string& identifier);

}  // namespace VexloUtils

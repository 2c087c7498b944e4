// "Continue": the selection becomes a report request, gathered on the global queue, and a new
// report screen is pushed with it.
#pragma once

#include "platform/runtime/Runtime.h"

namespace vexlo_export {

// `controller` is the chat controller (system 10 and later) or, with `legacy`, the older
// transcript controller. Main thread. One gathering at a time: a second Continue while one runs
// does nothing.
void continueButtonClicked(const objc::id& controller, bool legacy);

// What the error alert waits after the progress display is gone: at once on the older
// controller, 1 second on system 14 and later, else 0.
double errorAlertDelay(bool legacy, bool iOS14);

}  // namespace vexlo_export

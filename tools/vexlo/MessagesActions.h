// The driver's Messages actions: `tick N`, `load-earlier`, `keyboard show|hide`, `compose`, the
// transcript's `back`, and the chat items that `screen` lists. Main thread only, like the other
// screen actions.
#pragma once

namespace vexlo_cli {

// Registers the actions (replacing `back` with one that knows the transcript's own back button)
// and the items provider of the screen listing.
void registerMessagesActions();

}  // namespace vexlo_cli

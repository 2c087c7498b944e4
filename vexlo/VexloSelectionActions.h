// Selection steps shared by the transcript hooks of every system version: they read the loaded
// items from the host's transcript and change the process's selection state. Main thread.
#pragma once

#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/substrate/Hook.h"

namespace vexlo_selection {

// Starts a selection session on the transcript: select-all ticks every editable loaded item,
// picked ticks nothing.
void startSession(const objc::id& transcript, bool all);
// The select-all control: select-all with every editable loaded item ticked, or picked with
// nothing ticked (toggle: the other of the two; otherwise the one named).
void toggleAll(const objc::id& transcript);
void selectAll(const objc::id& transcript);
void deselectAll();
// Earlier messages were loaded above the others.
void loadedMore(const objc::id& transcript);
// A tap on the item at the index path: ticks or unticks it and shows it so.
void tick(const objc::id& transcript, const ns::Value& indexPath);
// The replacement of both transcript controllers' taps on an item ("...didSelectItemAtIndexPath:"
// and "...didDeselectItemAtIndexPath:"): in the tweak's selection mode the tap ticks or unticks
// the item and updates the controller's buttons, and the host's own selection handling is left
// out; otherwise the host's runs.
ns::Value tickInSelectionMode(const substrate::Original& original, const objc::id& controller,
                              const objc::id& transcript, const ns::Value& indexPath);

// The ticked positions as a new index set of the session's own.
ns::Value tickedIndexSet(const objc::id& transcript);
// The select-all control's picture for the conversation: "check" or "uncheck".
std::string toggleImageName(const objc::id& transcript, const objc::id& conversation);
bool continueEnabled();

// Redraws the transcript's items.
void reload(const objc::id& transcript);

// The screen whose bar the tweak looks after: the navigation bar's canvas controller (system 10
// and later) or the transcript controller (before 10) that last placed the extension's controls.
// Held weakly: the screen goes when the host lets it go.
void setCurrentScreen(const objc::id& screen);
objc::id currentScreen();

// After a change of the settings switches. With the Messages integration off, a running selection
// session ends (the transcript leaves editing) and the current screen's bar becomes the host's, as
// without the tweak; with it on, the bar shows the extension's controls again. Nothing when no
// screen is open.
void followMessagesSwitch(bool enabled);

}  // namespace vexlo_selection

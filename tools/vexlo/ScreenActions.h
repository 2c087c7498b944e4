// The driver's screen actions: `screen`, `screen --json`, `screenshot FILE.png`, `tap`, `type`,
// `switch`, `swipe-delete`, `back`, `memory-warning` and `open`. Each runs on the main thread, to
// completion: the main queue is drained and the background work the action started is waited
// for; an action that cannot be done answers false with one line in *error.
//
// `tap LABEL@N` taps the Nth control of that label in reading order (navigation bar left to
// right, buttons, rows, toolbar, tabs), counting from 1; `tap #TAG` the view or bar item with
// that tag. While an alert, sheet or the progress display is up only its actions can be tapped.
#pragma once

#include <string>

namespace vexlo_cli {

// Registers every screen action with the driver (registerAppAction).
void registerScreenActions();

// How long an action may wait for the work it started.
inline constexpr double kActionTimeoutSeconds = 30;

// The actions, callable one by one.
bool screenAction(const std::string& argument, std::string* error);
bool screenshotAction(const std::string& argument, std::string* error);
bool tapAction(const std::string& argument, std::string* error);
bool typeAction(const std::string& argument, std::string* error);
bool switchAction(const std::string& argument, std::string* error);
bool swipeDeleteAction(const std::string& argument, std::string* error);
bool backAction(const std::string& argument, std::string* error);
bool memoryWarningAction(const std::string& argument, std::string* error);
bool scrollAction(const std::string& argument, std::string* error);
bool openAction(const std::string& argument, std::string* error);

}  // namespace vexlo_cli

// The driver's screen actions: `screen`, `screen --json`, `screenshot FILE.png`, `tap`, `type`,
// `switch`, `swipe-delete`, `back`, `memory-warning` and `open`. Each runs on the main thread, to
// completion: the main queue is drained and the background work the action started is waited
// for; an action that cannot be done answers false with one line in *error.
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
bool openAction(const std::string& argument, std::string* error);

}  // namespace vexlo_cli

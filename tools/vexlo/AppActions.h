// The actions a script gives a running phone process (`vexlo app NAME`), one per line.
//
// An action prints what it shows on standard output and answers true, or answers false with one
// line in *error when it cannot be done. Actions run on the main thread; before one answers it
// must have drained the main queue and waited for the background work it started.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vexlo_cli {

using AppAction = std::function<bool(const std::string& argument, std::string* error)>;

// Registers the action under its first word ("tap"); a later registration of the name replaces.
void registerAppAction(std::string name, AppAction action);
// The action of that name, or nothing.
std::optional<AppAction> appAction(const std::string& name);

// Drains the main queue and waits, running it, until the global queue has nothing ready or
// running and the main queue is idle again. False when that does not happen within the timeout.
bool settle(double timeoutSeconds = 30);

// One script line taken apart: the action's name and its argument (the rest of the line, with
// surrounding double quotes removed). Nothing for a blank line or a comment ("#" first).
struct ScriptLine {
  std::string name;
  std::string argument;
};
std::optional<ScriptLine> parseScriptLine(const std::string& line);

}  // namespace vexlo_cli

// The actions a script gives a running phone process (`vexlo app NAME`), one per line.
//
// An action prints what it shows on standard output and answers true, or answers false with one
// line in *error when it cannot be done. Actions run on the main thread; before one answers it
// must have drained the main queue and waited for the background work it started.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo_cli {

using AppAction = std::function<bool(const std::string& argument, std::string* error)>;

// Registers the action under its first word ("tap"); a later registration of the name replaces.
void registerAppAction(std::string name, AppAction action);
// The action of that name, or nothing.
std::optional<AppAction> appAction(const std::string& name);
// The names of the registered actions, sorted.
std::vector<std::string> appActionNames();

// Drains the main queue and waits, running it, until the global queue has nothing ready or
// running, no notification that reached the process is still on its way to the main queue, and
// the main queue is idle again. False when that does not happen within the timeout.
bool settle(double timeoutSeconds = 30);

// Lets `seconds` pass for the process: the timers due in between fire in order, each after the
// work before it has settled. On virtual time the clock jumps from timer to timer, so nothing
// sleeps; on the real clock the main loop runs for that long. False when the work does not
// settle in time.
bool letTimePass(double seconds);

// Settles, then lets time pass up to each timer due within `horizonSeconds` (an alert that
// closes itself, a progress display that shows after a second), so what the user would see
// once the screen is still is what the next action finds. False when the work does not settle.
bool settleWithTimers(double horizonSeconds = 5);

// One script line taken apart: the action's name and its argument (the rest of the line, with
// surrounding double quotes removed). Nothing for a blank line or a comment ("#" first).
struct ScriptLine {
  std::string name;
  std::string argument;
};
std::optional<ScriptLine> parseScriptLine(const std::string& line);

// A number an action reads (a tag, an item, an ordinal): decimal digits only, at most `limit`.
// Nothing when the text is not such a number or is larger, so no input can overflow it.
std::optional<int64_t> parseNumber(std::string_view text,
                                   int64_t limit = std::numeric_limits<int64_t>::max());

}  // namespace vexlo_cli

/*
 * Keeps the registry of app actions by name behind one mutex, waits for the process to go still,
 * and parses script lines and numbers. settle runs the main queue until the dispatch work is done
 * and no notification delivery is pending. settleWithTimers does that and then advances time to
 * each timer due within the horizon.
 */
#include "tools/vexlo/AppActions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/notify/Notify.h"

namespace vexlo_cli {

namespace {

std::mutex actionsLock;
std::map<std::string, AppAction>& actions() {
  // A std::map, so appActionNames returns the names in sorted order.
  static auto* table = new std::map<std::string, AppAction>();  // guarded by actionsLock
  return *table;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

void registerAppAction(std::string name, AppAction action) {
  std::lock_guard lock(actionsLock);
  // Registering a name a second time replaces the earlier action.
  actions()[std::move(name)] = std::move(action);
}

std::optional<AppAction> appAction(const std::string& name) {
  std::lock_guard lock(actionsLock);
  auto found = actions().find(name);
  if (found == actions().end()) return std::nullopt;
  // Returns a copy, so the action can run without holding the lock.
  return found->second;
}

std::vector<std::string> appActionNames() {
  std::lock_guard lock(actionsLock);
  std::vector<std::string> names;
  for (const auto& entry : actions()) names.push_back(entry.first);
  return names;
}

bool settle(double timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(timeoutSeconds));
  for (;;) {
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    // Each round gets only the time that is left. The pending check runs after the dispatch work
    // settles because a delivery can queue new work, which the next round picks up.
    if (!dispatch::runUntilSettled(std::max(left, 0.0))) return false;
    // A post from another process that has arrived is delivered before the process is still.
    if (!notify::deliveriesPending()) return true;
    // Deliveries are still pending and the time is spent, so this counts as a failure.
    if (left <= 0) return false;
    dispatch::runMainLoopUntil([] { return !notify::deliveriesPending(); }, std::min(left, 0.05));
  }
}

bool letTimePass(double seconds) { return dispatch::runMainLoopFor(seconds); }

bool settleWithTimers(double horizonSeconds) {
  const auto horizon = dispatch::now() + std::chrono::duration_cast<dispatch::Clock::duration>(
                                             std::chrono::duration<double>(horizonSeconds));
  // The horizon is fixed before settling, so it is measured from the call itself and not from when
  // the process went still.
  if (!settle()) return false;
  // Bounded, so timers that re-arm themselves forever cannot hold the action.
  for (int round = 0; round < 1000; ++round) {
    const auto due = dispatch::nextTimerDue();
    if (!due || *due > horizon) return true;
    const double wait = std::chrono::duration<double>(*due - dispatch::now()).count();
    // A timer already overdue gives a negative wait, clamped to 0 so it fires at once.
    if (!letTimePass(std::max(wait, 0.0))) return false;
  }
  return true;
}

std::optional<ScriptLine> parseScriptLine(const std::string& line) {
  const std::string text = trimmed(line);
  // Blank lines and lines starting with '#' give no action.
  if (text.empty() || text[0] == '#') return std::nullopt;
  const size_t space = text.find_first_of(" \t");
  ScriptLine parsed{text.substr(0, space), {}};
  if (space != std::string::npos) {
    std::string argument = trimmed(text.substr(space));
    // A single pair of surrounding quotes is stripped: `open "Weekend Plans"` gives "open" and
    // "Weekend Plans". A lone `"` is kept as it is.
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
      argument = argument.substr(1, argument.size() - 2);
    }
    parsed.argument = argument;
  }
  return parsed;
}

std::optional<int64_t> parseNumber(std::string_view text, int64_t limit) {
  // Digits only, so a sign, spaces or an empty string fail. "007" reads as 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Values past int64's range make from_chars fail; values above limit are rejected too.
  if (status != std::errc() || end != text.data() + text.size() || value > limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace vexlo_cli

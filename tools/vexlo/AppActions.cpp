#include "tools/vexlo/AppActions.h"

#include <charconv>
#include <chrono>
#include <map>
#include <mutex>

#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"

namespace vexlo_cli {

namespace {

std::mutex actionsLock;
std::map<std::string, AppAction>& actions() {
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
  actions()[std::move(name)] = std::move(action);
}

std::optional<AppAction> appAction(const std::string& name) {
  std::lock_guard lock(actionsLock);
  auto found = actions().find(name);
  if (found == actions().end()) return std::nullopt;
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
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (;;) {
    dispatch::runMainQueueUntilIdle();
    if (dispatch::globalQueueOutstandingBlocks() == 0) {
      // Work that finished may have sent its result to the main queue.
      dispatch::runMainQueueUntilIdle();
      if (dispatch::globalQueueOutstandingBlocks() == 0) return true;
    }
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    dispatch::runMainLoopUntil([] { return dispatch::globalQueueOutstandingBlocks() == 0; },
                               std::min(left, 0.05));
  }
}

std::optional<ScriptLine> parseScriptLine(const std::string& line) {
  const std::string text = trimmed(line);
  if (text.empty() || text[0] == '#') return std::nullopt;
  const size_t space = text.find_first_of(" \t");
  ScriptLine parsed{text.substr(0, space), {}};
  if (space != std::string::npos) {
    std::string argument = trimmed(text.substr(space));
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
      argument = argument.substr(1, argument.size() - 2);
    }
    parsed.argument = argument;
  }
  return parsed;
}

std::optional<int64_t> parseNumber(std::string_view text, int64_t limit) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value > limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace vexlo_cli

// `vexlo app NAME`: one process of the phone, with what the injection platform loads into it,
// driven by actions from standard input or a script.
#include "tools/vexlo/AppCommand.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/device/Process.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/notify/Notify.h"
#include "platform/runtime/Runtime.h"
#include "platform/substrate/Injection.h"
#include "tools/vexlo/AppActions.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/HostApps.h"
#include "tools/vexlo/MessagesActions.h"
#include "tools/vexlo/PhoneDevice.h"
#include "tools/vexlo/ReportAction.h"
#include "tools/vexlo/ScreenActions.h"
#include "tools/vexlo/ScreenOpen.h"
#include "tools/vexlo/TweakInstall.h"

namespace vexlo_cli {

namespace {

constexpr const char* kLogPath = "/tmp/Vexlo.log";

// Lines of a script, or of standard input as they come in: a reader thread hands them to the
// main thread, which runs the main queue while it waits, so notifications keep arriving.
class ScriptSource {
 public:
  // A script is read whole at once; standard input line by line as it comes.
  explicit ScriptSource(std::istream* script) {
    if (script) {
      for (std::string line; std::getline(*script, line);) lines_.push_back(line);
      ended_ = true;
      return;
    }
    std::thread([this] {
      for (std::string line; std::getline(std::cin, line);) push(line);
      {
        std::lock_guard lock(lock_);
        ended_ = true;
      }
      dispatch::mainQueue().async([] {});  // wakes the main loop
    }).detach();
  }

  // The next line, or nothing at the end of the input.
  std::optional<std::string> next() {
    dispatch::runMainLoopUntil(
        [this] {
          std::lock_guard lock(lock_);
          return ended_ || !lines_.empty();
        },
        1e9);
    std::lock_guard lock(lock_);
    if (lines_.empty()) return std::nullopt;
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }

 private:
  void push(const std::string& line) {
    {
      std::lock_guard lock(lock_);
      lines_.push_back(line);
    }
    dispatch::mainQueue().async([] {});
  }

  std::mutex lock_;
  std::deque<std::string> lines_;  // guarded by lock_
  bool ended_ = false;             // guarded by lock_
};

uintmax_t logSize() {
  std::error_code ec;
  const auto size =
      std::filesystem::file_size(ns::FileManager::defaultManager().hostPath(kLogPath), ec);
  return ec ? 0 : size;
}

void registerProcessActions(uintmax_t logStart) {
  registerAppAction("hooks", [](const std::string&, std::string*) {
    for (const objc::MethodChange& change : objc::methodChanges()) {
      std::printf("%s %s %s\n", change.className.c_str(), change.selector.c_str(),
                  change.kind == objc::MethodChange::Kind::Added ? "added" : "replaced");
    }
    return true;
  });
  registerAppAction("notify", [](const std::string& name, std::string* error) {
    if (name.empty()) {
      *error = "notify needs a notification name";
      return false;
    }
    if (!notify::post(name)) {
      *error = "cannot post '" + name + "'";
      return false;
    }
    // The post reaches this process too: settling waits until it has been delivered.
    return settle();
  });
  registerAppAction("log", [logStart](const std::string&, std::string*) {
    std::ifstream log(ns::FileManager::defaultManager().hostPath(kLogPath), std::ios::binary);
    log.seekg(static_cast<std::streamoff>(logStart));
    std::cout << log.rdbuf();
    std::cout.flush();
    return true;
  });
  registerAppAction("wait", [](const std::string& argument, std::string* error) {
    if (argument.empty()) {
      if (settleWithTimers()) return true;
      *error = "the application did not settle in time";
      return false;
    }
    char* end = nullptr;
    const double seconds = std::strtod(argument.c_str(), &end);
    if (!end || *end != '\0' || !(seconds >= 0) || seconds > 3600) {
      *error = "wait takes a number of seconds, not '" + argument + "'";
      return false;
    }
    if (letTimePass(seconds)) return true;
    *error = "the application did not settle in time";
    return false;
  });
}

}  // namespace

int runApp(const std::string& folder, const AppOptions& options) {
  auto app = hostAppNamed(options.name);
  if (!app) {
    return fail("no application '" + options.name + "'; use one of " + hostAppNames(), kExitUsage);
  }
  if (options.systemVersion) {
    const double version = std::strtod(options.systemVersion->c_str(), nullptr);
    if (version < 7.0 || version >= 18.0)
      return fail("system version '" + *options.systemVersion + "' is not one of 7.0 to 17.x",
                  kExitUsage);
  }
  std::ifstream script;
  if (options.script) {
    script.open(*options.script);
    if (!script) return fail("cannot read the script '" + *options.script + "'");
  }
  std::string error;
  if (!startPhoneProcess(folder, app->bundleIdentifier, &error, options.systemVersion))
    return fail(error);
  if (!installTweak(&error)) return fail(error);
  ns::trustDeviceModules(options.trustDeviceModules);
  const uintmax_t logStart = logSize();

  registerHostClasses(*app);
  substrate::loadModulesFor(app->bundleIdentifier);
  registerProcessActions(logStart);
  registerScreenActions();
  registerMessagesActions();
  registerReportAction();
  launchHostScreens(app->bundleIdentifier);
  settle();

  // Lives as long as the process: its reader thread may still wait on standard input at exit.
  static ScriptSource* source = nullptr;
  source = new ScriptSource(options.script ? &script : nullptr);
  while (auto line = source->next()) {
    auto parsed = parseScriptLine(*line);
    if (!parsed) continue;
    auto action = appAction(parsed->name);
    if (!action) return fail("unknown action '" + parsed->name + "'");
    std::string failure;
    const bool done = (*action)(parsed->argument, &failure);
    std::fflush(stdout);
    if (!done) return fail(failure.empty() ? parsed->name + " failed" : failure);
  }
  settle();
  return kExitSuccess;
}

}  // namespace vexlo_cli

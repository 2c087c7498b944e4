// `vexlo app NAME`: one process of the phone, with what the injection platform loads into it,
// driven by actions from standard input or a script.
#include "tools/vexlo/AppCommand.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/device/Process.h"
#include "platform/device/SystemVersion.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/notify/Notify.h"
#include "platform/runtime/Runtime.h"
#include "platform/substrate/Injection.h"
#include "tools/vexlo/ActionHelp.h"
#include "tools/vexlo/AppActions.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/HostApps.h"
#include "tools/vexlo/MessagesActions.h"
#include "tools/vexlo/PhoneDevice.h"
#include "tools/vexlo/ReportAction.h"
#include "tools/vexlo/ScreenActions.h"
#include "tools/vexlo/ScreenOpen.h"
#include "tools/vexlo/ScriptSource.h"
#include "tools/vexlo/TweakInstall.h"

namespace vexlo_cli {

namespace {

// A device path, turned into a host path by hostPath. logSize reads its size once at start-up, and
// the log action prints only what was written after that point.
constexpr const char* kLogPath = "/tmp/Vexlo.log";

// A word of the script as an error line quotes it: at most 40 bytes, cut at a character.
std::string shortened(const std::string& word) {
  constexpr size_t kShown = 40;
  if (word.size() <= kShown) return word;
  // The cut moves back past UTF-8 continuation bytes (10xxxxxx), so it lands on a character's
  // first byte. For example, if byte 40 is the second byte of a two-byte character, the cut moves
  // to 39 and the whole character is left out.
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  return word.substr(0, cut) + "…";
}

uintmax_t logSize() {
  std::error_code ec;
  const auto size =
      std::filesystem::file_size(ns::FileManager::defaultManager().hostPath(kLogPath), ec);
  // A log that does not exist yet counts as empty, so the log action prints it from its start.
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
    // The read skips what the log held before the run.
    log.seekg(static_cast<std::streamoff>(logStart));
    std::cout << log.rdbuf();
    std::cout.flush();
    return true;
  });
  registerAppAction("help", [](const std::string&, std::string*) {
    std::cout << actionHelpText() << std::flush;
    return true;
  });
  registerAppAction("wait", [](const std::string& argument, std::string* error) {
    if (argument.empty()) {
      // With no argument, the action settles and then lets the timers due within the next five
      // seconds fire.
      if (settleWithTimers()) return true;
      *error = "the application did not settle in time";
      return false;
    }
    char* end = nullptr;
    const double seconds = std::strtod(argument.c_str(), &end);
    // The test !(seconds >= 0) rejects NaN as well as negative numbers, and the *end check rejects
    // trailing text such as "2s". A value like "inf" fails the 3600 limit.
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
    const double version = device::SystemVersion::parse(*options.systemVersion).number;
    // The version is checked before anything starts, so an out-of-range value is a usage error
    // (exit 2).
    if (version < 7.0 || version >= 18.0)
      return fail("system version '" + *options.systemVersion + "' is not one of 7.0 to 17.x",
                  kExitUsage);
  }
  std::string error;
  int scriptFd = STDIN_FILENO;
  // A script that cannot be opened fails before the phone process is started.
  if (options.script && (scriptFd = openScript(*options.script, &error)) < 0) return fail(error);
  if (!startPhoneProcess(folder, app->bundleIdentifier, &error, options.systemVersion))
    return fail(error);
  if (!installTweak(&error)) return fail(error);
  ns::trustDeviceModules(options.trustDeviceModules);
  // The size is taken after the tweak is installed and before the modules are loaded.
  const uintmax_t logStart = logSize();

  registerHostClasses(*app);
  substrate::loadModulesFor(app->bundleIdentifier);
  registerProcessActions(logStart);
  registerScreenActions();
  registerMessagesActions();
  registerReportAction();
  // All actions are registered before the screens launch. The settle that follows lets the first
  // script line find a still screen.
  launchHostScreens(app->bundleIdentifier);
  settle();

  // Lives as long as the process: its reader thread may still wait on standard input at exit.
  static ScriptSource* source = nullptr;
  source = new ScriptSource(scriptFd);
  for (;;) {
    auto line = source->next(&error);
    if (!line) {
      // No line and no error means the input has ended.
      if (!error.empty()) return fail(error);
      break;
    }
    auto parsed = parseScriptLine(*line);
    if (!parsed) continue;
    auto action = appAction(parsed->name);
    // An unknown name ends the run at once, and the lines after it are not read.
    if (!action) return fail("unknown action '" + shortened(parsed->name) + "'");
    std::string failure;
    const bool done = (*action)(parsed->argument, &failure);
    // Output is flushed after each action, so a reader on a pipe, where stdout is fully buffered,
    // sees each action's output before the next line is sent.
    std::fflush(stdout);
    if (!done) return fail(failure.empty() ? parsed->name + " failed" : failure);
  }
  // This settle lets the last action's background work finish before the process exits.
  settle();
  return kExitSuccess;
}

}  // namespace vexlo_cli

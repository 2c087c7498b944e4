#include "Preferences/VexloSettingsVersion.h"

#include <sys/wait.h>

#include <cstdio>
#include <mutex>

#include "Preferences/VexloSettingsBundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"

namespace VexloSettingsVersion {

namespace {

std::optional<std::string> runThroughShell(const std::string& commandLine) {
  // The query's complaint about a package that is not installed stays off the process's error
  // stream: a missing package is not an error here.
  FILE* pipe = popen((commandLine + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char piece[1024];  // at most 1023 bytes and a terminator at a time
  while (std::fgets(piece, sizeof piece, pipe)) output += piece;
  int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

struct Runner {
  std::mutex lock;
  CommandRunner runner;  // guarded by lock; empty: the shell
};
Runner& runner() {
  static Runner* r = new Runner();  // never destroyed
  return *r;
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

// The product information list, read once per process.
const ns::Dictionary& productInformation() {
  static const ns::Dictionary* information = [] {
    auto read = ns::PropertyList::readDictionary(
        ns::appendingPathComponent(VexloSettingsBundle::bundlePath(), "VexloSettings.plist"));
    return new ns::Dictionary(read ? *read : ns::Dictionary{});
  }();
  return *information;
}

}  // namespace

void setCommandRunner(CommandRunner replacement) {
  std::lock_guard guard(runner().lock);
  runner().runner = std::move(replacement);
}

std::string packageQueryCommandLine() {
  return quoted("/usr/bin/dpkg-query") + " " + quoted("-Wf") + " " +
         quoted(ns::stringWithFormat("${%@}", "Version")) + " " + quoted(kPackageIdentifier);
}

std::string productVersion() {
  CommandRunner run;
  {
    std::lock_guard guard(runner().lock);
    run = runner().runner;
  }
  auto version = run ? run(packageQueryCommandLine()) : runThroughShell(packageQueryCommandLine());
  if (version) return *version;
  const ns::Value* fallback = productInformation().get("Version");
  return fallback && fallback->string() ? *fallback->string() : "";
}

}  // namespace VexloSettingsVersion

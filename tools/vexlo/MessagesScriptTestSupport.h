// Driving `vexlo app messages` from tests over the shared message fixture: a device folder on a
// system version with the fixture's databases, a script run, and the JSON screens it printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/chatkit/MessagesFixture.h"
#include "platform/device/Process.h"
#include "platform/device/SystemVersion.h"
#include "tools/vexlo/VexloCommandTestSupport.h"

namespace vexlo_cli::testing {

class MessagesScriptTest : public CommandTest {
 protected:
  // The device folder on the system version, with the fixture's databases when asked (dates in
  // seconds before system 11, as those systems store them).
  void writeFixtureDevice(const std::string& systemVersion, bool withMessages) {
    namespace fs = std::filesystem;
    fs::create_directories(device / "var/mobile/Library/Preferences");
    fs::create_directories(device / "tmp");
    fs::create_directory_symlink("var/mobile", device / "User");
    device::ProcessOptions options;
    options.bundleIdentifier = device::kMessages;
    options.systemVersion = systemVersion;
    ASSERT_TRUE(device::Process::start(device.string(), options));
    if (withMessages) {
      written = ck::fixture::writeMessages(device::SystemVersion::parse(systemVersion).major < 11
                                               ? ck::DateUnit::Seconds
                                               : ck::DateUnit::Nanoseconds);
    }
  }

  Outcome app(const std::string& version, const std::string& script) {
    const std::filesystem::path file = scratch / "script";
    std::ofstream(file) << script;
    return vexlo({"app", "messages", "--system-version", version, "--script", file.string()});
  }

  // The JSON screens the run printed, in order: each from a line "{" to a line "}".
  static std::vector<nlohmann::json> screens(const std::string& out) {
    std::vector<nlohmann::json> found;
    std::string document;
    for (const std::string& line : lines(out)) {
      if (line == "{") document.clear();
      document += line + "\n";
      if (line == "}") found.push_back(nlohmann::json::parse(document));
    }
    return found;
  }
  // The indexes of the ticked chat items of a screen.
  static std::vector<int64_t> ticked(const nlohmann::json& screen) {
    std::vector<int64_t> out;
    for (const auto& item : screen["items"]) {
      if (item["ticked"]) out.push_back(item["index"]);
    }
    return out;
  }

  ck::fixture::Messages written;
};

}  // namespace vexlo_cli::testing

// The product version shown in the settings pages' version footers: the installed package's
// version as the package manager reports it, else the "Version" of the bundle's product
// information list.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace VexloSettingsVersion {

// Runs a command line through the system shell and answers its whole output, or nothing when it
// could not start or ended with a status other than 0.
using CommandRunner = std::function<std::optional<std::string>(const std::string& commandLine)>;
// Replaces the runner (tests); an empty one restores the shell.
void setCommandRunner(CommandRunner runner);

// "'/usr/bin/dpkg-query' '-Wf' '${Version}' 'com.kelbrin.vexlo'".
std::string packageQueryCommandLine();
// The version, looked up on every call; empty when neither source has one.
std::string productVersion();
// The package's name, as the package manager knows it.
inline constexpr const char* kPackageIdentifier = "com.kelbrin.vexlo";

}  // namespace VexloSettingsVersion

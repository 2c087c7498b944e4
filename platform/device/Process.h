// The running process of the phone: which application it is and what it sees of the device.
//
// A device folder on the host stands for the phone's file system. start() opens it and makes
// this host process play one process of the phone: it maps every file access into the folder
// and reads the identity the product asks for (home directory, main bundle, system version,
// locale, time zone, screen scale). One host process plays one phone process; singletons are
// per process, as on the phone.
//
// Call start() before other threads run; the getters are safe from any thread afterwards.
#pragma once

#include <optional>
#include <string>

#include "platform/device/SystemVersion.h"
#include "platform/foundation/Error.h"

namespace device {

// Bundle identifiers of the host processes.
inline constexpr const char* kSpringBoard = "com.apple.springboard";
inline constexpr const char* kMessages = "com.apple.MobileSMS";
inline constexpr const char* kPhone = "com.apple.mobilephone";
inline constexpr const char* kFaceTime = "com.apple.facetime";
inline constexpr const char* kPreferences = "com.apple.Preferences";

// The mobile user's home, and the file naming a container's bundle identifier.
inline constexpr const char* kMobileHome = "/var/mobile";
inline constexpr const char* kContainerMetadataFile =
    ".com.apple.mobile_container_manager.metadata.plist";
inline constexpr const char* kContainerMetadataIdentifierKey = "MCMMetadataIdentifier";
inline constexpr const char* kSystemVersionPath =
    "/System/Library/CoreServices/SystemVersion.plist";
inline constexpr const char* kGlobalPreferencesPath =
    "/var/mobile/Library/Preferences/.GlobalPreferences.plist";
inline constexpr const char* kTimeZoneLinkPath = "/var/db/timezone/localtime";

struct ProcessOptions {
  std::string bundleIdentifier;
  // Overrides of what the device folder says (tests).
  std::optional<std::string> systemVersion;
  std::optional<std::string> homeDirectory;
  double screenScale = 2.0;
};

class Process {
 public:
  static const Process& current();

  // Opens the device folder (a host path) and becomes the process named in the options.
  // Applications get their data container as home directory, created when the device has none;
  // SpringBoard and Settings get the mobile user's home. Fails when the folder does not exist.
  static bool start(const std::string& deviceFolder, const ProcessOptions& options,
                    ns::Error* error = nullptr);

  const std::string& deviceFolder() const { return deviceFolder_; }
  const std::string& bundleIdentifier() const { return bundleIdentifier_; }
  const std::string& homeDirectory() const { return homeDirectory_; }  // a device path
  const std::string& mainBundlePath() const { return mainBundlePath_; }
  // "ProductVersion" of the device's SystemVersion.plist; empty when the device has none.
  const std::string& systemVersion() const { return systemVersion_; }
  // Its major number (SystemVersion::parse): 9 for "9.3".
  int systemMajorVersion() const { return SystemVersion::parse(systemVersion_).major; }
  double screenScale() const { return screenScale_; }

 private:
  std::string deviceFolder_;
  std::string bundleIdentifier_;
  std::string homeDirectory_ = kMobileHome;
  std::string mainBundlePath_ = "/";
  std::string systemVersion_;
  double screenScale_ = 2.0;
};

// The main bundle's device path of a host process.
std::string mainBundlePathFor(const std::string& bundleIdentifier);

// The data container of the application with the bundle identifier (a device path), found by the
// identifier in the containers' metadata; nothing when the device has none.
std::optional<std::string> dataContainerDirectory(const std::string& bundleIdentifier);
// Finds the container or makes one (with its metadata and Library/Preferences folder).
std::optional<std::string> ensureDataContainer(const std::string& bundleIdentifier,
                                               ns::Error* error = nullptr);

// Locale and time zone as the device's preferences name them ("en_US" and the host's zone when
// the device says nothing).
std::string deviceLocaleIdentifier();
std::string deviceTimeZoneName();

}  // namespace device

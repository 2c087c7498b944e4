/*
 * Keeps the single Process record of the running device and fills it in start. start points the
 * file manager at a device folder, then takes the bundle, system version, locale, time zone and
 * home directory from the options or from files in that folder. An application gets a data
 * container, found by the identifier in each container's metadata file or created with such a file
 * when none matches. The free functions read the device's locale and zone and map known bundle
 * identifiers to their app paths.
 */
#include "platform/device/Process.h"

#include <unistd.h>

#include <random>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyList.h"

namespace device {

namespace {
constexpr const char* kContainersRoot = "/var/mobile/Containers/Data/Application";

// Allocated once and never freed, so the reference that current returns stays valid until the
// process exits.
Process& mutableCurrent() {
  static Process* process = new Process;
  return *process;
}

// SpringBoard, Preferences and an empty identifier are the cases that get no data container.
bool isApplication(const std::string& bundleIdentifier) {
  return bundleIdentifier != kSpringBoard && bundleIdentifier != kPreferences &&
         !bundleIdentifier.empty();
}

// Builds 32 random hex digits with a dash before digits 8, 12, 16 and 20. The result has the
// 8-4-4-4-12 form, 36 characters in all.
std::string newContainerName() {
  std::random_device rd;
  std::mt19937_64 random(rd());
  const char* hex = "0123456789ABCDEF";
  std::string uuid;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) uuid += '-';
    uuid += hex[random() & 15];
  }
  return uuid;
}
}  // namespace

const Process& Process::current() { return mutableCurrent(); }

std::string mainBundlePathFor(const std::string& bundleIdentifier) {
  if (bundleIdentifier == kSpringBoard) return "/System/Library/CoreServices/SpringBoard.app";
  if (bundleIdentifier == kMessages) return "/Applications/MobileSMS.app";
  if (bundleIdentifier == kPhone) return "/Applications/MobilePhone.app";
  if (bundleIdentifier == kFaceTime) return "/Applications/FaceTime.app";
  if (bundleIdentifier == kPreferences) return "/Applications/Preferences.app";
  // Any identifier not listed above maps to the root path.
  return "/";
}

bool Process::start(const std::string& deviceFolder, const ProcessOptions& options,
                    ns::Error* error) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  auto attributes = files.fileSystem().attributes(deviceFolder);
  // Fails before changing any state when the folder is missing or is not a directory.
  if (!attributes || !attributes->isDirectory) {
    if (error) *error = ns::Error::posix(ENOENT, deviceFolder);
    return false;
  }
  files.setRoot(deviceFolder);

  Process& p = mutableCurrent();
  // Stores the root as the file manager keeps it after setRoot, not the argument as given.
  p.deviceFolder_ = files.root();
  p.bundleIdentifier_ = options.bundleIdentifier;
  p.screenScale_ = options.screenScale;
  p.mainBundlePath_ = mainBundlePathFor(options.bundleIdentifier);
  ns::Bundle::setMainBundlePath(p.mainBundlePath_);

  if (options.systemVersion) {
    p.systemVersion_ = *options.systemVersion;
  } else {
    // Without an override, the version comes from ProductVersion in the system version file. It is
    // empty when the file or the key is missing.
    auto version = ns::PropertyList::readDictionary(kSystemVersionPath);
    const std::string* text = version ? (*version)["ProductVersion"].string() : nullptr;
    p.systemVersion_ = text ? *text : std::string();
  }

  // The device's locale and zone replace the process-wide current ones.
  ns::setCurrentLocaleIdentifier(deviceLocaleIdentifier());
  ns::setCurrentTimeZoneName(deviceTimeZoneName());

  if (options.homeDirectory) {
    p.homeDirectory_ = *options.homeDirectory;
  } else if (isApplication(options.bundleIdentifier)) {
    // When creating the container fails, start returns false with the fields above already set.
    auto container = ensureDataContainer(options.bundleIdentifier, error);
    if (!container) return false;
    p.homeDirectory_ = *container;
  } else {
    p.homeDirectory_ = kMobileHome;
  }
  return true;
}

std::optional<std::string> dataContainerDirectory(const std::string& bundleIdentifier) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  auto names = files.contentsOfDirectory(kContainersRoot);
  // Returns nullopt when the containers folder cannot be listed. Entries without a readable
  // metadata file are skipped, and the first entry whose identifier matches wins.
  if (!names) return std::nullopt;
  for (const std::string& name : *names) {
    std::string container = ns::appendingPathComponent(kContainersRoot, name);
    auto metadata = ns::PropertyList::readDictionary(
        ns::appendingPathComponent(container, kContainerMetadataFile));
    if (!metadata) continue;
    const std::string* identifier = (*metadata)[kContainerMetadataIdentifierKey].string();
    if (identifier && *identifier == bundleIdentifier) return container;
  }
  return std::nullopt;
}

std::optional<std::string> ensureDataContainer(const std::string& bundleIdentifier,
                                               ns::Error* error) {
  if (auto existing = dataContainerDirectory(bundleIdentifier)) return existing;
  ns::FileManager& files = ns::FileManager::defaultManager();
  // Reached only when no container matches, so repeated starts of the same app reuse one folder.
  std::string container = ns::appendingPathComponent(kContainersRoot, newContainerName());
  // The container is made through its Library/Preferences path. The metadata written next is what
  // dataContainerDirectory later matches on.
  if (!files.createDirectory(ns::appendingPathComponent(container, "Library/Preferences"), error)) {
    return std::nullopt;
  }
  ns::Dictionary metadata{{kContainerMetadataIdentifierKey, bundleIdentifier},
                          {"MCMMetadataContentClass", 2}};
  if (!ns::PropertyList::write(ns::appendingPathComponent(container, kContainerMetadataFile),
                               metadata, ns::PropertyList::Format::Binary, error)) {
    return std::nullopt;
  }
  return container;
}

std::string deviceLocaleIdentifier() {
  auto preferences = ns::PropertyList::readDictionary(kGlobalPreferencesPath);
  const std::string* locale = preferences ? (*preferences)["AppleLocale"].string() : nullptr;
  // Falls back to en_US when the preferences file, the key or its value is missing or empty.
  return locale && !locale->empty() ? *locale : "en_US";
}

std::string deviceTimeZoneName() {
  // The phone keeps its zone as a link to the zone file, ".../zoneinfo/<Area>/<City>".
  std::string link = ns::FileManager::defaultManager().hostPath(kTimeZoneLinkPath);
  char target[512];
  // One byte of the buffer is kept free, so at most 511 bytes are read. readlink does not
  // terminate the text, so its length n is used instead.
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  std::string path(target, static_cast<size_t>(n));
  size_t at = path.find("zoneinfo/");
  // 9 is the length of "zoneinfo/", so a target ending in zoneinfo/Europe/Paris yields
  // Europe/Paris. A target without "zoneinfo/" yields an empty name.
  return at == std::string::npos ? std::string() : path.substr(at + 9);
}

}  // namespace device

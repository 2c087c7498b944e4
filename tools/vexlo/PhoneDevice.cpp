#include "tools/vexlo/PhoneDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "libvexlo/VexloUtilsContacts.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/UIScreen.h"
#include "tools/vexlo/DeviceBoot.h"
#include "tools/vexlo/ProductFiles.h"

namespace vexlo_cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMessageDatabase = "var/mobile/Library/SMS/sms.db";
constexpr const char* kAddressBookDatabase = "var/mobile/Library/AddressBook/AddressBook.sqlitedb";
constexpr const char* kBundleFolder = "/System/Library/PreferenceBundles/VexloSettings.bundle";
constexpr const char* kLogFile = "/tmp/Vexlo.log";

// The product logs to standard error, which the phone appends to /tmp/Vexlo.log; here the log
// file is the device's, so the terminal keeps only the command's own lines.
void sendLogLinesToDeviceLog() {
  // Through the file layer, so that a "tmp" or "Vexlo.log" link never takes the log out of the
  // device folder.
  ns::FileManager& files = ns::FileManager::defaultManager();
  files.createDirectory(ns::deletingLastPathComponent(kLogFile));
  static std::unique_ptr<ns::WritableFile>* log = new std::unique_ptr<ns::WritableFile>;
  *log = files.fileSystem().openWritable(files.hostPath(kLogFile), ns::FileSystem::OpenMode::Append,
                                         nullptr);
  // Without a log file the lines are dropped: the terminal keeps only the command's own lines.
  if (!*log) {
    ns::log::setSink([](std::string_view) {});
    return;
  }
  ns::log::setSink([](std::string_view line) {
    std::string text(line);
    text += '\n';
    (*log)->append(text, nullptr);
  });
}

// Makes, once, what a copy of a phone's databases lacks.
bool completeDevice(const std::string& folder, std::string* error) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder + "/User", ec))) {
    fs::create_directory_symlink("var/mobile", folder + "/User", ec);
  }
  // Folders through the file layer: a link in the device folder never leads out of it.
  ns::FileManager& files = ns::FileManager::defaultManager();
  files.createDirectory("/var/mobile/Library/Preferences");
  files.createDirectory("/tmp");
  for (const char* identifier : {device::kMessages, device::kPhone, device::kFaceTime}) {
    ns::Error failure;
    if (!device::ensureDataContainer(identifier, &failure)) {
      *error = "cannot make the data container of " + std::string(identifier) + ": " +
               failure.localizedDescription();
      return false;
    }
  }
  // The settings bundle's pictures, at every scale.
  if (!files.fileExists(std::string(kBundleFolder) + "/Vexlo.png") &&
      fs::is_directory(productFiles().bundlePictures, ec)) {
    files.createDirectory(kBundleFolder);
    for (const auto& entry : fs::directory_iterator(productFiles().bundlePictures, ec)) {
      if (entry.path().extension() != ".png") continue;
      // An existing picture is kept.
      files.fileSystem().copyFile(entry.path().string(),
                                  files.hostPath(ns::appendingPathComponent(
                                      kBundleFolder, entry.path().filename().string())),
                                  nullptr);
    }
  }
  return true;
}

}  // namespace

std::string deviceFolderFrom(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* environment = std::getenv("VEXLO_DEVICE"); environment && *environment)
    return environment;
  return "./device";
}

namespace {

bool startProcess(const std::string& hostFolder, const std::string& bundleIdentifier,
                  std::string* error, const std::optional<std::string>& systemVersion,
                  bool bootFirst) {
  std::error_code ec;
  if (!fs::is_directory(hostFolder, ec)) {
    *error = "no device folder at '" + hostFolder + "'; run 'vexlo demo' to make the demo device";
    return false;
  }
  const std::string folder = fs::absolute(hostFolder, ec).lexically_normal().string();
  if (!fs::exists(folder + "/" + kMessageDatabase, ec) &&
      !fs::exists(folder + "/" + kAddressBookDatabase, ec)) {
    *error = "'" + hostFolder +
             "' holds no phone files (var/mobile/Library/SMS/sms.db); run 'vexlo demo' to make the "
             "demo device";
    return false;
  }
  ns::FileManager::defaultManager().setRoot(folder);
  if (!completeDevice(folder, error)) return false;
  if (bootFirst && !bootDeviceOnce(folder, error)) return false;
  ns::Error failure;
  device::ProcessOptions options;
  options.bundleIdentifier = bundleIdentifier;
  options.systemVersion = systemVersion;
  if (!device::Process::start(folder, options, &failure)) {
    *error =
        "cannot start " + bundleIdentifier + " on the device: " + failure.localizedDescription();
    return false;
  }
  graphics::UIScreen::mainScreen().setScale(device::Process::current().screenScale());
  sendLogLinesToDeviceLog();
  // The shared library is loaded into every process of the phone: it listens for address-book
  // changes from the start.
  VexloUtils::load();
  return true;
}

}  // namespace

bool startPhoneProcess(const std::string& hostFolder, const std::string& bundleIdentifier,
                       std::string* error, const std::optional<std::string>& systemVersion) {
  return startProcess(hostFolder, bundleIdentifier, error, systemVersion, true);
}

bool startSpringBoardProcess(const std::string& hostFolder, std::string* error) {
  return startProcess(hostFolder, device::kSpringBoard, error, std::nullopt, false);
}

}  // namespace vexlo_cli

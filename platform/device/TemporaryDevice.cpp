/*
 * Builds a throwaway device folder with a mobile home, a /tmp and a "User" link, then starts the
 * process in it. The destructor removes the folder.
 */
#include "platform/device/TemporaryDevice.h"

#include <stdlib.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"

namespace device {

TemporaryDevice::TemporaryDevice(ProcessOptions options, const std::string& timeZone) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexlo-device-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place. A test cannot go on without a folder, so failure aborts.
  if (!mkdtemp(pattern.data())) abort();
  folder_ = pattern;
  std::filesystem::create_directories(folder_ + "/var/mobile/Library/Preferences");
  std::filesystem::create_directories(folder_ + "/tmp");
  // The link target is relative, so "User" resolves inside the device folder and never to the
  // host's /var.
  std::filesystem::create_directory_symlink("var/mobile", folder_ + "/User");
  if (!Process::start(folder_, options)) abort();
  ns::setCurrentTimeZoneName(timeZone);
}

TemporaryDevice::~TemporaryDevice() {
  // The manager must stop using dates_ before that member is destroyed after this body.
  ns::FileManager::defaultManager().setFileSystem(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void TemporaryDevice::stateCreationDate(const std::string& devicePath, double secondsSince1970) {
  // The first call installs the date layer; later calls reuse it.
  if (!dates_) {
    dates_ = std::make_unique<ns::FaultInjectingFileSystem>(ns::posixFileSystem());
    ns::FileManager::defaultManager().setFileSystem(dates_.get());
  }
  dates_->stateCreationDate(host(devicePath), ns::Date{secondsSince1970});
}

std::string TemporaryDevice::host(const std::string& devicePath) const {
  return ns::FileManager::defaultManager().hostPath(devicePath);
}

}  // namespace device

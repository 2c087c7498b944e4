// A fresh, empty device folder for tests and tools, removed again on destruction.
#pragma once

#include <string>

#include "platform/device/Process.h"

namespace device {

class TemporaryDevice {
 public:
  // Makes the folder and starts the process in it. Dates are shown in the zone given (tests
  // must not depend on the host's zone).
  explicit TemporaryDevice(ProcessOptions options = {kMessages, "14.4", std::nullopt, 2.0},
                           const std::string& timeZone = "America/New_York");
  ~TemporaryDevice();
  TemporaryDevice(const TemporaryDevice&) = delete;
  TemporaryDevice& operator=(const TemporaryDevice&) = delete;

  // The host folder standing for the device's "/".
  const std::string& folder() const { return folder_; }
  // The host path of a device path.
  std::string host(const std::string& devicePath) const;

 private:
  std::string folder_;
};

}  // namespace device

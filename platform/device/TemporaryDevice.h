// A fresh, empty device folder for tests and tools, removed again on destruction.
#pragma once

#include <memory>
#include <string>

#include "platform/device/Process.h"
#include "platform/foundation/FileSystem.h"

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

  // From now on the file at the device path reads as created at that moment (seconds since
  // 1970), as the file system would have recorded it: tests order reports by date without
  // sleeping between writes. Installs a recording file layer over the real one for the rest of
  // the device's life.
  void stateCreationDate(const std::string& devicePath, double secondsSince1970);

 private:
  std::string folder_;
  std::unique_ptr<ns::FaultInjectingFileSystem> dates_;
};

}  // namespace device

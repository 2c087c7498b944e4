#include "companion/KBUtils.h"

#include "platform/device/Process.h"
#include "platform/foundation/Bundle.h"

namespace KBUtils {

namespace {
// Where the system keeps the interface's own translated labels.
constexpr const char* kUIKitBundlePath = "/System/Library/Frameworks/UIKit.framework";
}  // namespace

std::optional<std::string> applicationDataContainerDirectory(const std::string& bundleIdentifier) {
  return device::dataContainerDirectory(bundleIdentifier);
}

std::string localizedLabelFromUIKit(const std::string& label) {
  return ns::Bundle(kUIKitBundlePath).localizedString(label, label);
}

}  // namespace KBUtils

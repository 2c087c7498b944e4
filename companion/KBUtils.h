// The maker's utility library, as far as the product calls it.
#pragma once

#include <optional>
#include <string>

namespace KBUtils {

// The absolute (device) path of the application's data container, or nothing when the
// application or its container does not exist.
std::optional<std::string> applicationDataContainerDirectory(const std::string& bundleIdentifier);

// An English standard label ("Error", "Close") as the system's own interface shows it in the
// current language; the English label when the device has no translation.
std::string localizedLabelFromUIKit(const std::string& label);

}  // namespace KBUtils

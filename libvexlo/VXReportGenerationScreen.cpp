#include "libvexlo/VXReportGenerationScreen.h"

#include <cctype>

#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/foundation/Bundle.h"
#include "platform/runtime/Runtime.h"

namespace VXReportScreen {

std::string localized(std::string_view english) {
  return ns::Bundle::mainBundle().localizedString(english, "");
}

std::string lowercased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool hasAlertControllers() {
  return objc::objc_getClass("UIAlertController") && VexloUtils::isIOS_8();
}

}  // namespace VXReportScreen

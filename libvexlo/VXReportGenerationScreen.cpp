#include "libvexlo/VXReportGenerationScreen.h"

#include "platform/foundation/Bundle.h"

namespace VXReportScreen {

// Looks an English text up in the main bundle's translations.
std::string localized(std::string_view english) {
  return ns::Bundle::mainBundle().localizedString(english, "");
}

}  // namespace VXReportScreen

#include "libvexlo/VXReportGenerationScreen.h"

#include <cctype>

#include "platform/foundation/Bundle.h"

namespace VXReportScreen {

std::string localized(std::string_view english) {
  return ns::Bundle::mainBundle().localizedString(english, "");
}

std::string lowercased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace VXReportScreen

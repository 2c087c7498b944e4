// Small helpers the report screen's files share (not part of the library's interface).
#pragma once

#include <string>
#include <string_view>

namespace VXReportScreen {

// The running application's translation of an English text, the text itself without one.
std::string localized(std::string_view english);

}  // namespace VXReportScreen

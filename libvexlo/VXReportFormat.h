// What the writers share: the report format (line template and field list), the date text of a
// "Date" field, and the rule for attachment paths.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace ns {
class DateFormatter;
}

// The report date pattern: calendar year ("yyyy"), 12-hour clock with the AM/PM marker.
inline constexpr const char* kVXReportDatePattern = "EEE, MM-dd-yyyy hh:mm aa";
inline constexpr const char* kVXDateField = "Date";

struct VXReportFormat {
  std::string lineTemplate;
  // The field list split at every ",", nothing trimmed.
  std::vector<std::string> fields;

  // Reads the single entry of a report format. A format that is absent, not a dictionary, empty
  // or whose field list is not a string logs "Invalid report format '%@' encountered. Expected
  // NSDictionary." and gives error 1212.
  static std::optional<VXReportFormat> parse(const ns::Value& format, ns::Error* error);
};

// Formats report dates with the shared formatter set to the report pattern. Dates repeat per
// minute in a conversation and the pattern shows no seconds, so texts are kept per minute.
class VXReportDateText {
 public:
  // Sets the shared formatter's pattern.
  VXReportDateText();
  // The text of a "Date" value; a value that is not a date gives empty text.
  const std::string& text(const ns::Value& value);

 private:
  ns::DateFormatter& formatter_;
  std::unordered_map<int64_t, std::string> byMinute_;
  std::string empty_;
};

// Plain text values that name an image file (a path ending in an image extension) are left out of
// Text and CSV reports; any other text is written.
bool VXIsImageAttachment(const std::string& text);

// What the writers share: the report format (line template and field list), the date text of a
// "Date" field, and the rule for attachment paths.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace ns {
class DateFormatter;
}

// The report date pattern: calendar year ("yyyy"), 12-hour clock with the AM/PM marker. Its day
// part and its time part are formatted apart (a conversation has few days and at most 1,440
// minutes of the day), and together they are the whole pattern.
inline constexpr const char* kVXReportDayPattern = "EEE, MM-dd-yyyy ";
inline constexpr const char* kVXReportTimePattern = "hh:mm aa";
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

// Formats report dates with formatters of the report's own, in the device's zone and locale as
// they are when the report starts: the process's shared formatter is restyled by the screens
// while a report runs, so it is not used here. Dates are truncated to the minute, never rounded.
// The text of a date is its local day's text followed by its local minute's text, each made once
// per report, so a conversation of a million messages formats a few thousand dates.
class VXReportDateText {
 public:
  VXReportDateText();
  ~VXReportDateText();
  // The text of a "Date" value, valid until the next call; a value that is not a date gives
  // empty text.
  const std::string& text(const ns::Value& value);

 private:
  std::unique_ptr<ns::DateFormatter> days_;
  std::unique_ptr<ns::DateFormatter> times_;
  std::unordered_map<int64_t, std::string> dayTexts_;  // by local day since 1970
  std::vector<std::string> timeTexts_;                 // by local minute of the day
  int64_t lastMinute_ = 0;
  bool haveLast_ = false;
  std::string text_;
  std::string empty_;
};

// Whether a record's value is an attachment follows from where the record came from, never from
// how its text looks: a message that reads "see photos/beach.png" is text. A record that stands
// for an attachment (a row of the message database's attachment table, an attachment item of a
// transcript) carries the attachment's path under this key as well as in its "Text"; a field is
// an attachment exactly when its value is that same path.
inline constexpr const char* kVXAttachmentLocationKey = "attachment_location";

// The attachment path that a field's value stands for, or null for plain text (and for a record
// that is null).
const std::string* VXAttachmentPath(const ns::Dictionary* record, const ns::Value& value);

// Marks a record as standing for the attachment at path: "Text" and the marker both hold it.
void VXSetAttachment(ns::Dictionary& record, const std::string& path);

// Text and CSV reports leave image attachments out (an empty value); other attachments are
// written as their paths.
bool VXIsImageAttachment(const ns::Dictionary* record, const ns::Value& value);

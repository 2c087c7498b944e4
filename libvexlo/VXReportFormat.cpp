#include "libvexlo/VXReportFormat.h"

#include <cmath>

#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"

namespace {
std::vector<std::string> splitAtCommas(const std::string& list) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    fields.push_back(
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}
}  // namespace

std::optional<VXReportFormat> VXReportFormat::parse(const ns::Value& format, ns::Error* error) {
  const ns::Dictionary* dictionary = format.dictionary();
  const ns::Dictionary::Entry* entry = dictionary ? dictionary->first() : nullptr;
  if (!entry || !entry->second.string()) {
    VXLogError("Invalid report format '%@' encountered. Expected NSDictionary.", format);
    if (error) {
      *error = ns::Error::withMessage(
          VXErrorInvalidReportFormat,
          ns::Bundle::mainBundle().localizedString("Invalid report format encountered."));
    }
    return std::nullopt;
  }
  return VXReportFormat{entry->first, splitAtCommas(*entry->second.string())};
}

VXReportDateText::VXReportDateText() : formatter_(VexloUtils::dateFormatter()) {
  // Reports show the device's zone and locale as they are when the report is made.
  formatter_.refreshLocaleAndTimeZone();
  formatter_.setDateFormat(kVXReportDatePattern);
}

const std::string& VXReportDateText::text(const ns::Value& value) {
  auto date = value.date();
  if (!date || !std::isfinite(date->secondsSince1970)) return empty_;
  // Zone offsets are whole minutes, so one UTC minute is one local minute.
  auto minute = static_cast<int64_t>(std::floor(date->secondsSince1970 / 60.0));
  auto it = byMinute_.find(minute);
  if (it != byMinute_.end()) return it->second;
  if (byMinute_.size() > 100000) byMinute_.clear();
  return byMinute_.emplace(minute, formatter_.stringFromDate(*date)).first->second;
}

bool VXIsImageAttachment(const std::string& text) {
  return VexloUtils::isAttachmentPath(text) && VexloUtils::isImageFile(text);
}

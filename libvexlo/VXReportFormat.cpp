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

VXReportDateText::VXReportDateText() : formatter_(std::make_unique<ns::DateFormatter>()) {
  formatter_->setDateFormat(kVXReportDatePattern);
}

VXReportDateText::~VXReportDateText() = default;

const std::string& VXReportDateText::text(const ns::Value& value) {
  auto date = value.date();
  if (!date || !std::isfinite(date->secondsSince1970) || std::abs(date->secondsSince1970) > 1e15)
    return empty_;
  // Zone offsets are whole minutes, so one UTC minute is one local minute.
  auto minute = static_cast<int64_t>(std::floor(date->secondsSince1970 / 60.0));
  // Records come in date order, so most dates fall in the minute of the record before.
  if (last_ && minute == lastMinute_) return *last_;
  auto it = byMinute_.find(minute);
  if (it == byMinute_.end()) {
    if (byMinute_.size() > 100000) byMinute_.clear();
    // The minute's own start: the text can never run into the next minute.
    it = byMinute_.emplace(minute, formatter_->stringFromDate(ns::Date{minute * 60.0})).first;
  }
  lastMinute_ = minute;
  last_ = &it->second;
  return *last_;
}

const std::string* VXAttachmentPath(const ns::Dictionary* record, const ns::Value& value) {
  const std::string* text = value.string();
  if (!record || !text) return nullptr;
  const ns::Value* marker = record->get(kVXAttachmentLocationKey);
  const std::string* path = marker ? marker->string() : nullptr;
  return path && *path == *text ? path : nullptr;
}

void VXSetAttachment(ns::Dictionary& record, const std::string& path) {
  record.set(kVXAttachmentLocationKey, path);
  record.set("Text", path);
}

bool VXIsImageAttachment(const ns::Dictionary* record, const ns::Value& value) {
  const std::string* path = VXAttachmentPath(record, value);
  return path && VexloUtils::isImageFile(*path);
}

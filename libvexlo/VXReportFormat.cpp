/*
 * Parses a report format, taking its first dictionary entry as a name mapped to comma-separated
 * columns. Turns record dates into report text, using caches per day and per minute. Also marks
 * and recognises a record's attachment path. The date text is the day pattern's text followed by
 * the time pattern's text, which the static_assert ties to the full pattern.
 */
#include "libvexlo/VXReportFormat.h"

#include <cmath>
#include <string_view>

#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"

namespace {
// Empty fields are kept: "a,,b" gives "a", "" and "b", and "" gives one empty field.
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

// Only the first entry counts. A non-dictionary, an empty dictionary or a non-string first value
// fails; the failure is logged and, when error is given, filled in.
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
  // The key becomes the name, and the value's comma list becomes the columns.
  return VXReportFormat{entry->first, splitAtCommas(*entry->second.string())};
}

// The day part and the time part make up the whole pattern.
static_assert(std::string_view(kVXReportDatePattern).starts_with(kVXReportDayPattern) &&
              std::string_view(kVXReportDatePattern).ends_with(kVXReportTimePattern) &&
              std::string_view(kVXReportDayPattern).size() +
                      std::string_view(kVXReportTimePattern).size() ==
                  std::string_view(kVXReportDatePattern).size());

VXReportDateText::VXReportDateText()
    : days_(std::make_unique<ns::DateFormatter>()),
      times_(std::make_unique<ns::DateFormatter>()),
      timeTexts_(24 * 60) {
  days_->setDateFormat(kVXReportDayPattern);
  times_->setDateFormat(kVXReportTimePattern);
}

VXReportDateText::~VXReportDateText() = default;

// The returned reference points at text_ and changes at the next call. Values that are not dates,
// not finite, or beyond 1e15 seconds either way give the empty text.
const std::string& VXReportDateText::text(const ns::Value& value) {
  auto date = value.date();
  if (!date || !std::isfinite(date->secondsSince1970) || std::abs(date->secondsSince1970) > 1e15)
    return empty_;
  const auto minute = static_cast<int64_t>(std::floor(date->secondsSince1970 / 60.0));
  // Records come in date order, so most dates fall in the minute of the record before.
  if (haveLast_ && minute == lastMinute_) return text_;
  // The minute's own start: the text can never run into the next minute.
  const ns::Date start{static_cast<double>(minute) * 60.0};
  // The zone offset at the minute's start, floored to whole minutes, moves the minute into local
  // time.
  const auto offsetMinutes = static_cast<int64_t>(std::floor(days_->zoneOffsetAt(start) / 60.0));
  const int64_t local = minute + offsetMinutes;
  // Floor division keeps times before 1970 right: local -1 gives day -1 and minute of day 1439,
  // while local 1500 gives day 1 and minute 60.
  const int64_t day = local >= 0 ? local / 1440 : (local - 1439) / 1440;
  const auto minuteOfDay = static_cast<size_t>(local - day * 1440);
  auto found = dayTexts_.find(day);
  // Day texts are kept per local day number, so each day is formatted once.
  if (found == dayTexts_.end()) found = dayTexts_.emplace(day, days_->stringFromDate(start)).first;
  std::string& time = timeTexts_[minuteOfDay];
  // Time texts are kept per minute of day and shared by every day.
  if (time.empty()) time = times_->stringFromDate(start);
  text_ = found->second;
  text_ += time;
  lastMinute_ = minute;
  haveLast_ = true;
  return text_;
}

// The value counts as an attachment only when it is the same text as the record's location marker;
// the returned pointer points into the record.
const std::string* VXAttachmentPath(const ns::Dictionary* record, const ns::Value& value) {
  const std::string* text = value.string();
  if (!record || !text) return nullptr;
  const ns::Value* marker = record->get(kVXAttachmentLocationKey);
  const std::string* path = marker ? marker->string() : nullptr;
  return path && *path == *text ? path : nullptr;
}

void VXSetAttachment(ns::Dictionary& record, const std::string& path) {
  // Text is set to the same path so that VXAttachmentPath recognises the record's Text value.
  record.set(kVXAttachmentLocationKey, path);
  record.set("Text", path);
}

bool VXIsImageAttachment(const ns::Dictionary* record, const ns::Value& value) {
  const std::string* path = VXAttachmentPath(record, value);
  // Images are told apart by the attachment path, through VexloUtils::isImageFile.
  return path && VexloUtils::isImageFile(*path);
}

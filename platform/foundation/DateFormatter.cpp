#include "platform/foundation/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <cmath>
#include <mutex>
#include <utility>

#include "platform/foundation/Locale.h"

namespace ns {

namespace {

struct Settings {
  std::string pattern;
  DateFormatter::Style dateStyle = DateFormatter::Style::None;
  DateFormatter::Style timeStyle = DateFormatter::Style::None;
  bool relative = false;
  std::string locale;
  std::string zone;
  bool operator==(const Settings&) const = default;
};

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::Short:
      return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
      return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
      return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
      return icu::DateFormat::kFull;
    case DateFormatter::Style::None:
      break;
  }
  return icu::DateFormat::kNone;
}

icu::TimeZone* createZone(const std::string& name) {
  if (!name.empty()) {
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name));
    if (zone != nullptr && *zone != icu::TimeZone::getUnknown()) return zone;
    delete zone;
  }
  return icu::TimeZone::detectHostTimeZone();
}

// Null when the settings name nothing to format with, or ICU cannot build the formatter.
std::unique_ptr<icu::DateFormat> buildFormatter(const Settings& settings) {
  // ICU reads an empty identifier as its root locale and crashes on some junk ones; the
  // process's default is "en_US".
  icu::Locale locale(isUsableLocaleIdentifier(settings.locale) ? settings.locale.c_str() : "en_US");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateFormat> formatter;
  if (!settings.pattern.empty()) {
    formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(settings.pattern), locale, status);
  } else if (settings.dateStyle != DateFormatter::Style::None ||
             settings.timeStyle != DateFormatter::Style::None) {
    int dateStyle = icuStyle(settings.dateStyle);
    const bool relative = settings.relative && settings.dateStyle != DateFormatter::Style::None;
    if (relative) dateStyle |= icu::DateFormat::kRelative;
    formatter.reset(icu::DateFormat::createDateTimeInstance(
        static_cast<icu::DateFormat::EStyle>(dateStyle), icuStyle(settings.timeStyle), locale));
    // ICU words relative days in lower case ("today") unless told the text starts a sentence;
    // the platform shows them capitalised at the start of a label.
    if (formatter && relative) {
      formatter->setContext(UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    }
  }
  if (!formatter || U_FAILURE(status)) return nullptr;
  formatter->adoptTimeZone(createZone(settings.zone));
  return formatter;
}

}  // namespace

struct DateFormatter::Impl {
  // Held for the whole of a format, not just while reading the formatter: ICU's relative
  // formatter rewrites its inner pattern on every format call, so even formatting calls on one
  // instance must not overlap.
  mutable std::mutex mutex;
  Settings settings;  // guarded by mutex
  // Built lazily from settings, so a style pair set in two calls builds once.
  mutable std::unique_ptr<icu::DateFormat> formatter;  // guarded by mutex
  mutable bool stale = true;                           // guarded by mutex

  // Callers often set the same pattern before each use; only a real change costs a rebuild.
  template <typename Change>
  void update(Change change, bool force = false) {
    std::lock_guard lock(mutex);
    Settings changed = settings;
    change(changed);
    if (!force && changed == settings) return;
    settings = std::move(changed);
    stale = true;
  }

  template <typename Read>
  auto read(Read readField) const {
    std::lock_guard lock(mutex);
    return readField(settings);
  }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {
  impl_->settings.locale = currentLocaleIdentifier();
  impl_->settings.zone = currentTimeZoneName();
}

DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(std::string pattern) {
  impl_->update([&](Settings& s) {
    s.pattern = std::move(pattern);
    s.dateStyle = Style::None;
    s.timeStyle = Style::None;
  });
}

std::string DateFormatter::dateFormat() const {
  return impl_->read([](const Settings& s) { return s.pattern; });
}

void DateFormatter::setDateStyle(Style style) {
  impl_->update([&](Settings& s) {
    s.pattern.clear();
    s.dateStyle = style;
  });
}

void DateFormatter::setTimeStyle(Style style) {
  impl_->update([&](Settings& s) {
    s.pattern.clear();
    s.timeStyle = style;
  });
}

DateFormatter::Style DateFormatter::dateStyle() const {
  return impl_->read([](const Settings& s) { return s.dateStyle; });
}

DateFormatter::Style DateFormatter::timeStyle() const {
  return impl_->read([](const Settings& s) { return s.timeStyle; });
}

void DateFormatter::setDoesRelativeDateFormatting(bool relative) {
  impl_->update([&](Settings& s) { s.relative = relative; });
}

bool DateFormatter::doesRelativeDateFormatting() const {
  return impl_->read([](const Settings& s) { return s.relative; });
}

void DateFormatter::refreshLocaleAndTimeZone() {
  std::string locale = currentLocaleIdentifier();
  std::string zone = currentTimeZoneName();
  // Always rebuilds: with an empty zone name the host's zone itself may have changed.
  impl_->update(
      [&](Settings& s) {
        s.locale = std::move(locale);
        s.zone = std::move(zone);
      },
      /*force=*/true);
}

void DateFormatter::setLocaleIdentifier(std::string identifier) {
  impl_->update([&](Settings& s) { s.locale = std::move(identifier); });
}

std::string DateFormatter::localeIdentifier() const {
  return impl_->read([](const Settings& s) { return s.locale; });
}

void DateFormatter::setTimeZoneName(std::string name) {
  impl_->update([&](Settings& s) { s.zone = std::move(name); });
}

std::string DateFormatter::timeZoneName() const {
  return impl_->read([](const Settings& s) { return s.zone; });
}

std::string DateFormatter::stringFromDate(Date date) const {
  // ICU prints garbage such as "-08:-31" for NaN rather than failing.
  if (!std::isfinite(date.secondsSince1970)) return {};
  icu::UnicodeString text;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stale) {
      impl_->formatter = buildFormatter(impl_->settings);
      impl_->stale = false;
    }
    if (!impl_->formatter) return {};
    // The FieldPosition form: ICU's relative formatter refuses the iterator form.
    icu::FieldPosition unused;
    UErrorCode status = U_ZERO_ERROR;
    // Whole milliseconds, truncated: a time never rounds up into the next second, minute or day.
    impl_->formatter->format(std::floor(date.secondsSince1970 * 1000.0), text, unused, status);
    if (U_FAILURE(status)) return {};
  }
  std::string result;
  text.toUTF8String(result);
  return result;
}

double DateFormatter::zoneOffsetAt(Date date) const {
  if (!std::isfinite(date.secondsSince1970)) return 0;
  std::lock_guard lock(impl_->mutex);
  if (impl_->stale) {
    impl_->formatter = buildFormatter(impl_->settings);
    impl_->stale = false;
  }
  if (!impl_->formatter) return 0;
  int32_t raw = 0, daylight = 0;
  UErrorCode status = U_ZERO_ERROR;
  impl_->formatter->getTimeZone().getOffset(std::floor(date.secondsSince1970 * 1000.0), false, raw,
                                            daylight, status);
  if (U_FAILURE(status)) return 0;
  return static_cast<double>(raw + daylight) / 1000.0;
}

}  // namespace ns

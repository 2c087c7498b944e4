// The platform's date formatter, over ICU: Unicode date patterns ("EEE, MM-dd-yyyy hh:mm aa"),
// date and time styles, and relative wording ("Today", "Yesterday") for the style form.
//
// A formatter carries either a pattern or a pair of styles: whichever was set last wins, so
// setting a pattern clears the styles and setting a style clears the pattern. With neither set
// (or both styles None) it formats every date as an empty string.
//
// Threads: every operation may be called from any thread at any time. One process shares one
// formatter, so a thread that formats while another changes the pattern sees either the old or
// the new configuration in full, never a mix; which one it sees is up to the callers' ordering.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace ns {

class DateFormatter {
 public:
  enum class Style { None, Short, Medium, Long, Full };

  // Takes the process's locale and time zone (Locale.h) as they are now.
  DateFormatter();
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  // An ICU/Unicode date pattern; clears both styles.
  void setDateFormat(std::string pattern);
  std::string dateFormat() const;

  // Each clears the pattern.
  void setDateStyle(Style style);
  void setTimeStyle(Style style);
  Style dateStyle() const;
  Style timeStyle() const;

  // With a date style, days near today read "Today", "Yesterday", "Tomorrow" (capitalised, as at
  // the start of a label); other days keep the date style. Ignored while a pattern is set.
  void setDoesRelativeDateFormatting(bool relative);
  bool doesRelativeDateFormatting() const;

  // Re-reads the process's locale and time zone; called when the device's settings change.
  void refreshLocaleAndTimeZone();
  // "en_US", "de_DE", ...; empty means "en_US".
  void setLocaleIdentifier(std::string identifier);
  std::string localeIdentifier() const;
  // An Olson name such as "America/New_York". Empty, or a name ICU does not know, means the
  // host's zone.
  void setTimeZoneName(std::string name);
  std::string timeZoneName() const;

  // The date as text in UTF-8. Empty when there is nothing to format with, or for a date that is
  // not a finite number.
  std::string stringFromDate(Date date) const;

  // The offset of the formatter's time zone from UTC at the date, in seconds, daylight saving
  // included; 0 when there is nothing to format with.
  double zoneOffsetAt(Date date) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ns

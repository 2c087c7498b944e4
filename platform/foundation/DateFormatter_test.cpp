#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"

namespace ns {
namespace {

using Style = DateFormatter::Style;

// Narrow no-break space, which ICU 72 puts between the time and AM/PM in style formats.
const std::string kNnbsp = "\u202f";

Date utc(int year, unsigned month, unsigned day, int hour, int minute) {
  using namespace std::chrono;
  const sys_days days = std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
  const auto at = days + hours{hour} + minutes{minute};
  return Date{static_cast<double>(duration_cast<seconds>(at.time_since_epoch()).count())};
}

// 7 December 2026, 18:47 in New York (EST, UTC-5).
const Date kDecember7 = utc(2026, 12, 7, 23, 47);
// 31 December 2026, noon in New York: a Thursday in the first week of 2027.
const Date kDecember31 = utc(2026, 12, 31, 17, 0);

// A pattern, or styles; applied in this order so that the pattern never wins by accident.
struct Config {
  std::string pattern = {};
  Style dateStyle = Style::None;
  Style timeStyle = Style::None;
  bool relative = false;
  std::string locale = "en_US";
  std::string zone = "America/New_York";
};

void apply(DateFormatter& formatter, const Config& config) {
  formatter.setLocaleIdentifier(config.locale);
  formatter.setTimeZoneName(config.zone);
  formatter.setDoesRelativeDateFormatting(config.relative);
  if (!config.pattern.empty()) {
    formatter.setDateFormat(config.pattern);
  } else {
    formatter.setDateStyle(config.dateStyle);
    formatter.setTimeStyle(config.timeStyle);
  }
}

std::string format(const Config& config, Date date) {
  DateFormatter formatter;
  apply(formatter, config);
  return formatter.stringFromDate(date);
}

// Restores the process's locale and time zone when a test has changed them.
class ProcessSettingsGuard {
 public:
  ProcessSettingsGuard() : locale_(currentLocaleIdentifier()), zone_(currentTimeZoneName()) {}
  ~ProcessSettingsGuard() {
    setCurrentLocaleIdentifier(locale_);
    setCurrentTimeZoneName(zone_);
  }

 private:
  std::string locale_;
  std::string zone_;
};

struct Case {
  const char* what;
  Config config;
  Date date;
  std::string expected;
};

TEST(DateFormatter, PatternsAndStylesInEnglish) {
  const std::string report = "EEE, MM-dd-YYYY hh:mm aa";
  const std::string calendarYear = "EEE, MM-dd-yyyy hh:mm aa";
  const std::vector<Case> cases = {
      {"calendar year pattern", {.pattern = calendarYear}, kDecember7, "Mon, 12-07-2026 06:47 PM"},
      {"week-year pattern", {.pattern = report}, kDecember7, "Mon, 12-07-2026 06:47 PM"},
      {"calendar year at year end",
       {.pattern = calendarYear},
       kDecember31,
       "Thu, 12-31-2026 12:00 PM"},
      {"week-based year at year end", {.pattern = report}, kDecember31, "Thu, 12-31-2027 12:00 PM"},
      {"quoted literal", {.pattern = "'at' HH:mm"}, kDecember7, "at 18:47"},
      {"medium date, short time",
       {.dateStyle = Style::Medium, .timeStyle = Style::Short},
       kDecember7,
       "Dec 7, 2026, 6:47" + kNnbsp + "PM"},
      {"medium date only", {.dateStyle = Style::Medium}, kDecember7, "Dec 7, 2026"},
      {"short date only", {.dateStyle = Style::Short}, kDecember7, "12/7/26"},
      {"short time only", {.timeStyle = Style::Short}, kDecember7, "6:47" + kNnbsp + "PM"},
      {"long date", {.dateStyle = Style::Long}, kDecember7, "December 7, 2026"},
      {"full date", {.dateStyle = Style::Full}, kDecember7, "Monday, December 7, 2026"},
      // ICU alone would fall back to a default pattern here; the platform gives nothing.
      {"no styles", {}, kDecember7, ""},
      {"relative wording ignored with a pattern",
       {.pattern = "yyyy-MM-dd", .relative = true},
       kDecember7,
       "2026-12-07"},
      {"empty locale", {.dateStyle = Style::Medium, .locale = ""}, kDecember7, "Dec 7, 2026"},
      {"year 1970 in the zone", {.pattern = calendarYear}, Date{0}, "Wed, 12-31-1969 07:00 PM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.config, c.date), c.expected) << c.what;
  }
}

TEST(DateFormatter, LastOfPatternOrStyleWins) {
  DateFormatter formatter;
  formatter.setLocaleIdentifier("en_US");
  formatter.setTimeZoneName("America/New_York");

  formatter.setDateFormat("yyyy");
  formatter.setDateStyle(Style::Short);
  EXPECT_EQ(formatter.dateFormat(), "");
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "12/7/26");

  formatter.setTimeStyle(Style::Short);
  formatter.setDateFormat("yyyy");
  EXPECT_EQ(formatter.dateStyle(), Style::None);
  EXPECT_EQ(formatter.timeStyle(), Style::None);
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "2026");

  // A formatter reused after a rebuild must not keep the old configuration.
  formatter.setDateFormat("MM");
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "12");
  formatter.setDateFormat("");
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "");
}

TEST(DateFormatter, DatesThatAreNotNumbersGiveNothing) {
  DateFormatter formatter;
  formatter.setDateFormat("yyyy");
  EXPECT_EQ(formatter.stringFromDate(Date{std::nan("")}), "");
  EXPECT_EQ(formatter.stringFromDate(Date{std::numeric_limits<double>::infinity()}), "");
}

TEST(DateFormatter, TimesAreTruncatedNeverRounded) {
  // The last instant of 2026 that a double holds below the new year.
  const Date lastInstant{std::nextafter(utc(2027, 1, 1, 0, 0).secondsSince1970, 0.0)};
  EXPECT_EQ(format({.pattern = "yyyy-MM-dd HH:mm:ss.SSS", .zone = "UTC"}, lastInstant),
            "2026-12-31 23:59:59.999");
  EXPECT_EQ(format({.pattern = "EEE, MM-dd-yyyy hh:mm aa", .zone = "UTC"}, lastInstant),
            "Thu, 12-31-2026 11:59 PM");
}

TEST(DateFormatter, AnUnusableLocaleFallsBackToEnglish) {
  ProcessSettingsGuard guard;
  std::vector<std::string> lines;
  auto previous = log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  for (const char* junk : {"xxxxxxxxxxxx", "%%%%%%%%%%%%", "abc$%^&*()!@", "@@@@@@@@@@@@"}) {
    SCOPED_TRACE(junk);
    lines.clear();
    setCurrentLocaleIdentifier(junk);
    EXPECT_EQ(currentLocaleIdentifier(), "en_US");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Unusable locale"), std::string::npos) << lines[0];
    DateFormatter formatter;
    formatter.setTimeZoneName("America/New_York");
    formatter.setDateStyle(Style::Medium);
    formatter.setTimeStyle(Style::Short);
    EXPECT_EQ(formatter.stringFromDate(kDecember7), "Dec 7, 2026, 6:47" + kNnbsp + "PM");
    // Set on a formatter directly, it formats in English as well.
    formatter.setLocaleIdentifier(junk);
    EXPECT_EQ(formatter.stringFromDate(kDecember7), "Dec 7, 2026, 6:47" + kNnbsp + "PM");
  }
  log::setSink(previous);
  setCurrentLocaleIdentifier("de_DE");
  EXPECT_EQ(currentLocaleIdentifier(), "de_DE");
}

// Formats one date per offset in days from now, in UTC, and returns the results together with
// the short time of now. Repeats when midnight passes while formatting, so the days stay fixed.
struct RelativeRun {
  std::vector<std::string> outputs;
  std::string shortTime;
};

RelativeRun formatAroundToday(const Config& config, const std::vector<int>& dayOffsets) {
  DateFormatter formatter;
  apply(formatter, config);
  DateFormatter timeOnly;
  apply(timeOnly, {.timeStyle = Style::Short, .locale = config.locale, .zone = "UTC"});
  for (;;) {
    const Date now = Date::now();
    RelativeRun run;
    for (int offset : dayOffsets) {
      run.outputs.push_back(
          formatter.stringFromDate(Date{now.secondsSince1970 + offset * 86400.0}));
    }
    run.shortTime = timeOnly.stringFromDate(now);
    if (std::floor(now.secondsSince1970 / 86400) ==
        std::floor(Date::now().secondsSince1970 / 86400)) {
      return run;
    }
  }
}

TEST(DateFormatter, RelativeDaysAreCapitalised) {
  const Config config = {
      .dateStyle = Style::Medium, .timeStyle = Style::Short, .relative = true, .zone = "UTC"};
  const RelativeRun run = formatAroundToday(config, {0, -1, 1});
  const std::string time = run.shortTime;
  EXPECT_EQ(run.outputs[0], "Today, " + time);
  EXPECT_EQ(run.outputs[1], "Yesterday, " + time);
  EXPECT_EQ(run.outputs[2], "Tomorrow, " + time);

  const Config dateOnly = {.dateStyle = Style::Medium, .relative = true, .zone = "UTC"};
  EXPECT_EQ(formatAroundToday(dateOnly, {0}).outputs[0], "Today");

  // A day further away keeps the date style, still followed by the time.
  EXPECT_EQ(format(config, utc(2019, 7, 4, 15, 5)), "Jul 4, 2019, 3:05" + kNnbsp + "PM");
  // Relative wording needs a date style; a time style alone shows just the time.
  const Config timeOnly = {.timeStyle = Style::Short, .relative = true, .zone = "UTC"};
  EXPECT_EQ(formatAroundToday(timeOnly, {0}).outputs[0], time);
}

TEST(DateFormatter, RelativeWordingCanBeSwitchedOff) {
  Config config = {.dateStyle = Style::Medium, .relative = true, .zone = "UTC"};
  DateFormatter formatter;
  apply(formatter, config);
  ASSERT_EQ(formatter.stringFromDate(Date::now()), "Today");
  formatter.setDoesRelativeDateFormatting(false);
  EXPECT_NE(formatter.stringFromDate(Date::now()).find(", 20"), std::string::npos);
}

TEST(DateFormatter, GermanLocale) {
  EXPECT_EQ(format({.pattern = "EEEE, EEE, MMMM", .locale = "de_DE"}, kDecember7),
            "Montag, Mo., Dezember");
  EXPECT_EQ(format({.dateStyle = Style::Medium, .timeStyle = Style::Short, .locale = "de_DE"},
                   kDecember7),
            "07.12.2026, 18:47");
  const Config relative = {.dateStyle = Style::Medium,
                           .timeStyle = Style::Short,
                           .relative = true,
                           .locale = "de_DE",
                           .zone = "UTC"};
  const RelativeRun run = formatAroundToday(relative, {0});
  EXPECT_EQ(run.outputs[0], "Heute, " + run.shortTime);
}

TEST(DateFormatter, TimeZones) {
  const std::string pattern = "EEE, MM-dd-yyyy HH:mm zzz";
  const std::vector<Case> cases = {
      {"winter in New York", {.pattern = pattern}, kDecember7, "Mon, 12-07-2026 18:47 EST"},
      {"summer in New York",
       {.pattern = pattern},
       utc(2026, 7, 1, 12, 0),
       "Wed, 07-01-2026 08:00 EDT"},
      {"UTC", {.pattern = pattern, .zone = "UTC"}, kDecember7, "Mon, 12-07-2026 23:47 UTC"},
      {"next day in Tokyo",
       {.pattern = pattern, .zone = "Asia/Tokyo"},
       kDecember7,
       "Tue, 12-08-2026 08:47 GMT+9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.config, c.date), c.expected) << c.what;
  }

  // A zone ICU does not know falls back to the host's zone, like an empty name.
  const std::string host = format({.pattern = pattern, .zone = ""}, kDecember7);
  EXPECT_EQ(format({.pattern = pattern, .zone = "Nowhere/Atlantis"}, kDecember7), host);
}

TEST(DateFormatter, ZoneChangeOnAFormatterInUse) {
  DateFormatter formatter;
  apply(formatter, {.pattern = "HH:mm"});
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "18:47");
  formatter.setTimeZoneName("Europe/Berlin");
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "00:47");
}

TEST(DateFormatter, FollowsProcessSettingsWhenCreatedAndRefreshed) {
  ProcessSettingsGuard guard;
  setCurrentLocaleIdentifier("de_DE");
  setCurrentTimeZoneName("Europe/Berlin");
  DateFormatter formatter;
  formatter.setDateFormat("EEEE HH:mm");
  EXPECT_EQ(formatter.localeIdentifier(), "de_DE");
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "Dienstag 00:47");

  setCurrentLocaleIdentifier("en_US");
  setCurrentTimeZoneName("America/New_York");
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "Dienstag 00:47") << "kept until refreshed";
  formatter.refreshLocaleAndTimeZone();
  EXPECT_EQ(formatter.stringFromDate(kDecember7), "Monday 18:47");
}

// Reconfigures one setter at a time, the way a user of the shared formatter does, and reports
// the state after every step.
template <typename Step>
void reconfigure(DateFormatter& formatter, const Config& config, Step afterStep) {
  if (!config.pattern.empty()) {
    formatter.setDateFormat(config.pattern);
    afterStep();
  } else {
    formatter.setDateStyle(config.dateStyle);
    afterStep();
    formatter.setTimeStyle(config.timeStyle);
    afterStep();
  }
  formatter.setDoesRelativeDateFormatting(config.relative);
  afterStep();
  formatter.setLocaleIdentifier(config.locale);
  afterStep();
  formatter.setTimeZoneName(config.zone);
  afterStep();
}

// Several threads format while one keeps reconfiguring the shared formatter. Every result must
// be the complete output of a state the writer passes through, never a blend of two states.
TEST(DateFormatter, ConcurrentFormattingWhileReconfiguring) {
  const Date date = utc(2019, 7, 4, 19, 5);  // far from today, so relative wording stays off
  const std::vector<Config> configs = {
      {.pattern = "EEE, MM-dd-YYYY hh:mm aa"},
      {.dateStyle = Style::Medium, .timeStyle = Style::Short},
      {.dateStyle = Style::Medium, .timeStyle = Style::Short, .relative = true},
      {.pattern = "EEEE d MMMM", .locale = "de_DE"},
      {.dateStyle = Style::Short},
      {.pattern = "HH:mm", .zone = "Asia/Tokyo"},
      {.timeStyle = Style::Short},
  };

  // The states the writer passes through repeat from the second round on.
  std::set<std::string> expected;
  DateFormatter reference;
  apply(reference, configs[0]);
  for (int round = 0; round < 2; ++round) {
    for (const Config& config : configs) {
      reconfigure(reference, config, [&] { expected.insert(reference.stringFromDate(date)); });
    }
  }
  ASSERT_GE(expected.size(), configs.size());

  DateFormatter shared;
  apply(shared, configs[0]);
  std::atomic<bool> done{false};
  std::mutex badMutex;
  std::vector<std::string> bad;  // guarded by badMutex

  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      int rounds = 0;
      while (!done.load() || rounds < 200) {
        std::string text = shared.stringFromDate(date);
        if (!expected.contains(text)) {
          std::lock_guard lock(badMutex);
          bad.push_back(std::move(text));
        }
        ++rounds;
      }
    });
  }
  std::thread writer([&] {
    for (int i = 0; i < 3000; ++i) reconfigure(shared, configs[i % configs.size()], [] {});
    done = true;
  });
  writer.join();
  for (std::thread& reader : readers) reader.join();
  EXPECT_TRUE(bad.empty()) << bad.size() << " results of no state, first: " << bad.front();
}

}  // namespace
}  // namespace ns

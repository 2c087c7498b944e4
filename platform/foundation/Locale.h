// The locale and time zone of the running process. The device layer sets them from the device's
// global preferences at start-up; until then they are "en_US" and the host's zone.
// Set before other threads start (or between test cases); read from any thread.
#pragma once

#include <string>

namespace ns {

std::string currentLocaleIdentifier();
// An identifier that names no known language (junk in the device's preferences) is replaced by
// "en_US", with a log line, so every formatter of the process has a locale it can work with.
void setCurrentLocaleIdentifier(std::string identifier);

// True when ICU reads the identifier as a locale of a known language ("en_US", "de", "pt_BR").
bool isUsableLocaleIdentifier(const std::string& identifier);

// An Olson zone name such as "America/New_York"; empty means the host's zone.
std::string currentTimeZoneName();
void setCurrentTimeZoneName(std::string name);

}  // namespace ns

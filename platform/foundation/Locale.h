// The locale and time zone of the running process. The device layer sets them from the device's
// global preferences at start-up; until then they are "en_US" and the host's zone.
// Set before other threads start (or between test cases); read from any thread.
#pragma once

#include <string>

namespace ns {

std::string currentLocaleIdentifier();
void setCurrentLocaleIdentifier(std::string identifier);

// An Olson zone name such as "America/New_York"; empty means the host's zone.
std::string currentTimeZoneName();
void setCurrentTimeZoneName(std::string name);

}  // namespace ns

#include "platform/foundation/Locale.h"

#include <mutex>

namespace ns {

namespace {
std::mutex mutex;
std::string localeIdentifier = "en_US";  // guarded by mutex
std::string timeZoneName;                // guarded by mutex
}  // namespace

std::string currentLocaleIdentifier() {
  std::lock_guard lock(mutex);
  return localeIdentifier;
}

void setCurrentLocaleIdentifier(std::string identifier) {
  std::lock_guard lock(mutex);
  localeIdentifier = identifier.empty() ? "en_US" : std::move(identifier);
}

std::string currentTimeZoneName() {
  std::lock_guard lock(mutex);
  return timeZoneName;
}

void setCurrentTimeZoneName(std::string name) {
  std::lock_guard lock(mutex);
  timeZoneName = std::move(name);
}

}  // namespace ns

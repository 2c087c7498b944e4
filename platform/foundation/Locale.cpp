#include "platform/foundation/Locale.h"

#include <unicode/locid.h>

#include <mutex>

#include "platform/foundation/Log.h"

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

bool isUsableLocaleIdentifier(const std::string& identifier) {
  if (identifier.empty()) return false;
  icu::Locale locale(identifier.c_str());
  // ICU accepts any text as a locale and fails later, some forms by crashing while formatting.
  return !locale.isBogus() && *locale.getLanguage() != '\0' && *locale.getISO3Language() != '\0';
}

void setCurrentLocaleIdentifier(std::string identifier) {
  if (!identifier.empty() && !isUsableLocaleIdentifier(identifier)) {
    NSLogWarning("Unusable locale '%@'; using en_US instead.", identifier);
    identifier.clear();
  }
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

/*
 * Keeps the process's main bundle and a cache of translation tables keyed by path, and answers
 * text and resource lookups in a bundle's folder. mainBundle returns the bundle last set by
 * setMainBundlePath, or makes one for "/" when none was set; localizedString reads its tables
 * through the cache.
 */
#include "platform/foundation/Bundle.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyList.h"

namespace ns {

namespace {
std::mutex mainMutex;
// Guarded by mainMutex. Callers may hold the main bundle's reference while another process start
// replaces it, so every main bundle there was stays alive.
std::vector<std::unique_ptr<Bundle>>& mainBundles() {
  static auto* bundles = new std::vector<std::unique_ptr<Bundle>>;
  return *bundles;
}

// Translation tables by file path, loaded once per process. Guarded by tablesMutex.
std::mutex tablesMutex;
std::map<std::string, std::optional<Dictionary>>& tables() {
  static auto* t = new std::map<std::string, std::optional<Dictionary>>;
  return *t;
}

const std::optional<Dictionary>& table(const std::string& path) {
  std::lock_guard lock(tablesMutex);
  auto it = tables().find(path);
  // A missing or unreadable file is cached as an empty optional too, so it is not read again. Map
  // nodes do not move on insert, so the returned reference stays usable after the lock is
  // released.
  if (it == tables().end()) it = tables().emplace(path, PropertyList::readDictionary(path)).first;
  return it->second;
}
}  // namespace

const Bundle& Bundle::mainBundle() {
  std::lock_guard lock(mainMutex);
  if (mainBundles().empty()) mainBundles().push_back(std::make_unique<Bundle>("/"));
  return *mainBundles().back();
}

void Bundle::setMainBundlePath(std::string devicePath) {
  std::lock_guard lock(mainMutex);
  mainBundles().push_back(std::make_unique<Bundle>(std::move(devicePath)));
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::string_view table) const {
  std::string locale = currentLocaleIdentifier();
  // The language is the part before the first '_' or '-', so "de_DE" gives "de". An identifier
  // with neither character gives itself, so the same file is tried twice, the second time from the
  // cache.
  std::string language = locale.substr(0, locale.find_first_of("_-"));
  std::string file = std::string(table.empty() ? "Localizable" : table) + ".strings";
  for (const std::string& lproj : {locale, language}) {
    if (lproj.empty()) continue;
    const auto& strings =
        ns::table(appendingPathComponent(appendingPathComponent(path_, lproj + ".lproj"), file));
    if (!strings) continue;
    if (const std::string* translated = (*strings)[key].string()) return *translated;
  }
  return std::string(value.empty() ? key : value);
}

std::optional<std::string> Bundle::pathForResource(std::string_view name,
                                                   std::string_view type) const {
  std::string file(name);
  // A type such as "png" is appended as an extension; an empty type looks up the bare name.
  if (!type.empty()) file = appendingPathExtension(file, type);
  std::string path = appendingPathComponent(path_, file);
  if (!FileManager::defaultManager().fileExists(path)) return std::nullopt;
  return path;
}

}  // namespace ns

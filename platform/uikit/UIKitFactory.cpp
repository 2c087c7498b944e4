/*
 * Keeps one process-wide map from class name to factory, guarded by its mutex. instantiate copies
 * the factory out under the lock and calls it after releasing the lock, so a factory that
 * registers or instantiates does not deadlock; an unknown name or an empty factory gives null.
 */
#include "platform/uikit/UIKitFactory.h"

#include <map>
#include <mutex>

namespace uikit {

namespace {
struct Factories {
  std::mutex lock;
  std::map<std::string, Factory, std::less<>> byName;  // guarded by lock
};
Factories& factories() {
  static Factories* table = new Factories();  // never destroyed
  return *table;
}
}  // namespace

void registerFactory(std::string className, Factory factory) {
  auto& table = factories();
  std::lock_guard guard(table.lock);
  table.byName[std::move(className)] = std::move(factory);
}

objc::id instantiate(std::string_view className) {
  Factory factory;
  {
    auto& table = factories();
    std::lock_guard guard(table.lock);
    auto found = table.byName.find(className);
    if (found == table.byName.end()) return nullptr;
    factory = found->second;
  }
  return factory ? factory() : nullptr;
}

}  // namespace uikit

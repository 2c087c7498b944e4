/*
 * Builds and reads the specifiers of settings pages. Factory functions fill a PSSpecifier's fields
 * and property dictionary, and accessors read those properties with fallbacks.
 * defineSpecifierMethods exposes the accessors as runtime methods so runtime callers and key paths
 * can reach them. setName keeps the name and the "label" property together, and the class is found
 * through classNamed, which registers the layer's classes first.
 */
#include "platform/preferences/PSSpecifier.h"

#include <map>

#include "platform/preferences/Preferences.h"
#include "platform/runtime/TypedMethod.h"

namespace prefs {

PSCellType cellTypeNamed(const std::string& name) {
  static const std::map<std::string, PSCellType> kTypes = {
      {"PSGroupCell", PSCellType::Group},       {"PSLinkCell", PSCellType::Link},
      {"PSLinkListCell", PSCellType::LinkList}, {"PSListItemCell", PSCellType::ListItem},
      {"PSTitleValueCell", PSCellType::Title},  {"PSStaticTextCell", PSCellType::StaticText},
      {"PSSwitchCell", PSCellType::Switch},     {"PSButtonCell", PSCellType::Button},
  };
  auto found = kTypes.find(name);
  // Any name missing from the table, such as "PSSliderCell", reads as static text instead of
  // failing.
  return found == kTypes.end() ? PSCellType::StaticText : found->second;
}

objc::Class* PSSpecifier::staticClass() {
  static objc::Class* cls = detail::classNamed("PSSpecifier");
  return cls;
}

PSSpecifier::PSSpecifier() : objc::Object(staticClass()) {}

std::shared_ptr<PSSpecifier> PSSpecifier::preferenceSpecifierNamed(
    std::string name, const objc::id& target, std::string setter, std::string getter,
    std::string detailClass, PSCellType cell, std::string editClass) {
  auto specifier = std::make_shared<PSSpecifier>();
  specifier->setName(std::move(name));
  specifier->setTarget(target);
  specifier->setSetter(std::move(setter));
  specifier->setGetter(std::move(getter));
  specifier->setDetailControllerClass(std::move(detailClass));
  specifier->setCellType(cell);
  // An empty edit class adds no "editPaneClass" property at all, so a lookup of that key gets an
  // empty Value.
  if (!editClass.empty()) specifier->setProperty(editClass, "editPaneClass");
  return specifier;
}

std::shared_ptr<PSSpecifier> PSSpecifier::groupSpecifierWithName(std::string name) {
  return preferenceSpecifierNamed(std::move(name), nullptr, "", "", "", PSCellType::Group);
}

void PSSpecifier::setName(std::string name) {
  name_ = std::move(name);
  properties_.set("label", name_);
}

std::string PSSpecifier::identifier() const {
  const ns::Value* id = properties_.get("id");
  // Only a string "id" counts: a numeric id, or none, yields the name, so a specifier named
  // "Sounds" with no id is identified as "Sounds".
  return id && id->string() ? *id->string() : name_;
}

ns::Value PSSpecifier::propertyForKey(std::string_view key) const {
  const ns::Value* value = properties_.get(key);
  return value ? *value : ns::Value();
}

void PSSpecifier::setProperty(ns::Value value, const std::string& key) {
  // A null value deletes the key, so propertyForKey then returns an empty Value, exactly as for a
  // key that was never set.
  if (value.isNull()) {
    properties_.remove(key);
  } else {
    properties_.set(key, std::move(value));
  }
}

std::string PSSpecifier::key() const {
  const ns::Value* key = properties_.get("key");
  return key && key->string() ? *key->string() : "";
}

namespace detail {

void defineSpecifierMethods() {
  using objc::defineMethod;
  using Self = std::shared_ptr<PSSpecifier>;
  objc::Class* cls = objc::objc_getClass("PSSpecifier");
  defineMethod(cls, "propertyForKey:", [](const Self& me, const std::string& key) {
    return me->propertyForKey(key);
  });
  defineMethod(cls, "setProperty:forKey:",
               [](const Self& me, const ns::Value& value, const std::string& key) {
                 me->setProperty(value, key);
               });
  defineMethod(cls, "identifier", [](const Self& me) { return me->identifier(); });
  defineMethod(cls, "name", [](const Self& me) { return me->name(); });
  // Key paths such as "specifier.key" and lookups by "label" read properties by name.
  for (const char* property : {"key", "label"}) {
    // Each captured pointer is a string literal with static storage, so it stays valid after the
    // loop. These runtime methods return the raw property Value, which is null when unset, unlike
    // the C++ key(), which returns an empty string.
    defineMethod(cls, property,
                 [property](const Self& me) { return me->propertyForKey(property); });
  }
}

}  // namespace detail

}  // namespace prefs

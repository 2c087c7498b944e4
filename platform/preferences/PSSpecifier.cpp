#include "platform/preferences/PSSpecifier.h"

#include <map>

#include "platform/preferences/Preferences.h"

namespace prefs {

PSCellType cellTypeNamed(const std::string& name) {
  static const std::map<std::string, PSCellType> kTypes = {
      {"PSGroupCell", PSCellType::Group},       {"PSLinkCell", PSCellType::Link},
      {"PSLinkListCell", PSCellType::LinkList}, {"PSListItemCell", PSCellType::ListItem},
      {"PSTitleValueCell", PSCellType::Title},  {"PSStaticTextCell", PSCellType::StaticText},
      {"PSSwitchCell", PSCellType::Switch},     {"PSButtonCell", PSCellType::Button},
  };
  auto found = kTypes.find(name);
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
  return id && id->string() ? *id->string() : name_;
}

ns::Value PSSpecifier::propertyForKey(std::string_view key) const {
  const ns::Value* value = properties_.get(key);
  return value ? *value : ns::Value();
}

void PSSpecifier::setProperty(ns::Value value, const std::string& key) {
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
  objc::Class* cls = objc::objc_getClass("PSSpecifier");
  auto me = [](const objc::id& self) { return std::dynamic_pointer_cast<PSSpecifier>(self); };
  cls->define("propertyForKey:",
              [me](const objc::id& self, std::string_view, const objc::Args& args) {
                auto specifier = me(self);
                const auto* key = args.empty() ? nullptr : args[0].string();
                return specifier && key ? specifier->propertyForKey(*key) : ns::Value();
              });
  cls->define("setProperty:forKey:",
              [me](const objc::id& self, std::string_view, const objc::Args& args) {
                auto specifier = me(self);
                const auto* key = args.size() < 2 ? nullptr : args[1].string();
                if (specifier && key) specifier->setProperty(args[0], *key);
                return ns::Value();
              });
  cls->define("identifier", [me](const objc::id& self, std::string_view, const objc::Args&) {
    auto specifier = me(self);
    return specifier ? ns::Value(specifier->identifier()) : ns::Value();
  });
  cls->define("name", [me](const objc::id& self, std::string_view, const objc::Args&) {
    auto specifier = me(self);
    return specifier ? ns::Value(specifier->name()) : ns::Value();
  });
  // Key paths such as "specifier.key" and lookups by "label" read properties by name.
  for (const char* property : {"key", "label"}) {
    cls->define(property,
                [me, property](const objc::id& self, std::string_view, const objc::Args&) {
                  auto specifier = me(self);
                  return specifier ? specifier->propertyForKey(property) : ns::Value();
                });
  }
}

}  // namespace detail

}  // namespace prefs

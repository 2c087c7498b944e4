/*
 * Gives the runtime a colour class and builds switch cells whose switch takes its on-state tint
 * from the optional "switchCellOnTintColor" message after every refresh from the specifier.
 * boxColor and unboxColor convert between an optional colour and a runtime value: an empty
 * optional boxes to a null value, and any value that is not a ColorObject unboxes to none.
 */
#include "companion/KBControlTableCell.h"

#include "companion/KBMiscSettings.h"
#include "companion/KBSelectors.h"

namespace kbkit {

objc::Class* ColorObject::staticClass() {
  static objc::Class* cls = [] {
    registerClasses();
    return objc::objc_getClass("UIColor");
  }();
  return cls;
}

ColorObject::ColorObject(uikit::Color color)
    : objc::Object(staticClass()), color_(std::move(color)) {}

ns::Value boxColor(const std::optional<uikit::Color>& color) {
  return color ? objc::box(std::make_shared<ColorObject>(*color)) : ns::Value();
}

std::optional<uikit::Color> unboxColor(const ns::Value& value) {
  auto object = objc::as<ColorObject>(value);
  if (!object) return std::nullopt;
  return object->color();
}

objc::Class* KBControlTableCell::staticClass() {
  static objc::Class* cls = [] {
    registerClasses();
    return objc::objc_getClass("KBControlTableCell");
  }();
  return cls;
}

KBControlTableCell::KBControlTableCell(std::shared_ptr<prefs::PSSpecifier> specifier,
                                       objc::Class* cls)
    : prefs::PSSwitchTableCell("KBControlTableCell", std::move(specifier),
                               cls ? cls : staticClass()) {}

void KBControlTableCell::refreshFromSpecifier(
    const std::shared_ptr<prefs::PSSpecifier>& specifier) {
  prefs::PSSwitchTableCell::refreshFromSpecifier(specifier);
  // Without that method the tint is left as it is; when the method answers something that is not a
  // colour, the switch gets an empty tint.
  if (respondsToSelector(sel::switchCellOnTintColor)) {
    control()->setOnTintColor(unboxColor(objc::send(self(), sel::switchCellOnTintColor)));
  }
}

}  // namespace kbkit

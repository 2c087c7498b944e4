/*
 * Fills settings cells from their specifiers, and reads and writes specifier values. A refresh
 * enters through the runtime selector refreshCellContentsWithSpecifier:, whose definition calls
 * the C++ virtual refreshFromSpecifier, so both a runtime override and a C++ subclass override can
 * take part. currentValue reads a value by asking the specifier's weakly held target through its
 * getter, and setValue writes one through its setter. The switch cell wires its control so that a
 * flip is written back this way.
 */
#include "platform/preferences/PSTableCell.h"

#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"

namespace prefs {

objc::Class* PSTableCell::staticClass() {
  static objc::Class* cls = detail::classNamed("PSTableCell");
  return cls;
}

PSTableCell::PSTableCell(uikit::UITableViewCellStyle style, std::string reuseIdentifier,
                         std::shared_ptr<PSSpecifier> specifier, objc::Class* cls)
    : uikit::UITableViewCell(style, std::move(reuseIdentifier), cls ? cls : staticClass()),
      specifier_(std::move(specifier)) {}

uikit::UITableViewCellStyle PSTableCell::styleForCellType(PSCellType type) {
  switch (type) {
    case PSCellType::LinkList:
    case PSCellType::Title:
      return uikit::UITableViewCellStyle::Value1;
    default:
      return uikit::UITableViewCellStyle::Default;
  }
}

void PSTableCell::refreshCellContents() {
  // Sending the selector through the runtime, instead of calling refreshFromSpecifier directly,
  // lets a custom cell class that overrides the selector replace the refresh.
  objc::send(self(), sel::refreshCellContentsWithSpecifier, {objc::box(specifier_)});
}

void PSTableCell::describeRow(uikit::Row& row) {
  uikit::UITableViewCell::describeRow(row);
  if (!specifier_) return;
  row.id = specifier_->identifier();
  row.key = specifier_->key();
}

ns::Value currentValue(const std::shared_ptr<PSSpecifier>& specifier) {
  if (!specifier) return {};
  auto target = specifier->target();
  // The getter is used only when the weak target is still alive, a getter is named, and the target
  // answers it. Every other case falls back to the "default" property, which is empty when unset.
  if (target && !specifier->getter().empty() && target->respondsToSelector(specifier->getter())) {
    return objc::send(target, specifier->getter(), {objc::box(specifier)});
  }
  return specifier->propertyForKey("default");
}

void setValue(const std::shared_ptr<PSSpecifier>& specifier, const ns::Value& value) {
  if (!specifier) return;
  auto target = specifier->target();
  // Arguments go value first, then specifier, in the order of a setPreferenceValue:specifier:
  // setter. With no live target or no setter named, the value is dropped.
  if (target && !specifier->setter().empty()) {
    objc::send(target, specifier->setter(), {value, objc::box(specifier)});
  }
}

void PSTableCell::refreshFromSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
  if (!specifier) return;
  textLabel()->setText(specifier->name());
  if (auto icon = specifier->propertyForKey("iconImage").objectAs<graphics::UIImage>()) {
    imageView()->setImage(icon);
  }
  switch (specifier->cellType()) {
    case PSCellType::Link:
      setAccessoryType(uikit::UITableViewCellAccessoryType::DisclosureIndicator);
      break;
    case PSCellType::LinkList: {
      setAccessoryType(uikit::UITableViewCellAccessoryType::DisclosureIndicator);
      // The title that goes with the current value.
      ns::Value value = currentValue(specifier);
      ns::Value valuesValue = specifier->propertyForKey("validValues");
      const ns::Array* values = valuesValue.array();
      ns::Value titlesValue = specifier->propertyForKey("validTitles");
      const ns::Array* titles = titlesValue.array();
      std::string shown;
      // Values and titles pair by index up to the shorter array, and the last match wins. With
      // validValues [0, 1, 2], validTitles ["Off", "Low", "High"] and a current value of 1, the
      // detail reads "Low". An unmatched value or a non-string title leaves it empty.
      for (size_t i = 0; values && titles && i < values->size() && i < titles->size(); ++i) {
        if ((*values)[i] == value && (*titles)[i].string()) shown = *(*titles)[i].string();
      }
      detailTextLabel()->setText(shown);
      break;
    }
    case PSCellType::ListItem: {
      // The list's page is the target; its specifier holds the current value.
      auto list = objc::sendAs<PSSpecifier>(specifier->target(), "specifier");
      // The check mark shows only when the list's current value equals this item's "value"
      // property; a target that returns no specifier leaves the item unchecked.
      bool chosen = list && currentValue(list) == specifier->propertyForKey("value");
      setAccessoryType(chosen ? uikit::UITableViewCellAccessoryType::Checkmark
                              : uikit::UITableViewCellAccessoryType::None);
      break;
    }
    case PSCellType::Button:
      textLabel()->setTextColor(uikit::Color::systemBlueColor());
      break;
    default:
      break;
  }
}

objc::Class* PSSwitchTableCell::staticClass() {
  static objc::Class* cls = detail::classNamed("PSSwitchTableCell");
  return cls;
}

PSSwitchTableCell::PSSwitchTableCell(std::string reuseIdentifier,
                                     std::shared_ptr<PSSpecifier> specifier, objc::Class* cls)
    : PSTableCell(uikit::UITableViewCellStyle::Default, std::move(reuseIdentifier),
                  std::move(specifier), cls ? cls : staticClass()),
      control_(std::make_shared<uikit::UISwitch>()) {
  // The switch gets a fixed 51 by 31 frame, and the row shows no selection highlight when tapped.
  control_->setFrame(uikit::CGRect::make(0, 0, 51, 31));
  setSelectionStyle(uikit::UITableViewCellSelectionStyle::None);
}

void PSSwitchTableCell::refreshFromSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
  PSTableCell::refreshFromSpecifier(specifier);
  // Not in the constructor: a view joins its superview through a shared reference.
  if (accessoryView() != control_) setAccessoryView(control_);
  // refreshFromSpecifier can run many times for one cell, so the accessory and the action target
  // are set only when missing. Without these checks, each refresh would add one more value-changed
  // action.
  if (control_->actionsForEvents(uikit::UIControlEventValueChanged).empty()) {
    control_->addTarget(self(), sel::controlChanged, uikit::UIControlEventValueChanged);
  }
  control_->setOn(currentValue(specifier).boolValue());
}

void defineCellMethods() {
  using objc::defineMethod;
  using Cell = std::shared_ptr<PSTableCell>;
  objc::Class* cell = objc::objc_getClass("PSTableCell");
  defineMethod(cell, "specifier", [](const Cell& me) { return me->specifier(); });
  defineMethod(cell, sel::refreshCellContentsWithSpecifier,
               [](const Cell& me, const std::shared_ptr<PSSpecifier>& specifier) {
                 me->refreshFromSpecifier(specifier);
               });
  defineMethod(objc::objc_getClass("PSSwitchTableCell"), sel::controlChanged,
               [](const std::shared_ptr<PSSwitchTableCell>& me, const objc::id& /*sender*/) {
                 // The sender is ignored: the new state is read from the cell's own control and
                 // written through the specifier's setter.
                 setValue(me->specifier(), me->control()->isOn());
               });
}

}  // namespace prefs

// The maker's switch cell: a Preferences switch cell whose switch takes its on-state colour from
// the subclass's "switchCellOnTintColor" (a runtime method answering a colour object).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/preferences/PSTableCell.h"
#include "platform/uikit/UIColorPattern.h"

namespace kbkit {

class KBControlTableCell : public prefs::PSSwitchTableCell {
 public:
  static objc::Class* staticClass();
  explicit KBControlTableCell(std::shared_ptr<prefs::PSSpecifier> specifier,
                              objc::Class* cls = nullptr);

 protected:
  void refreshFromSpecifier(const std::shared_ptr<prefs::PSSpecifier>& specifier) override;
};

// A colour as it travels through the runtime.
class ColorObject : public objc::Object {
 public:
  static objc::Class* staticClass();
  explicit ColorObject(uikit::Color color);
  const uikit::Color& color() const { return color_; }

 private:
  uikit::Color color_;
};
ns::Value boxColor(const std::optional<uikit::Color>& color);
std::optional<uikit::Color> unboxColor(const ns::Value& value);

}  // namespace kbkit

/*
 * Builds the three cells of the settings pages and registers them once, by name, with the runtime
 * and the preferences kit. Each class's staticClass goes through cellClass, which runs the
 * registration before it looks the class up, so a cell can be created before anything else has
 * registered. The header cell fills its two labels when it is created and on each refresh, and
 * places them itself. The report row takes its name, creation date and icon from its specifier.
 * The switch cell adds only its on colour, through a method defined at registration.
 */
#include "Preferences/VexloSettingsCells.h"

#include <mutex>

#include "Preferences/VexloSettingsBundle.h"
#include "companion/KBMiscSettings.h"
#include "companion/KBSelectors.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"

namespace {

// Registers first, so the lookup by name finds the class whether or not anything else has run the
// registration; the call_once inside turns each repeat into nothing.
objc::Class* cellClass(const char* name) {
  registerVexloSettingsCells();
  return objc::objc_getClass(name);
}

}  // namespace

objc::Class* VexloPackageHeaderCell::staticClass() {
  // Looked up once per class; the function-local static keeps the first result for every later
  // call.
  static objc::Class* cls = cellClass("VexloPackageHeaderCell");
  return cls;
}

VexloPackageHeaderCell::VexloPackageHeaderCell(std::shared_ptr<prefs::PSSpecifier> specifier)
    : prefs::PSTableCell(uikit::UITableViewCellStyle::Subtitle, "", std::move(specifier),
                         staticClass()) {
  // A clear background and no selection highlight, so the header reads as part of the table's
  // background rather than as a row that can be tapped.
  setBackgroundColor(uikit::Color::rgb(0, 0, 0, 0));
  setSelectionStyle(uikit::UITableViewCellSelectionStyle::None);
}

std::shared_ptr<VexloPackageHeaderCell> VexloPackageHeaderCell::withSpecifier(
    std::shared_ptr<prefs::PSSpecifier> specifier) {
  // Fills the labels at once, so the cell shows its text before the table first refreshes it;
  // updateData never reads the specifier, so a null one works.
  auto cell = std::make_shared<VexloPackageHeaderCell>(std::move(specifier));
  cell->updateData();
  return cell;
}

void VexloPackageHeaderCell::updateData() {
  // Both texts go through the Settings app's translation table, and both labels allow any number
  // of lines; the centring matches the frames that layoutOwnParts sets.
  auto title = textLabel();
  title->setText(VexloSettingsBundle::translated("Vexlo"));
  title->setFont(graphics::UIFont::systemFontOfSize(26));
  title->setTextAlignment(uikit::NSTextAlignment::Center);
  title->setNumberOfLines(0);
  auto tagline = detailTextLabel();
  tagline->setText(VexloSettingsBundle::translated(
      "Generate conversation reports and share with your friends!!"));
  tagline->setFont(graphics::UIFont::fontWithName("HelveticaNeue-Light", 14));
  tagline->setTextAlignment(uikit::NSTextAlignment::Center);
  tagline->setNumberOfLines(0);
}

void VexloPackageHeaderCell::layoutOwnParts() {
  // The superclass lays out first; the frames set after it replace its placement of the content
  // view and both labels.
  prefs::PSTableCell::layoutOwnParts();
  const double width = frame().size.width;
  // 26-point title, 4 points of line spacing, 14-point tagline, centred as one block.
  const double titleHeight = 31, taglineHeight = 34, spacing = 4;
  // Worked example: at the 104-point row height, top = (104 − 31 − 4 − 34) / 2 = 17.5, so the
  // title spans 17.5–48.5 and the tagline 52.5–86.5; on a 320-point width both labels run from x
  // 15 to 305.
  const double top = (frame().size.height - titleHeight - spacing - taglineHeight) / 2;
  contentView()->setFrame(uikit::CGRect::make(0, 0, width, frame().size.height));
  textLabel()->setFrame(uikit::CGRect::make(15, top, width - 30, titleHeight));
  detailTextLabel()->setFrame(
      uikit::CGRect::make(15, top + titleHeight + spacing, width - 30, taglineHeight));
}

objc::Class* VXMultiLabelCell::staticClass() {
  static objc::Class* cls = cellClass("VXMultiLabelCell");
  return cls;
}

VXMultiLabelCell::VXMultiLabelCell(std::shared_ptr<prefs::PSSpecifier> specifier)
    : prefs::PSTableCell(uikit::UITableViewCellStyle::Subtitle, "VXMultiLabelCell",
                         std::move(specifier), staticClass()) {}

void VXMultiLabelCell::refreshFromSpecifier(const std::shared_ptr<prefs::PSSpecifier>& specifier) {
  prefs::PSTableCell::refreshFromSpecifier(specifier);
  // The superclass refresh runs even for a null specifier; none of this cell's own parts are
  // touched then.
  if (!specifier) return;
  setAccessoryType(uikit::UITableViewCellAccessoryType::None);
  textLabel()->setText(specifier->name());
  // The empty string is still set when there is no date, so a date from an earlier refresh does
  // not stay on screen.
  std::string detail;
  if (auto date = specifier->propertyForKey(NSFileCreationDate).date()) {
    // The formatter is shared through VexloUtils, so its styles are set again on every refresh
    // rather than relied on: medium date, short time, and relative wording where the formatter
    // offers it.
    ns::DateFormatter& formatter = VexloUtils::dateFormatter();
    formatter.setTimeStyle(ns::DateFormatter::Style::Short);
    formatter.setDateStyle(ns::DateFormatter::Style::Medium);
    formatter.setDoesRelativeDateFormatting(true);
    detail = formatter.stringFromDate(*date);
  }
  detailTextLabel()->setText(detail);
  // The icon is replaced only when the specifier carries one; otherwise the image view keeps what
  // it had.
  if (auto icon = specifier->propertyForKey("iconImage").objectAs<graphics::UIImage>()) {
    imageView()->setImage(icon, "iconImage");
  }
  setSelectionStyle(uikit::UITableViewCellSelectionStyle::Default);
}

objc::Class* VexloSwitchCell::staticClass() {
  static objc::Class* cls = cellClass("VexloSwitchCell");
  return cls;
}

VexloSwitchCell::VexloSwitchCell(std::shared_ptr<prefs::PSSpecifier> specifier)
    : kbkit::KBControlTableCell(std::move(specifier), staticClass()) {}

void registerVexloSettingsCells() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The kit's classes come first, because VexloSwitchCell is registered below as a subclass of
    // the kit's KBControlTableCell, named by its name.
    kbkit::registerClasses();
    objc::registerClass("VexloPackageHeaderCell", "PSTableCell");
    objc::registerClass("VXMultiLabelCell", "PSTableCell");
    objc::Class* toggle = objc::registerClass("VexloSwitchCell", "KBControlTableCell");
    // Every header row gets the fixed kHeight of 104 points whatever the table width;
    // layoutOwnParts centres its 69-point block of text (31 + 4 + 34) inside that height.
    objc::defineMethod(
        objc::objc_getClass("VexloPackageHeaderCell"), prefs::sel::preferredHeightForWidth,
        [](const objc::id&, double /*width*/) { return VexloPackageHeaderCell::kHeight; });
    // The switch's on colour is the bundle's navigation-bar colour, boxed. Without the "nav"
    // picture, navigationBarColor is empty, and that empty value is what gets boxed.
    objc::defineMethod(toggle, kbkit::sel::switchCellOnTintColor, [](const objc::id&) {
      return kbkit::boxColor(VexloSettingsBundle::navigationBarColor());
    });
    // These are the factories the preferences kit calls for a page definition's cellClass name;
    // only the header goes through withSpecifier, which fills its labels when it is created.
    prefs::registerCellClass("VexloPackageHeaderCell", [](const auto& specifier) {
      return VexloPackageHeaderCell::withSpecifier(specifier);
    });
    prefs::registerCellClass("VXMultiLabelCell", [](const auto& specifier) {
      return std::make_shared<VXMultiLabelCell>(specifier);
    });
    prefs::registerCellClass("VexloSwitchCell", [](const auto& specifier) {
      return std::make_shared<VexloSwitchCell>(specifier);
    });
  });
}

/*
 * Registers the settings kit's runtime classes and defines the base page's behaviour as runtime
 * methods, so a subclass overrides any of them by defining the same selector, and the base
 * versions reach the framework through sendSuper with baseClass. The page's life cycle drives the
 * bar: viewWillAppear recolours the navigation bar after storing its previous state on the page as
 * an associated object, and viewWillDisappear puts that state back and clears it. Entries are
 * loaded lazily, once, from the plist the subclass names. registerClasses, reached through
 * staticClass, sets all of this up.
 */
#include "companion/KBMiscSettings.h"

#include <ctime>
#include <mutex>

#include "companion/KBControlTableCell.h"
#include "companion/KBSelectors.h"
#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"

namespace kbkit {

namespace {

using prefs::PSListController;
using prefs::PSSpecifier;

// Non-string values, null included, become "", so callers treat "no answer" and an empty answer
// alike.
std::string stringOf(const ns::Value& value) { return value.string() ? *value.string() : ""; }

// What the page changed on the navigation bar while it is shown, to put back when it goes.
struct SavedBar {
  // Each optional holds exactly what the bar reported, none included, and is handed back unchanged
  // when the bar is restored.
  std::optional<uikit::Color> barTint, tint;
  std::optional<uikit::UIBarAppearance> appearance;
  uikit::UIStatusBarStyle statusBar = uikit::UIStatusBarStyle::Default;
};
// Only the address of this constant is used, as the associated-object key; its value is never
// read.
const char kSavedBarKey = 0;

// Wraps SavedBar so the saved state can be stored on the page as a runtime value.
class SavedBarObject : public objc::Object {
 public:
  explicit SavedBarObject(SavedBar saved)
      : objc::Object(objc::rootClass()), saved_(std::move(saved)) {}
  const SavedBar& saved() const { return saved_; }

 private:
  SavedBar saved_;
};

void recolourBar(const std::shared_ptr<KBMiscSettingsViewController>& page) {
  // Nothing is saved when the page wants no custom colour, so restoreBar later finds nothing and
  // leaves the bar alone.
  if (!objc::sendBool(page, sel::hasCustomNavigationBarColor)) return;
  auto navigation = page->navigationController();
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  auto& application = uikit::UIApplication::sharedApplication();
  page->setAssociated(&kSavedBarKey,
                      objc::box(std::make_shared<SavedBarObject>(
                          SavedBar{bar->barTintColor(), bar->tintColor(), bar->standardAppearance(),
                                   application.statusBarStyle()})));
  auto colour = unboxColor(objc::send(page, sel::customNavigationBarColor));
  bar->setBarTintColor(colour);
  // Starting from the bar's current appearance keeps everything except the background and title
  // colours.
  uikit::UIBarAppearance appearance = bar->standardAppearance().value_or(uikit::UIBarAppearance{});
  appearance.backgroundColor = colour;
  appearance.titleColor = uikit::Color::rgb(1, 1, 1);
  bar->setStandardAppearance(appearance);
  bar->setTintColor(uikit::Color::rgb(1, 1, 1));
  application.setStatusBarStyle(uikit::UIStatusBarStyle::LightContent);
}

void restoreBar(const std::shared_ptr<KBMiscSettingsViewController>& page) {
  // Without saved state or a navigation controller nothing is restored, and the saved state stays
  // associated.
  auto saved = objc::as<SavedBarObject>(page->associated(&kSavedBarKey));
  auto navigation = page->navigationController();
  if (!saved || !navigation) return;
  auto bar = navigation->navigationBar();
  bar->setBarTintColor(saved->saved().barTint);
  bar->setTintColor(saved->saved().tint);
  bar->setStandardAppearance(saved->saved().appearance);
  uikit::UIApplication::sharedApplication().setStatusBarStyle(saved->saved().statusBar);
  // Clearing the key makes a second disappearance without a new appearance a no-op.
  page->setAssociated(&kSavedBarKey, ns::Value());
}

// Looked up by name on each call, so this only finds the class once registerClasses has registered
// it.
objc::Class* baseClass() { return objc::objc_getClass("KBMiscSettingsViewController"); }

void defineBaseMethods() {
  using objc::defineMethod;
  using Self = std::shared_ptr<KBMiscSettingsViewController>;
  objc::Class* cls = baseClass();
  // The default answers null, which stringOf turns into "", so the page gets an empty entry list.
  defineMethod(cls, sel::specifiersFileName, [](const objc::id&) { return ns::Value(); });
  defineMethod(cls, prefs::sel::specifiers, [](const Self& me) {
    // The first call fills the cache; later calls return it even if the subclass would now name
    // another file.
    if (!me->cachedSpecifiers()) {
      const std::string name = stringOf(objc::send(me, sel::specifiersFileName));
      me->setSpecifiers(name.empty() ? prefs::Specifiers{}
                                     : me->loadSpecifiersFromPlistName(name, me));
    }
    return *me->cachedSpecifiers();
  });
  // A "negate" switch stores the opposite of what it shows.
  defineMethod(
      cls, prefs::sel::readPreferenceValue,
      [](const objc::id& self, const std::shared_ptr<PSSpecifier>& specifier) {
        ns::Value value = objc::sendSuper(self, baseClass(), prefs::sel::readPreferenceValue,
                                          {objc::box(specifier)});
        // A null value stays null instead of turning into true; a stored true is shown as false
        // and vice versa.
        if (specifier && specifier->propertyForKey("negate").boolValue() && !value.isNull()) {
          return ns::Value(!value.boolValue());
        }
        return value;
      });
  // What a page may override; the kit's own answers nothing.
  for (const char* hook :
       {sel::hasCustomNavigationBarColor, sel::customNavigationBarColor, sel::customBackButton,
        "twitterMessage", sel::twitterImage, sel::copyRightSpecifier}) {
    // Each default answers null: no custom colour, no back button, an empty share message, no
    // version entry.
    defineMethod(cls, hook, [](const objc::id&) { return ns::Value(); });
  }
  defineMethod(cls, sel::copryRightSpecifierText,
               [](const objc::id&, int64_t /*year*/) { return ns::Value(); });
  defineMethod(cls, uikit::sel::viewDidLoad, [](const Self& me) {
    objc::sendSuper(me, baseClass(), uikit::sel::viewDidLoad);
    // sendAs yields null unless the answer is a bar button item, so the default keeps the standard
    // back button.
    if (auto back = objc::sendAs<uikit::UIBarButtonItem>(me, sel::customBackButton)) {
      me->navigationItem()->setLeftBarButtonItem(back);
    }
    // The share button appears only for a non-empty message; the image may be null.
    if (!stringOf(objc::send(me, sel::twitterMessage)).empty()) {
      auto image = objc::send(me, sel::twitterImage).objectAs<graphics::UIImage>();
      me->navigationItem()->setRightBarButtonItem(uikit::UIBarButtonItem::withImage(
          image, "twitter", uikit::UIBarButtonItemStyle::Plain, me, sel::kbTwitterAction));
    }
  });
  defineMethod(cls, uikit::sel::viewWillAppear, [](const Self& me, bool animated) {
    objc::sendSuper(me, baseClass(), uikit::sel::viewWillAppear, {animated});
    recolourBar(me);
  });
  defineMethod(cls, uikit::sel::viewWillDisappear, [](const Self& me, bool animated) {
    objc::sendSuper(me, baseClass(), uikit::sel::viewWillDisappear, {animated});
    restoreBar(me);
  });
  // The version entry's footer, asked of the subclass whenever the table shows it, so that it
  // survives the page rebuilding its entries.
  defineMethod(cls, uikit::sel::tableViewTitleForFooterInSection,
               [](const objc::id& self, const objc::id& table, int64_t section) {
                 if (auto version = objc::sendAs<PSSpecifier>(self, sel::copyRightSpecifier)) {
                   // Only a string answer replaces footerText; otherwise the entry's existing
                   // footer is kept.
                   ns::Value text = objc::send(self, sel::copryRightSpecifierText, {currentYear()});
                   if (text.string()) version->setProperty(text, "footerText");
                 }
                 return objc::sendSuper(self, baseClass(),
                                        uikit::sel::tableViewTitleForFooterInSection,
                                        {objc::box(table), section});
               });
}

// What the kit adds to every list controller of the framework.
void addListControllerMethods() {
  using objc::addMethod;
  using Page = std::shared_ptr<PSListController>;
  // Methods go onto PSListController itself, so every list controller gets them, not only the
  // kit's pages.
  objc::Class* list = objc::objc_getClass("PSListController");
  addMethod(
      list, sel::kb__specifierByIdentifier,
      [](const objc::id&, const prefs::Specifiers& specifiers, const std::string& identifier) {
        return specifierByIdentifier(specifiers, identifier);
      });
  addMethod(list, "__kbRealNavigationController",
            [](const Page& me) { return me->navigationController(); });
  addMethod(list, sel::backButtonAction, [](const Page& me, const objc::id& /*sender*/) {
    // Without a navigation controller the button does nothing.
    if (auto navigation = me->navigationController()) navigation->popViewControllerAnimated(true);
  });
  // The share action: the page's message offered in a sheet.
  addMethod(list, sel::kbTwitterAction, [](const Page& me, const objc::id& /*sender*/) {
    const std::string message = stringOf(objc::send(me, sel::twitterMessage));
    auto sheet = uikit::UIAlertController::make("Share", message,
                                                uikit::UIAlertControllerStyle::ActionSheet);
    sheet->addAction(uikit::UIAlertAction::make("Twitter", uikit::UIAlertActionStyle::Default));
    sheet->addAction(uikit::UIAlertAction::make("Cancel", uikit::UIAlertActionStyle::Cancel));
    me->presentViewController(sheet, true);
  });
}

}  // namespace

objc::Class* KBMiscSettingsViewController::staticClass() {
  static objc::Class* cls = [] {
    registerClasses();
    return objc::objc_getClass("KBMiscSettingsViewController");
  }();
  return cls;
}

// A null class selects the kit's own class; subclasses pass theirs.
KBMiscSettingsViewController::KBMiscSettingsViewController(objc::Class* cls)
    : prefs::PSListController(cls ? cls : staticClass()) {}

void registerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Order matters: parent classes must exist before their subclasses are registered, and the
    // method definitions look the classes up by name.
    prefs::registerClasses();
    objc::registerClass("KBMiscSettingsViewController", "PSListController");
    objc::registerClass("KBControlTableCell", "PSSwitchTableCell");
    objc::registerClass("UIColor", "NSObject");
    defineBaseMethods();
    addListControllerMethods();
  });
}

std::shared_ptr<prefs::PSSpecifier> specifierByIdentifier(const prefs::Specifiers& specifiers,
                                                          const std::string& identifier) {
  for (const auto& specifier : specifiers) {
    // Null entries are skipped and the first match wins when identifiers repeat.
    if (specifier && specifier->identifier() == identifier) return specifier;
  }
  return nullptr;
}

int64_t currentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r uses the device's time zone, so near midnight at year end the year can differ from
  // UTC.
  localtime_r(&now, &local);
  // tm_year counts years since 1900, hence the addition.
  return local.tm_year + 1900;
}

}  // namespace kbkit

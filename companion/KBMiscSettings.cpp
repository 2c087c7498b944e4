#include "companion/KBMiscSettings.h"

#include <ctime>
#include <mutex>

#include "companion/KBControlTableCell.h"
#include "platform/preferences/Preferences.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"

namespace kbkit {

namespace {

using prefs::PSListController;
using prefs::PSSpecifier;

const ns::Value& arg(const objc::Args& args, size_t index) {
  static const ns::Value none;
  return index < args.size() ? args[index] : none;
}

std::string stringOf(const ns::Value& value) { return value.string() ? *value.string() : ""; }

// What the page changed on the navigation bar while it is shown, to put back when it goes.
struct SavedBar {
  std::optional<uikit::Color> barTint, tint;
  std::optional<uikit::UIBarAppearance> appearance;
  uikit::UIStatusBarStyle statusBar = uikit::UIStatusBarStyle::Default;
};
const char kSavedBarKey = 0;

class SavedBarObject : public objc::Object {
 public:
  explicit SavedBarObject(SavedBar saved)
      : objc::Object(objc::rootClass()), saved_(std::move(saved)) {}
  const SavedBar& saved() const { return saved_; }

 private:
  SavedBar saved_;
};

void recolourBar(const std::shared_ptr<KBMiscSettingsViewController>& page) {
  if (!objc::sendBool(page, "hasCustomNavigationBarColor")) return;
  auto navigation = page->navigationController();
  if (!navigation) return;
  auto bar = navigation->navigationBar();
  auto& application = uikit::UIApplication::sharedApplication();
  page->setAssociated(&kSavedBarKey,
                      objc::box(std::make_shared<SavedBarObject>(
                          SavedBar{bar->barTintColor(), bar->tintColor(), bar->standardAppearance(),
                                   application.statusBarStyle()})));
  auto colour = unboxColor(objc::send(page, "customNavigationBarColor"));
  bar->setBarTintColor(colour);
  uikit::UIBarAppearance appearance = bar->standardAppearance().value_or(uikit::UIBarAppearance{});
  appearance.backgroundColor = colour;
  appearance.titleColor = uikit::Color::rgb(1, 1, 1);
  bar->setStandardAppearance(appearance);
  bar->setTintColor(uikit::Color::rgb(1, 1, 1));
  application.setStatusBarStyle(uikit::UIStatusBarStyle::LightContent);
}

void restoreBar(const std::shared_ptr<KBMiscSettingsViewController>& page) {
  auto saved = objc::as<SavedBarObject>(page->associated(&kSavedBarKey));
  auto navigation = page->navigationController();
  if (!saved || !navigation) return;
  auto bar = navigation->navigationBar();
  bar->setBarTintColor(saved->saved().barTint);
  bar->setTintColor(saved->saved().tint);
  bar->setStandardAppearance(saved->saved().appearance);
  uikit::UIApplication::sharedApplication().setStatusBarStyle(saved->saved().statusBar);
  page->setAssociated(&kSavedBarKey, ns::Value());
}

void defineBaseMethods() {
  objc::Class* cls = objc::objc_getClass("KBMiscSettingsViewController");
  auto page = [](const objc::id& self) {
    return std::dynamic_pointer_cast<KBMiscSettingsViewController>(self);
  };
  cls->define("specifiersFileName",
              [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(); });
  cls->define("specifiers", [page](const objc::id& self, std::string_view, const objc::Args&) {
    auto me = page(self);
    if (!me) return ns::Value();
    if (!me->cachedSpecifiers()) {
      const std::string name = stringOf(objc::send(self, "specifiersFileName"));
      me->setSpecifiers(name.empty() ? prefs::Specifiers{}
                                     : me->loadSpecifiersFromPlistName(name, self));
    }
    ns::Array array;
    for (const auto& specifier : *me->cachedSpecifiers()) array.push_back(objc::box(specifier));
    return ns::Value(array);
  });
  // A "negate" switch stores the opposite of what it shows.
  cls->define(
      "readPreferenceValue:", [](const objc::id& self, std::string_view, const objc::Args& args) {
        ns::Value value = objc::sendSuper(self, objc::objc_getClass("KBMiscSettingsViewController"),
                                          "readPreferenceValue:", args);
        auto specifier = objc::as<PSSpecifier>(arg(args, 0));
        if (specifier && specifier->propertyForKey("negate").boolValue() && !value.isNull()) {
          return ns::Value(!value.boolValue());
        }
        return value;
      });
  for (const char* hook :
       {"hasCustomNavigationBarColor", "customNavigationBarColor", "customBackButton",
        "twitterMessage", "twitterImage", "copyRightSpecifier", "copryRightSpecifierText:"}) {
    cls->define(hook,
                [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(); });
  }
  cls->define("viewDidLoad", [page](const objc::id& self, std::string_view,
                                    const objc::Args& args) {
    objc::sendSuper(self, objc::objc_getClass("KBMiscSettingsViewController"), "viewDidLoad", args);
    auto me = page(self);
    if (!me) return ns::Value();
    if (auto back = objc::sendAs<uikit::UIBarButtonItem>(self, "customBackButton")) {
      me->navigationItem()->setLeftBarButtonItem(back);
    }
    if (!stringOf(objc::send(self, "twitterMessage")).empty()) {
      auto image = objc::send(self, "twitterImage").objectAs<graphics::UIImage>();
      me->navigationItem()->setRightBarButtonItem(uikit::UIBarButtonItem::withImage(
          image, "twitter", uikit::UIBarButtonItemStyle::Plain, self, "kbTwitterAction:"));
    }
    return ns::Value();
  });
  cls->define("viewWillAppear:",
              [page](const objc::id& self, std::string_view, const objc::Args& args) {
                objc::sendSuper(self, objc::objc_getClass("KBMiscSettingsViewController"),
                                "viewWillAppear:", args);
                if (auto me = page(self)) recolourBar(me);
                return ns::Value();
              });
  cls->define("viewWillDisappear:",
              [page](const objc::id& self, std::string_view, const objc::Args& args) {
                objc::sendSuper(self, objc::objc_getClass("KBMiscSettingsViewController"),
                                "viewWillDisappear:", args);
                if (auto me = page(self)) restoreBar(me);
                return ns::Value();
              });
  // The version entry's footer, asked of the subclass whenever the table shows it, so that it
  // survives the page rebuilding its entries.
  cls->define("tableView:titleForFooterInSection:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                if (auto version = objc::sendAs<PSSpecifier>(self, "copyRightSpecifier")) {
                  ns::Value text = objc::send(self, "copryRightSpecifierText:", {currentYear()});
                  if (text.string()) version->setProperty(text, "footerText");
                }
                return objc::sendSuper(self, objc::objc_getClass("KBMiscSettingsViewController"),
                                       "tableView:titleForFooterInSection:", args);
              });
}

// What the kit adds to every list controller of the framework.
void addListControllerMethods() {
  objc::Class* list = objc::objc_getClass("PSListController");
  objc::class_addMethod(
      list, "kb__specifierByIdentifier:identifier:",
      [](const objc::id&, std::string_view, const objc::Args& args) {
        prefs::Specifiers specifiers;
        if (const ns::Array* array = arg(args, 0).array()) {
          for (const auto& item : *array) {
            if (auto specifier = objc::as<PSSpecifier>(item)) specifiers.push_back(specifier);
          }
        }
        return objc::box(specifierByIdentifier(specifiers, stringOf(arg(args, 1))));
      },
      "@@:@@");
  objc::class_addMethod(
      list, "__kbRealNavigationController",
      [](const objc::id& self, std::string_view, const objc::Args&) {
        auto me = std::dynamic_pointer_cast<PSListController>(self);
        return me ? objc::box(me->navigationController()) : ns::Value();
      },
      "@@:");
  objc::class_addMethod(
      list, "backButtonAction:",
      [](const objc::id& self, std::string_view, const objc::Args&) {
        auto me = std::dynamic_pointer_cast<PSListController>(self);
        if (auto navigation = me ? me->navigationController() : nullptr) {
          navigation->popViewControllerAnimated(true);
        }
        return ns::Value();
      },
      "v@:@");
  // The share action: the page's message offered in a sheet.
  objc::class_addMethod(
      list, "kbTwitterAction:",
      [](const objc::id& self, std::string_view, const objc::Args&) {
        auto me = std::dynamic_pointer_cast<PSListController>(self);
        if (!me) return ns::Value();
        const std::string message = stringOf(objc::send(self, "twitterMessage"));
        auto sheet = uikit::UIAlertController::make("Share", message,
                                                    uikit::UIAlertControllerStyle::ActionSheet);
        sheet->addAction(uikit::UIAlertAction::make("Twitter", uikit::UIAlertActionStyle::Default));
        sheet->addAction(uikit::UIAlertAction::make("Cancel", uikit::UIAlertActionStyle::Cancel));
        me->presentViewController(sheet, true);
        return ns::Value();
      },
      "v@:@");
}

}  // namespace

objc::Class* KBMiscSettingsViewController::staticClass() {
  static objc::Class* cls = [] {
    registerClasses();
    return objc::objc_getClass("KBMiscSettingsViewController");
  }();
  return cls;
}

KBMiscSettingsViewController::KBMiscSettingsViewController(objc::Class* cls)
    : prefs::PSListController(cls ? cls : staticClass()) {}

void registerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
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
    if (specifier && specifier->identifier() == identifier) return specifier;
  }
  return nullptr;
}

int64_t currentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace kbkit

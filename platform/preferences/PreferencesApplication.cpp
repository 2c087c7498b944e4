/*
 * Builds and drives the Settings app's root list of panes. launch fills the shared State with a
 * section of fixed system panes and, when any exist, a section read from PreferenceLoader property
 * lists. It then shows a table controller of a runtime class whose data-source and selection
 * methods read that State. Selecting a row loads the pane's settings bundle if it names one, makes
 * its controller by class name and pushes it; openPane reaches the same path by tapping the row in
 * code.
 */
#include "platform/preferences/PreferencesApplication.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/Preferences.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UIKitFactory.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewController.h"

namespace prefs {

namespace {

struct Pane {
  std::string title;
  // The class of the pane's controller (a PreferenceLoader entry's "detail"); empty for the
  // system's panes, which open as an empty page of that title.
  std::string controllerClass;
  // The settings bundle that defines it, loaded when the pane opens; empty for none.
  std::string bundle = {};
};

struct State {
  std::vector<std::vector<Pane>> sections;
  // Null until launch sets it; the selection method and openPane push and pop through it.
  std::shared_ptr<uikit::UINavigationController> navigation;
  std::shared_ptr<uikit::UITableViewController> list;
};
State& state() {
  static State* s = new State();  // main thread only; never destroyed
  return *s;
}

std::vector<Pane> systemPanes() {
  // An empty controller class makes each of these open as an empty grouped table titled with the
  // pane's name.
  return {{"General", ""},  {"Notifications", ""}, {"Sounds", ""},  {"Privacy", ""},
          {"Messages", ""}, {"Phone", ""},         {"FaceTime", ""}};
}

std::vector<Pane> loaderPanes() {
  std::vector<Pane> panes;
  const auto& files = ns::FileManager::defaultManager();
  auto names = files.contentsOfDirectory(kPreferenceLoaderFolder);
  // A missing folder yields no panes, so launch adds no second section.
  if (!names) return panes;
  std::sort(names->begin(), names->end());
  for (const auto& name : *names) {
    // The name must end in ".plist" with at least one character before it, so a file named just
    // ".plist" is skipped.
    if (name.size() < 7 || name.substr(name.size() - 6) != ".plist") continue;
    auto plist =
        ns::PropertyList::readDictionary(std::string(kPreferenceLoaderFolder) + "/" + name);
    if (!plist) continue;
    const auto* entry = (*plist)["entry"].dictionary();
    if (!entry) continue;
    const auto* label = (*entry)["label"].string();
    if (!label || label->empty()) continue;
    const auto* detail = (*entry)["detail"].string();
    const auto* bundle = (*entry)["bundle"].string();
    // The controller class is the detail, else the bundle name, else empty. An entry with label
    // "Foo" and bundle "FooPrefs" but no detail loads bundle "FooPrefs" and then makes controller
    // class "FooPrefs". An entry with neither opens an empty page.
    panes.push_back({*label, detail ? *detail : bundle ? *bundle : "", bundle ? *bundle : ""});
  }
  return panes;
}

const Pane* paneAt(uikit::IndexPath path) {
  const auto& sections = state().sections;
  // An out-of-range section or row gives null, which the table methods treat as no row.
  if (path.section < 0 || path.section >= static_cast<int64_t>(sections.size())) return nullptr;
  const auto& rows = sections[static_cast<size_t>(path.section)];
  if (path.row < 0 || path.row >= static_cast<int64_t>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(path.row)];
}

objc::Class* listClass() {
  // The runtime class is registered and its methods defined once, on first use, after the
  // interface classes it derives from exist.
  static objc::Class* cls = [] {
    uikit::registerClasses();
    objc::Class* c = objc::registerClass("PrefsListController", "UITableViewController");
    using Table = std::shared_ptr<uikit::UITableView>;
    objc::defineMethod(c, uikit::sel::numberOfSectionsInTableView,
                       [](const objc::id&, const Table&) {
                         return static_cast<int64_t>(state().sections.size());
                       });
    objc::defineMethod(c, uikit::sel::tableViewNumberOfRowsInSection,
                       [](const objc::id&, const Table&, int64_t section) -> int64_t {
                         const auto& sections = state().sections;
                         if (section < 0 || section >= static_cast<int64_t>(sections.size())) {
                           return 0;
                         }
                         return static_cast<int64_t>(sections[static_cast<size_t>(section)].size());
                       });
    objc::defineMethod(
        c, uikit::sel::tableViewCellForRowAtIndexPath,
        [](const objc::id&, const Table& table,
           uikit::IndexPath path) -> std::shared_ptr<uikit::UITableViewCell> {
          const Pane* pane = paneAt(path);
          if (!table || !pane) return nullptr;
          // Cells are reused by the "PaneCell" identifier and built only when none is free.
          auto cell = table->dequeueReusableCellWithIdentifier("PaneCell");
          if (!cell) {
            cell = std::make_shared<uikit::UITableViewCell>(uikit::UITableViewCellStyle::Default,
                                                            "PaneCell");
          }
          cell->textLabel()->setText(pane->title);
          cell->setAccessoryType(uikit::UITableViewCellAccessoryType::DisclosureIndicator);
          return cell;
        });
    objc::defineMethod(
        c, uikit::sel::tableViewDidSelectRowAtIndexPath,
        [](const objc::id&, const Table& table, uikit::IndexPath path) {
          const Pane* pane = paneAt(path);
          if (!table || !pane) return;
          table->deselectRowAtIndexPath(path, true);
          std::shared_ptr<uikit::UIViewController> page;
          if (!pane->controllerClass.empty()) {
            std::string error;
            // A bundle that fails to load is only logged. The controller lookup still runs,
            // falling back to instantiating the class by name through the interface layer.
            if (!pane->bundle.empty() && !loadPreferenceBundle(pane->bundle, &error)) {
              ns::log::plain("Preferences: %@", error);
            }
            page = makeController(pane->controllerClass);
            if (!page) {
              page = std::dynamic_pointer_cast<uikit::UIViewController>(
                  uikit::instantiate(pane->controllerClass));
            }
            // When neither path yields a view controller, nothing is pushed, and openPane sees
            // this as an unchanged stack.
            if (!page) return;  // the package's bundle is not available
          } else {
            page = std::make_shared<uikit::UITableViewController>(uikit::UITableViewStyle::Grouped);
          }
          // A page that sets its own title keeps it; otherwise the pane's title is used.
          if (page->title().empty()) page->setTitle(pane->title);
          state().navigation->pushViewController(page, true);
        });
    return c;
  }();
  return cls;
}

}  // namespace

void PreferencesApplication::launch() {
  state().sections = {systemPanes()};
  // Section 0 is always the system panes, and section 1 holds the loader panes only when there are
  // any.
  if (auto panes = loaderPanes(); !panes.empty()) state().sections.push_back(std::move(panes));
  state().list =
      std::make_shared<uikit::UITableViewController>(uikit::UITableViewStyle::Grouped, listClass());
  state().list->setTitle("Settings");
  state().navigation = uikit::UINavigationController::withRoot(state().list);
  uikit::UIApplication::sharedApplication().launchWithRootViewController(state().navigation);
}

bool PreferencesApplication::openPane(const std::string& title) {
  const auto& sections = state().sections;
  // Titles are matched section by section, then row by row, so among duplicates the first one
  // opens. Before launch there are no sections, so it returns false without touching navigation.
  for (size_t s = 0; s < sections.size(); ++s) {
    for (size_t r = 0; r < sections[s].size(); ++r) {
      if (sections[s][r].title != title) continue;
      // Popping to the root first makes the tap act on the list itself, and the stack size then
      // tells success. One controller before and two after returns true, while a pane whose
      // controller cannot be made leaves one and returns false.
      state().navigation->popToRootViewControllerAnimated(false);
      auto before = state().navigation->viewControllers().size();
      state().list->tableView()->tapRow({static_cast<int64_t>(s), static_cast<int64_t>(r)});
      return state().navigation->viewControllers().size() > before;
    }
  }
  return false;
}

std::shared_ptr<uikit::UINavigationController> PreferencesApplication::navigationController() {
  return state().navigation;
}

}  // namespace prefs

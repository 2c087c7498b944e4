// A settings page built from a page definition in a device folder's bundle.
#include "platform/preferences/PSListController.h"

#include <gtest/gtest.h>

#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/preferences/PSEditableListController.h"
#include "platform/preferences/Preferences.h"
#include "platform/uikit/UINavigationController.h"

namespace {

using prefs::PSCellType;
using prefs::PSSpecifier;

// Each test writes Page.plist into a bundle folder on a temporary device and builds a page from
// it. The four items are a switch before any group, a group with a footer, a link whose detail
// class is "Sub", and a link list with values 1 and 2 titled One and Two, defaulting to 2.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the runtime classes and their methods before any page is made.
    prefs::registerClasses();
    ns::Array items{
        ns::Dictionary{
            {"cell", "PSSwitchCell"}, {"label", "Main"}, {"id", "main"}, {"default", true}},
        ns::Dictionary{{"cell", "PSGroupCell"}, {"label", "Group"}, {"footerText", "About it"}},
        ns::Dictionary{
            {"cell", "PSLinkCell"}, {"label", "Open"}, {"id", "open"}, {"detail", "Sub"}},
        ns::Dictionary{{"cell", "PSLinkListCell"},
                       {"label", "Pick"},
                       {"id", "pick"},
                       {"validValues", ns::Array{1, 2}},
                       {"validTitles", ns::Array{"One", "Two"}},
                       {"default", 2}},
    };
    ns::FileManager::defaultManager().createDirectory(kBundle);
    ns::PropertyList::write(kBundle + "/Page.plist",
                            ns::Dictionary{{"title", "Page"}, {"items", items}},
                            ns::PropertyList::Format::XML);
    page = std::make_shared<prefs::PSListController>();
    page->setBundlePath(kBundle);
    // The page is the specifiers' target, so their base getter reads defaults: Main's default is
    // true and Pick's is 2.
    page->setSpecifiers(page->loadSpecifiersFromPlistName("Page", page));
  }
  // Flattens the table the way a person sees it: "[header|footer]" for each section, then each
  // row's label, followed by "=detail" when the cell has a detail label.
  std::vector<std::string> table() {
    std::vector<std::string> out;
    auto view = page->tableView();
    for (int64_t s = 0; s < view->numberOfSections(); ++s) {
      out.push_back("[" + view->titleForHeaderInSection(s) + "|" +
                    view->titleForFooterInSection(s) + "]");
      for (int64_t r = 0; r < view->numberOfRowsInSection(s); ++r) {
        auto cell = view->cellForRowAtIndexPath({s, r});
        std::string detail =
            cell->existingDetailTextLabel() ? cell->existingDetailTextLabel()->text() : "";
        out.push_back(cell->textLabel()->text() + (detail.empty() ? "" : "=" + detail));
      }
    }
    return out;
  }
  const std::string kBundle = "/System/Library/PreferenceBundles/Test.bundle";
  device::TemporaryDevice device{{device::kPreferences, "14.4", std::nullopt, 2.0}};
  std::shared_ptr<prefs::PSListController> page;
};

TEST_F(ListTest, GroupsMakeSectionsAndChangesShowAtOnce) {
  EXPECT_EQ(page->title(), "Page");
  // Main comes before any group, so it gets a section with no header or footer; Pick's detail
  // "Two" is the title paired with its default value 2.
  EXPECT_EQ(table(),
            (std::vector<std::string>{"[|]", "Main", "[Group|About it]", "Open", "Pick=Two"}));
  auto extra =
      PSSpecifier::preferenceSpecifierNamed("Extra", page, "", "", "", PSCellType::StaticText);
  // Index 3 in [Main, Group, Open, Pick] places Extra between Open and Pick.
  page->insertSpecifier(extra, 3, true);
  EXPECT_EQ(page->indexOfSpecifier(extra), 3);
  EXPECT_EQ(table(), (std::vector<std::string>{"[|]", "Main", "[Group|About it]", "Open", "Extra",
                                               "Pick=Two"}));
  // Flat index 1 is the group specifier.
  page->removeSpecifierAtIndex(1, true);  // the group: its rows join the section before
  EXPECT_EQ(table(), (std::vector<std::string>{"[|]", "Main", "Open", "Extra", "Pick=Two"}));
  // With the group gone, Extra moves from index 3 to 2.
  EXPECT_EQ(page->indexOfSpecifier(extra), 2);
  page->removeSpecifier(extra, false);
  EXPECT_EQ(page->indexOfSpecifier(extra), -1);
  // Without a page of its own the cache goes and the list is empty.
  page->reloadSpecifiers();
  // A plain page's runtime "specifiers" only returns the cache, which reloadSpecifiers just
  // cleared.
  EXPECT_TRUE(page->specifiers().empty());
}

TEST_F(ListTest, LinksOpenTheirPagesWhichKnowTheirParent) {
  std::shared_ptr<prefs::PSListController> opened;
  // Registers the factory selectSpecifier uses for the link's detail class "Sub"; the closure
  // keeps the page it makes.
  prefs::registerControllerClass(
      "Sub", [&] { return opened = std::make_shared<prefs::PSListController>(); });
  // selectSpecifier pushes only through a navigation controller.
  auto navigation = uikit::UINavigationController::withRoot(page);
  page->selectSpecifier(page->specifierForID("open"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(navigation->topViewController(), opened);
  EXPECT_EQ(opened->parentController(), page);
  // The opened page had no title, so it takes the specifier's name.
  EXPECT_EQ(opened->title(), "Open");

  // A list shows its titles with the current one checked; unknown detail classes open nothing.
  page->selectSpecifier(page->specifierForID("pick"));
  auto list = std::dynamic_pointer_cast<prefs::PSListController>(navigation->topViewController());
  ASSERT_NE(list, opened);
  auto view = list->tableView();
  // The choices page holds its empty-named group plus one item per title, so section 0 has two
  // rows; row 1 ("Two") is checked because the value is 2.
  ASSERT_EQ(view->numberOfRowsInSection(0), 2);
  EXPECT_EQ(view->cellForRowAtIndexPath({0, 1})->accessoryType(),
            uikit::UITableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(view->cellForRowAtIndexPath({0, 0})->accessoryType(),
            uikit::UITableViewCellAccessoryType::None);
  // Choosing "One" moves the check mark (the page's getter answers what its setter stored).
  objc::Class* stored = objc::registerClass("StoringList", "PSListController");
  auto value = std::make_shared<ns::Value>(2);
  stored->define("setPreferenceValue:specifier:",
                 [value](const objc::id&, std::string_view, const objc::Args& args) {
                   *value = args[0];
                   return ns::Value();
                 });
  stored->define("readPreferenceValue:",
                 [value](const objc::id&, std::string_view, const objc::Args&) { return *value; });
  auto storing = std::make_shared<prefs::PSListController>(stored);
  storing->setBundlePath(kBundle);
  storing->setSpecifiers(storing->loadSpecifiersFromPlistName("Page", storing));
  navigation->pushViewController(storing, false);
  storing->selectSpecifier(storing->specifierForID("pick"));
  auto items = std::dynamic_pointer_cast<prefs::PSListController>(navigation->topViewController());
  ASSERT_TRUE(items);
  // Shown before the choice, as a person sees the list.
  EXPECT_EQ(items->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(),
            uikit::UITableViewCellAccessoryType::Checkmark);
  // The tap sends listItemSelected: the value 1 goes through the subclass setter, and the page
  // rebuilds its rows so the check mark moves.
  items->tableView()->tapRow({0, 0});
  EXPECT_EQ(value->integerValue(), 1);
  EXPECT_EQ(items->tableView()->cellForRowAtIndexPath({0, 0})->accessoryType(),
            uikit::UITableViewCellAccessoryType::Checkmark);
  EXPECT_EQ(items->tableView()->cellForRowAtIndexPath({0, 1})->accessoryType(),
            uikit::UITableViewCellAccessoryType::None);
}

TEST_F(ListTest, EditableListRemovesOnlyWhatThePageAgreesToDelete) {
  // A subclass whose deletion answer follows agree, read at each call.
  objc::Class* cls = objc::registerClass("RefusingList", "PSEditableListController");
  bool agree = false;
  cls->define(
      "performDeletionActionForSpecifier:",
      [&](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(agree); });
  auto editable = std::make_shared<prefs::PSEditableListController>(cls);
  editable->setBundlePath(kBundle);
  editable->setSpecifiers(editable->loadSpecifiersFromPlistName("Page", editable));
  // viewWillAppear runs updateEditButton, which adds the Edit button.
  editable->viewWillAppear(false);
  ASSERT_FALSE(editable->navigationItem()->rightBarButtonItems().empty());
  EXPECT_EQ(editable->navigationItem()->rightBarButtonItems().front()->label(), "Edit");
  auto open = editable->specifierForID("open");
  // The page refuses, so Open stays at flat index 2.
  EXPECT_FALSE(editable->deleteSpecifier(open));
  EXPECT_EQ(editable->indexOfSpecifier(open), 2);
  agree = true;
  // Section 1 is the group, and its row 0 is Open.
  EXPECT_TRUE(editable->tableView()->swipeToDelete({1, 0}));
  EXPECT_EQ(editable->indexOfSpecifier(open), -1);
  editable->setEditingButtonHidden(true, false);
  // Hiding removes the only right item, the edit button.
  EXPECT_TRUE(editable->navigationItem()->rightBarButtonItems().empty());
}

}  // namespace

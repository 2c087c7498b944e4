// The settings pane on a device folder with the built bundle installed, driven as a person does:
// switches flipped, rows tapped, rows deleted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "Preferences/VXMessagesSettingsController.h"
#include "Preferences/VexloReportsSettingsController.h"
#include "Preferences/VexloSettingsBundle.h"
#include "Preferences/VexloSettingsCells.h"
#include "Preferences/VexloSettingsController.h"
#include "Preferences/VexloSettingsVersion.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloSettingsWriter.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIImage.h"
#include "platform/notify/Notify.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"

namespace {

namespace fs = std::filesystem;
using prefs::PSSpecifier;

// The settings file on the temporary device. The tests read it back to check what the pages wrote,
// and overwrite it to set up cases.
const std::string kSettingsFile = "/var/mobile/Library/Preferences/com.kelbrin.vexlo.plist";

class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installs the bundle where the Settings app looks for it: the built page definitions (.plist)
    // and the pictures (.png) are copied into the bundle path inside the device folder.
    const fs::path bundle = device.host(VexloSettingsBundle::bundlePath());
    fs::create_directories(bundle);
    for (const auto& entry : fs::directory_iterator(VEXLO_SETTINGS_BUNDLE_DIR)) {
      if (entry.path().extension() == ".plist")
        fs::copy_file(entry.path(), bundle / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(VEXLO_RESOURCES_DIR)) {
      if (entry.path().extension() == ".png")
        fs::copy_file(entry.path(), bundle / entry.path().filename());
    }
    // Registration is idempotent, so calling it in every test does nothing after the first time;
    // loadSettings makes the shared settings match whatever file the device starts with.
    VexloSettingsBundle::registerClasses();
    VexloSettings::sharedSettings().loadSettings();
    // The package query returns nothing, so the version footer falls back to the bundle's own
    // version unless a test installs another runner.
    VexloSettingsVersion::setCommandRunner([](const std::string&) { return std::nullopt; });
  }
  // Resetting the runner keeps one test's fake version from reaching the next test.
  void TearDown() override { VexloSettingsVersion::setCommandRunner({}); }

  // The root page on screen in a navigation controller, as the Settings app shows it.
  std::shared_ptr<VexloSettingsController> showRoot() {
    // Runs the main queue until idle, so work queued while the page appears, such as viewDidLoad's
    // title change, has happened before the test inspects the page.
    auto root = std::make_shared<VexloSettingsController>();
    navigation = uikit::UINavigationController::withRoot(root);
    uikit::UIApplication::sharedApplication().launchWithRootViewController(navigation);
    dispatch::runMainQueueUntilIdle();
    return root;
  }

  static std::vector<std::string> ids(prefs::PSListController& page) {
    std::vector<std::string> out;
    // Identifiers in list order; an entry without one contributes an empty string, as the Messages
    // lists below expect.
    for (const auto& s : page.specifiers()) out.push_back(s->identifier());
    return out;
  }

  // Flips the switch of the row with that identifier as a person does.
  static void flip(prefs::PSListController& page, const std::string& id, bool on) {
    // Fails when the row is not in the list, for example a middle entry while the main switch is
    // off; an ASSERT failure here returns from this helper only.
    auto path = page.indexPathForSpecifier(page.specifierForID(id));
    ASSERT_TRUE(path) << id;
    auto cell = std::dynamic_pointer_cast<prefs::PSSwitchTableCell>(
        page.tableView()->cellForRowAtIndexPath(*path));
    ASSERT_TRUE(cell) << id;
    // Toggling the control goes through the specifier's set method, as a tap would.
    cell->control()->toggle(on);
  }

  ns::Dictionary settingsOnDisk() const {
    // A missing or unreadable file reads as an empty dictionary, so an absent key reads as false
    // or 0.
    return ns::PropertyList::readDictionary(kSettingsFile).value_or(ns::Dictionary{});
  }

  // The pane's delayed reload and its one-second progress display run on virtual time.
  dispatch::VirtualTime virtualTime;
  device::TemporaryDevice device{{device::kPreferences, "14.4", std::nullopt, 2.0}};
  std::shared_ptr<uikit::UINavigationController> navigation;
};

// The root list while the extension is off: kFullRoot without its positions 2 to 6, the part that
// hideOtherSpecifiers drops.
const std::vector<std::string> kShortRoot = {"Header", "VexloEnabled", "CopyRightHeader", "Share"};
const std::vector<std::string> kFullRoot = {"Header",         "VexloEnabled",      "Applications",
                                            "Messages",       "VexloEnabledPhone", "Reports",
                                            "ReportsManager", "CopyRightHeader",   "Share"};

TEST_F(PaneTest, MainSwitchShowsTheExtensionEntriesWritesTheFileThenAnnounces) {
  std::vector<std::string> heard;
  auto token = notify::addObserver(kVexloEnabledNotification, [&](const std::string& name) {
    // Written before it is announced.
    EXPECT_TRUE(settingsOnDisk()[kVexloEnabledKey].boolValue());
    heard.push_back(name);
  });
  auto root = showRoot();
  EXPECT_EQ(ids(*root), kShortRoot);  // no settings file: the extension is off

  // Turning the switch on inserts the five middle entries back at their own positions.
  flip(*root, "VexloEnabled", true);
  EXPECT_EQ(ids(*root), kFullRoot);
  EXPECT_TRUE(VexloSettings::sharedSettings().isVexloEnabled());
  // Notifications arrive through the main loop, so the test runs it until the one expected
  // announcement comes, for at most 5 seconds.
  dispatch::runMainLoopUntil([&] { return !heard.empty(); }, 5);
  EXPECT_EQ(heard.size(), 1u);
  // A second "on" (the delayed reload included) shows every entry once.
  objc::send(root, "vexloEnabledOrDisabled:specifier:",
             {true, objc::box(root->specifierForID("VexloEnabled"))});
  // 0.3 seconds covers the 0.1-second delayed reload.
  dispatch::runMainLoopFor(0.3);
  EXPECT_EQ(ids(*root), kFullRoot);

  flip(*root, "VexloEnabled", false);
  // Turning it off removes the middle entries at once and writes false to the file.
  EXPECT_EQ(ids(*root), kShortRoot);
  EXPECT_FALSE(settingsOnDisk()[kVexloEnabledKey].boolValue());
  notify::removeObserver(token);
}

TEST_F(PaneTest, NegatedSwitchStoresTheOppositeAndShowsWhatWasChosen) {
  auto root = showRoot();
  // A switch built by hand, with no page definition behind it; its key, defaults domain and negate
  // flag are set as properties.
  auto specifier = PSSpecifier::preferenceSpecifierNamed(
      "Hide", root, "setPreferenceValue:specifier:", "readPreferenceValue:", "",
      prefs::PSCellType::Switch);
  specifier->setProperty("VexloEnabledPhone", "key");
  specifier->setProperty("com.kelbrin.vexlo", "defaults");
  specifier->setProperty(true, "negate");
  prefs::setValue(specifier, true);
  // Choosing on stores false, and the key must be present, so a false read from a missing key
  // would not pass.
  EXPECT_FALSE(settingsOnDisk()[kVexloEnabledPhoneKey].boolValue());
  EXPECT_TRUE(settingsOnDisk().contains(kVexloEnabledPhoneKey));
  // Read back through the page, the stored false shows as on again.
  EXPECT_TRUE(prefs::currentValue(specifier).boolValue());
}

TEST_F(PaneTest, SettingsFileIsCreatedWhenMissingAndNeverOverwrittenWhenDamaged) {
  {
    // First block: there is no file on the device, so the page starts from an empty dictionary and
    // the first change creates the file.
    auto root = showRoot();
    ASSERT_TRUE(root->settings());
    root->updateSettingsDict(true, kVexloEnabledPhoneKey);
    EXPECT_TRUE(settingsOnDisk()[kVexloEnabledPhoneKey].boolValue());
  }
  // Then a damaged file: a new page holds no settings, and its change must leave the file's bytes
  // untouched.
  ns::FileManager::defaultManager().writeAtomically(kSettingsFile, "not a property list");
  auto root = std::make_shared<VexloSettingsController>();
  EXPECT_FALSE(root->settings());
  root->updateSettingsDict(true, kVexloEnabledKey);
  EXPECT_EQ(ns::FileManager::defaultManager().contentsAtPath(kSettingsFile), "not a property list");
}

TEST_F(PaneTest, AChangeKeepsWhatAnotherProcessWroteSinceThePageReadTheFile) {
  auto root = showRoot();
  // The page writes once here, so its pending changes are empty again before the other process
  // writes.
  root->updateSettingsDict(true, kVexloEnabledKey);
  // Another process (the `vexlo` command, SpringBoard's provisioning) writes after the page read.
  ASSERT_EQ(VexloSettingsWriter::write(ns::Dictionary{{kVexloDefaultFileFormatKey, 1}}),
            VexloSettings::Update::Written);
  // This second change writes only its own key over the file. Both the page's earlier key and the
  // other process's key stay, and the page's copy then shows the other key too.
  root->updateSettingsDict(true, kVexloEnabledMessagesKey);
  const ns::Dictionary disk = settingsOnDisk();
  EXPECT_TRUE(disk[kVexloEnabledKey].boolValue());
  EXPECT_TRUE(disk[kVexloEnabledMessagesKey].boolValue());
  EXPECT_EQ(disk[kVexloDefaultFileFormatKey].integerValue(), 1);
  EXPECT_EQ((*root->settings())[kVexloDefaultFileFormatKey].integerValue(), 1);
}

// The `vexlo settings set` command announces a change with the writer's table; the Settings app
// announces it with the page definitions. Both must name the same notification for every key.
TEST_F(PaneTest, PageDefinitionsAnnounceEachKeyAsTheWriterDoes) {
  // A page that is not on screen is enough to load the definitions.
  auto root = std::make_shared<VexloSettingsController>();
  std::set<std::string> keys;
  for (const char* file : {"VexloSettings", "Messages"}) {
    for (const auto& specifier : root->loadSpecifiersFromPlistName(file, root)) {
      // Entries without a key are skipped.
      if (specifier->key().empty()) continue;
      keys.insert(specifier->key());
      const ns::Value posted = specifier->propertyForKey("PostNotification");
      // A missing PostNotification compares as the empty string, so the writer must name no
      // notification for such a key.
      EXPECT_EQ(posted.string() ? *posted.string() : "",
                VexloSettingsWriter::notificationForKey(specifier->key()))
          << specifier->key();
    }
  }
  // The keys found must be exactly these five, so a key added to a page definition makes the set
  // differ.
  EXPECT_EQ(keys, (std::set<std::string>{kVexloEnabledKey, kVexloEnabledMessagesKey,
                                         kVexloEnabledPhoneKey, kVexloDefaultFileFormatKey,
                                         kVexloDefaultDateSortOrderKey}));
}

TEST_F(PaneTest, MessagesPageFollowsItsSwitchAndWritesThroughTheRootPage) {
  auto root = showRoot();
  flip(*root, "VexloEnabled", true);
  // Messages is one of the middle entries, so its row exists only after the main switch is on.
  root->selectSpecifier(root->specifierForID("Messages"));
  dispatch::runMainQueueUntilIdle();
  auto messages =
      std::dynamic_pointer_cast<VXMessagesSettingsController>(navigation->topViewController());
  ASSERT_TRUE(messages);
  // The Messages page keeps the root page it was opened from.
  EXPECT_EQ(messages->mainSettingsController(), root);
  // The Messages page has its own short and full lists and follows its own switch the way the root
  // page follows the main one; its first entry has no identifier.
  const std::vector<std::string> shortList = {"", "VexloEnabledMessages", "CopyRightHeader"};
  const std::vector<std::string> full = {
      "", "VexloEnabledMessages", "New Reports", "FileFormat", "DateOrder", "CopyRightHeader"};
  EXPECT_EQ(ids(*messages), shortList);
  flip(*messages, "VexloEnabledMessages", true);
  EXPECT_EQ(ids(*messages), full);
  EXPECT_TRUE(VexloSettings::sharedSettings().isVexloEnabledMessages());
  // Off and then on again must give the full list once, not twice.
  flip(*messages, "VexloEnabledMessages", false);
  flip(*messages, "VexloEnabledMessages", true);
  EXPECT_EQ(ids(*messages), full);

  // The format list: PDF chosen on its own page.
  std::vector<std::string> heard;
  auto token = notify::addObserver(kVexloFileFormatChangedNotification,
                                   [&](const std::string& name) { heard.push_back(name); });
  // FileFormat opens a list page; selecting the row titled PDF must store 1 and announce the
  // format change exactly once.
  messages->selectSpecifier(messages->specifierForID("FileFormat"));
  dispatch::runMainQueueUntilIdle();
  auto list = std::dynamic_pointer_cast<prefs::PSListController>(navigation->topViewController());
  ASSERT_TRUE(list);
  for (const auto& item : list->specifiers()) {
    if (item->name() == "PDF") list->selectSpecifier(item);
  }
  EXPECT_EQ(settingsOnDisk()[kVexloDefaultFileFormatKey].integerValue(), 1);
  dispatch::runMainLoopUntil([&] { return !heard.empty(); }, 5);
  EXPECT_EQ(heard.size(), 1u);
  notify::removeObserver(token);

  // Without the root page the change still reaches the file.
  auto alone = std::make_shared<VXMessagesSettingsController>();
  // Building the list first lets specifierForID find DateOrder.
  alone->specifiers();
  prefs::setValue(alone->specifierForID("DateOrder"), 0);
  EXPECT_EQ(settingsOnDisk()[kVexloDefaultDateSortOrderKey].integerValue(), 0);
  // 0 is also what a missing key reads as, so the key's integer must actually be present.
  EXPECT_TRUE(settingsOnDisk()[kVexloDefaultDateSortOrderKey].integer().has_value());
}

// The value a list row shows, as the title that its page lists for the stored value.
std::string shownTitle(prefs::PSListController& page, const std::string& id) {
  auto path = page.indexPathForSpecifier(page.specifierForID(id));
  // A missing row or cell gives a marker string instead of failing here, so the comparison's
  // message shows which was missing.
  if (!path) return "(no row " + id + ")";
  auto cell = page.tableView()->cellForRowAtIndexPath(*path);
  return cell && cell->detailTextLabel() ? cell->detailTextLabel()->text() : "(no cell)";
}

// The title of what the app reads for that key, from the page's own list of titles.
std::string titleOfReadValue(prefs::PSListController& page, const std::string& id, uint64_t read) {
  auto specifier = page.specifierForID(id);
  const ns::Value valuesValue = specifier->propertyForKey("validValues");
  const ns::Value titlesValue = specifier->propertyForKey("validTitles");
  const ns::Array* values = valuesValue.array();
  const ns::Array* titles = titlesValue.array();
  // validValues and validTitles are parallel arrays: the position of the value the app reads picks
  // the title. If either array is missing, the marker is returned.
  for (size_t i = 0; values && titles && i < values->size(); ++i) {
    if (static_cast<uint64_t>((*values)[i].integerValue()) == read) return *(*titles)[i].string();
  }
  return "(no title for " + std::to_string(read) + ")";
}

TEST_F(PaneTest, EveryPageShowsWhatTheAppReadsWhetherAKeyIsStoredOrMissing) {
  struct Case {
    // Each case writes a file, then checks that the pages show the title for what the app reads,
    // whether the key is stored or missing.
    ns::Dictionary file;
    std::string format, order;
  } cases[] = {
      // Missing keys: the app reads CSV and oldest first, so the page shows that.
      {{{kVexloEnabledKey, true}, {kVexloEnabledMessagesKey, true}}, "CSV", "Oldest First"},
      {{{kVexloEnabledKey, true},
        {kVexloEnabledMessagesKey, true},
        {kVexloDefaultFileFormatKey, 1},
        {kVexloDefaultDateSortOrderKey, 1}},
       "PDF",
       "Newest First"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Written straight to the file, without going through the pages.
    ASSERT_TRUE(ns::PropertyList::write(kSettingsFile, c.file, ns::PropertyList::Format::Binary));
    VexloSettings::sharedSettings().loadSettings();
    // The shared settings were reloaded from the new file just above; this fresh VexloSettings
    // reads the file as the app would.
    VexloSettings app;
    auto root = showRoot();
    auto phone = root->specifierForID("VexloEnabledPhone");
    ASSERT_TRUE(phone);
    // The phone switch is absent from both files, so the page must read for it what the app reads.
    EXPECT_EQ(objc::send(root, "readPreferenceValue:", {objc::box(phone)}).boolValue(),
              app.isVexloEnabledPhone());
    root->selectSpecifier(root->specifierForID("Messages"));
    dispatch::runMainQueueUntilIdle();
    auto messages =
        std::dynamic_pointer_cast<VXMessagesSettingsController>(navigation->topViewController());
    ASSERT_TRUE(messages);
    EXPECT_EQ(shownTitle(*messages, "FileFormat"), c.format);
    // Beyond the fixed title, the shown title must equal the one the page lists for the app's own
    // value, converted to its stored code.
    EXPECT_EQ(
        shownTitle(*messages, "FileFormat"),
        titleOfReadValue(*messages, "FileFormat", VXFileFormatCode(app.msgDefaultFileFormat())));
    EXPECT_EQ(shownTitle(*messages, "DateOrder"), c.order);
    EXPECT_EQ(
        shownTitle(*messages, "DateOrder"),
        titleOfReadValue(*messages, "DateOrder", VXSortOrderCode(app.msgDefaultDateSortOrder())));
  }
}

TEST_F(PaneTest, VersionFooterTakesThePackageVersionElseTheBundles) {
  auto root = showRoot();
  // Asked again on each call, so the footer reflects whichever command runner is in effect at that
  // moment.
  auto footer = [&] {
    auto section = root->indexPathForSpecifier(root->specifierForID("Share"))->section;
    return root->tableView()->titleForFooterInSection(section);
  };
  // With SetUp's runner returning nothing, the footer starts with the bundle's version.
  EXPECT_EQ(footer().substr(0, 12), "Vexlo 1.0.0\n") << footer();
  std::string asked;
  VexloSettingsVersion::setCommandRunner([&](const std::string& line) {
    asked = line;
    return std::optional<std::string>("2.3-1");
  });
  EXPECT_NE(footer().find("Vexlo 2.3-1\n"), std::string::npos) << footer();
  // The package query is one line with each word in single quotes.
  EXPECT_EQ(asked, "'/usr/bin/dpkg-query' '-Wf' '${Version}' 'com.kelbrin.vexlo'");
}

class ReportsTest : public PaneTest {
 protected:
  // Reports in the order of the calls: each is stated a minute after the one before.
  std::string addReport(const char* bundleIdentifier, const std::string& name) {
    // Each report goes into the app's data container under Library/Preferences/Vexlo; the file
    // itself is written through the device's host path.
    auto container = device::ensureDataContainer(bundleIdentifier, nullptr);
    const std::string folder = *container + "/Library/Preferences/Vexlo";
    ns::FileManager::defaultManager().createDirectory(folder);
    const std::string path = folder + "/" + name;
    std::ofstream(device.host(path)) << "report";
    // Creation dates are 60 seconds apart from 1,000,000,000: the first report gets 1,000,000,060,
    // the second 1,000,000,120, so each later call makes a newer report.
    device.stateCreationDate(path, 1'000'000'000 + 60.0 * ++reports_);
    return path;
  }
  int reports_ = 0;
  std::shared_ptr<VexloReportsSettingsController> showReports() {
    auto root = showRoot();
    // The reports manager row is a middle entry, so the main switch is turned on first.
    flip(*root, "VexloEnabled", true);
    root->selectSpecifier(root->specifierForID("ReportsManager"));
    dispatch::runMainQueueUntilIdle();
    return std::dynamic_pointer_cast<VexloReportsSettingsController>(
        navigation->topViewController());
  }
  static std::vector<std::string> rows(prefs::PSListController& page) {
    std::vector<std::string> out;
    auto table = page.tableView();
    // One line per section, "[header] footer", followed by the title of each of its rows.
    for (int64_t s = 0; s < table->numberOfSections(); ++s) {
      out.push_back("[" + table->titleForHeaderInSection(s) + "] " +
                    table->titleForFooterInSection(s));
      for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r) {
        out.push_back(table->cellForRowAtIndexPath({s, r})->textLabel()->text());
      }
    }
    return out;
  }
};

TEST_F(ReportsTest, GroupsCountDeleteAndAnnounce) {
  addReport(device::kMessages, "Old.txt");
  const std::string middle = addReport(device::kMessages, "Middle.csv");
  const std::string phone = addReport(device::kPhone, "Calls.csv");
  addReport(device::kMessages, "New.pdf");
  auto page = showReports();
  ASSERT_TRUE(page);
  // Messages comes first with its newest report at the top, and names show without their
  // extensions (New.pdf as New).
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"[Messages] 3 Report(s) found.", "New", "Middle",
                                                   "Old", "[Phone] 1 Report(s) found.", "Calls"}));
  EXPECT_FALSE(page->editingButtonHidden());

  std::vector<std::string> heard;
  auto token = notify::addObserver(kVexloReportFileDeletedNotification,
                                   [&](const std::string& name) { heard.push_back(name); });
  // The last of a group takes the group with it.
  ASSERT_TRUE(page->tableView()->swipeToDelete({1, 0}));
  EXPECT_FALSE(ns::FileManager::defaultManager().fileExists(phone));
  EXPECT_EQ(rows(*page),
            (std::vector<std::string>{"[Messages] 3 Report(s) found.", "New", "Middle", "Old"}));
  EXPECT_FALSE(page->fileRecordsDictionary().contains("1"));
  // Deleting Middle leaves two reports and the footer count drops to 2; both deletions are
  // announced.
  ASSERT_TRUE(page->tableView()->swipeToDelete({0, 1}));
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"[Messages] 2 Report(s) found.", "New", "Old"}));
  dispatch::runMainLoopUntil([&] { return heard.size() == 2; }, 5);
  EXPECT_EQ(heard.size(), 2u);

  EXPECT_FALSE(ns::FileManager::defaultManager().fileExists(middle));
  // A report already gone: an alert, the row stays, nothing announced.
  const std::string newest =
      *(*page->fileRecordsDictionary()["0"].array())[0].dictionary()->get("path")->string();
  fs::remove(device.host(newest));
  // Deleting a report whose file is already gone shows an alert, keeps the row and announces
  // nothing; the number of announcements heard stays at 2 after 0.2 seconds.
  page->tableView()->swipeToDelete({0, 0});
  EXPECT_EQ(rows(*page), (std::vector<std::string>{"[Messages] 2 Report(s) found.", "New", "Old"}));
  EXPECT_TRUE(std::dynamic_pointer_cast<uikit::UIAlertController>(page->presentedViewController()));
  dispatch::runMainLoopFor(0.2);
  EXPECT_EQ(heard.size(), 2u);
  notify::removeObserver(token);
}

TEST_F(ReportsTest, PreviewShowsTheTappedReportAndForgetsItWhenDismissed) {
  const std::string path = addReport(device::kMessages, "Trip.txt");
  auto page = showReports();
  ASSERT_TRUE(page);
  // The list is built on screen under the progress display, which goes a second later.
  page->specifiers();
  dispatch::runMainLoopFor(1.3);
  EXPECT_FALSE(navigation->presentedViewController());
  ASSERT_TRUE(page->tableView()->tapRow({0, 0}));
  // The tap presents a preview of that report's path and the page remembers the path; done
  // dismisses the preview and clears the path.
  dispatch::runMainLoopFor(0.3);
  auto preview = std::dynamic_pointer_cast<quicklook::QLPreviewController>(
      navigation->presentedViewController());
  ASSERT_TRUE(preview) << (navigation->presentedViewController()
                               ? navigation->presentedViewController()->className()
                               : "nothing");
  EXPECT_EQ(preview->currentItemPath(), path);
  EXPECT_EQ(page->previewFilePath(), path);
  preview->done();
  dispatch::runMainLoopFor(0.3);
  EXPECT_FALSE(navigation->presentedViewController());
  EXPECT_FALSE(page->previewFilePath());
}

TEST_F(ReportsTest, LeavingThePageRestoresTheBars) {
  addReport(device::kMessages, "One.txt");
  // A plain root page with its own tint and status bar style, so the test can see what the reports
  // page changes and what it puts back.
  auto root = std::make_shared<uikit::UIViewController>();
  navigation = uikit::UINavigationController::withRoot(root);
  uikit::UIApplication::sharedApplication().launchWithRootViewController(navigation);
  auto bar = navigation->navigationBar();
  bar->setTintColor(uikit::Color::rgb(0.1, 0.2, 0.3));
  uikit::UIApplication::sharedApplication().setStatusBarStyle(uikit::UIStatusBarStyle::Default);
  navigation->pushViewController(std::make_shared<VexloReportsSettingsController>(), false);
  dispatch::runMainQueueUntilIdle();
  // On the reports page: a light status bar, the patterned bar background and white titles.
  EXPECT_EQ(uikit::UIApplication::sharedApplication().statusBarStyle(),
            uikit::UIStatusBarStyle::LightContent);
  ASSERT_TRUE(bar->effectiveBackground());
  EXPECT_TRUE(bar->effectiveBackground()->pattern);
  ASSERT_TRUE(bar->effectiveTitleColor());
  EXPECT_EQ(bar->effectiveTitleColor()->rgba.green, 1);  // white on the coloured bar
  // Leaving restores the earlier tint and status bar style and clears the background and title
  // colour the page set.
  navigation->popViewControllerAnimated(false);
  dispatch::runMainQueueUntilIdle();
  EXPECT_EQ(bar->tintColor()->rgba.red, 0.1);
  EXPECT_FALSE(bar->effectiveBackground());
  EXPECT_FALSE(bar->effectiveTitleColor());
  EXPECT_EQ(uikit::UIApplication::sharedApplication().statusBarStyle(),
            uikit::UIStatusBarStyle::Default);
}

// The bar is tiled with the "nav" picture and the switches take it as their on colour: one
// opaque colour, dark enough for white titles, so no tile edge ever shows.
TEST_F(PaneTest, BarIsOneDarkColourAndTheShareButtonShowsItsPicture) {
  // The "nav" picture must be one opaque colour: every pixel equals the first, whose alpha is 255.
  auto colour = VexloSettingsBundle::navigationBarColor();
  ASSERT_TRUE(colour && colour->pattern);
  const graphics::UIImage& tile = *colour->pattern;
  const graphics::RGBA first = tile.pixelAt(0, 0);
  EXPECT_EQ(first.a, 255);
  for (int y = 0; y < tile.pixelHeight(); ++y) {
    for (int x = 0; x < tile.pixelWidth(); ++x)
      ASSERT_EQ(tile.pixelAt(x, y), first) << x << "," << y;
  }
  // Relative luminance well under white's, so white text on it reads.
  auto linear = [](uint8_t c) {
    // Converts an sRGB channel to linear light; the line after it weighs the channels into
    // relative luminance with the standard weights.
    double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double luminance =
      0.2126 * linear(first.r) + 0.7152 * linear(first.g) + 0.0722 * linear(first.b);
  // The contrast of white (luminance 1) on the bar is 1.05 / (L + 0.05); above 4.5 needs L below
  // about 0.183.
  EXPECT_GT(1.05 / (luminance + 0.05), 4.5);  // contrast of white on the bar

  auto root = showRoot();
  // The share button on the root page must carry a picture.
  auto share = root->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(share);
  EXPECT_TRUE(share->image());
}

TEST_F(PaneTest, CellsHeaderHeightAndReportRowWithoutDate) {
  // A null specifier works, because the header fills its labels without reading it.
  auto header = VexloPackageHeaderCell::withSpecifier(nullptr);
  // The height is kHeight whatever width is given.
  EXPECT_EQ(objc::send(header, "preferredHeightForWidth:", {320.0}).doubleValue(), 104);
  EXPECT_EQ(header->textLabel()->text(), "Vexlo");
  EXPECT_EQ(header->detailTextLabel()->text(),
            "Generate conversation reports and share with your friends!!");
  auto report =
      PSSpecifier::preferenceSpecifierNamed("Trip", nullptr, "", "", "", prefs::PSCellType::Link);
  auto row = std::make_shared<VXMultiLabelCell>(report);
  row->refreshCellContents();
  EXPECT_EQ(row->textLabel()->text(), "Trip");
  EXPECT_EQ(row->detailTextLabel()->text(), "");
}

}  // namespace

// The report screen with the real table, alerts, sheets, progress display, engine and report
// folder of a temporary device.
#include "libvexlo/VXReportGenerationViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "libvexlo/VXReportGenerationCells.h"
#include "libvexlo/VXReportGenerationRules.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VXReportsRecordSource.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsHud.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LogCapture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"

namespace {

using uikit::IndexPath;

// Builds one message record as a dictionary with Name, Text and Date keys. The date is made from
// the given seconds, so two records compare by that number alone.
ns::Dictionary record(const std::string& name, const std::string& text, double seconds) {
  return ns::Dictionary{{"Name", name}, {"Text", text}, {"Date", ns::Date{seconds}}};
}

// Wraps the records in a Messages request of the given format and file name, the form the screen
// gets from its creators. The records are taken as a Value, so a record source object can be
// passed in place of an array.
ReportRequest request(const std::string& name, FileFormat format, ns::Value records) {
  return VXMessagesReportRequest(format, std::move(records), name);
}

// Records whose database breaks while they are read.
class UnreadableRecords : public VXRecordSource {
 public:
  // Visits no record. It fills the error when one is asked for and returns false, so the engine's
  // first read fails. The replace test checks that exactly this message reaches the alert.
  bool forEachRecord(const Visitor&, ns::Error* error) override {
    if (error) *error = ns::Error::withMessage(11, "database disk image is malformed");
    return false;
  }
};

// "first" is 600 seconds older than "second". In a written report, the positions of the two words
// show which date order was applied.
const ns::Array kTwoRecords{record("Ann", "first", 1700000000),
                            record("Bob", "second", 1700000600)};

// A report screen pushed on a navigation controller in the key window of a temporary device.
class ReportScreenTest : public ::testing::Test {
 protected:
  // Any other system version than the default can be passed in. The legacy fixture uses this to
  // get the older action sheets, which it reads through LegacyAlert.
  explicit ReportScreenTest(const char* systemVersion = "14.4")
      : device({device::kMessages, systemVersion, std::nullopt, 2.0}) {
    // The shared settings outlive a single test, and some tests change them. Each fixture
    // therefore starts from oldest-first and Text, which is what the criteria rows show by
    // default.
    VexloSettings::sharedSettings().setMsgDefaultDateSortOrder(SortOrder::OldestFirst);
    VexloSettings::sharedSettings().setMsgDefaultFileFormat(FileFormat::Text);
    // The screen is pushed on this navigation controller, and alerts and previews are looked up
    // through its presentedViewController.
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The folder exists before anything is written, so writeReport and reportNames work before the
    // screen has saved a report.
    VexloUtils::createFolderAt(folder());
  }
  // The destructor body runs before the members are destroyed. Background loading or generation
  // started by a test's last step therefore ends while the device and its folder still exist.
  ~ReportScreenTest() override { settle(); }

  // Members are built in declaration order and destroyed in reverse. The virtual clock therefore
  // exists before the device and outlives every other member.
  dispatch::VirtualTime virtualTime;  // progress displays and alerts wait on virtual time
  device::TemporaryDevice device;
  ns::log::LogCapture log;  // keeps the expected error lines out of the test output
  std::shared_ptr<uikit::UIViewController> root = std::make_shared<uikit::UIViewController>();
  std::shared_ptr<uikit::UINavigationController> navigation =
      uikit::UINavigationController::withRoot(root);
  std::shared_ptr<uikit::UIWindow> window = std::make_shared<uikit::UIWindow>();
  std::shared_ptr<VXReportGenerationViewController> screen;
  ns::FileManager& files = ns::FileManager::defaultManager();

  // The creators' order: flags, request, application type, push.
  void open(const ReportRequest& request, bool attachments = false, bool multimedia = false) {
    // Each call makes a fresh screen, so loops that pop and reopen never carry one screen's state
    // into the next case.
    screen = std::make_shared<VXReportGenerationViewController>();
    screen->setHasAttachments(attachments);
    screen->setHasMultiMediaAttachments(multimedia);
    screen->setSelectedRecords(request);
    screen->setAppType(AppType::Messages);
    // The push is not animated, and the settle after it lets the view load and the first
    // background listing finish before any expectation looks at the table.
    navigation->pushViewController(screen, false);
    settle();
    // The table shows its criteria rows, as the phone does when the screen appears.
    for (int64_t row = 0; row < 3; ++row) table()->cellForRowAtIndexPath({0, row});
  }
  // Runs the main queue until it and the background work it started are done.
  static void settle() {
    // Each round runs the main loop until no global-queue block is outstanding, then briefly runs
    // it again for what those blocks posted back. A result stored on the main queue can start
    // further background work, such as the reload of the list after a generation, so one round may
    // not be enough.
    for (int round = 0; round < 3; ++round) {
      dispatch::runMainLoopUntil([] { return dispatch::globalQueueOutstandingBlocks() == 0; }, 20);
      dispatch::runMainLoopFor(0.02);
    }
  }

  // This is the Messages report folder of the temporary device, the same folder the screen lists,
  // writes to and deletes from.
  static std::string folder() { return VexloUtils::defaultLocation(AppType::Messages); }
  // Reports are listed by creation date: each write is stated a second after the one before,
  // all of them a moment ago (the screen shows today's reports as "Today").
  void writeReport(const std::string& name, const std::string& contents) {
    files.writeAtomically(folder() + "/" + name, contents);
    // Example: the third write is dated now minus 60 plus 3 seconds. A later write is always
    // newer, so in the newest-first list the last report written is the top row.
    device.stateCreationDate(folder() + "/" + name,
                             ns::Date::now().secondsSince1970 - 60 + ++writes_);
  }
  int writes_ = 0;
  // The names are sorted so that comparisons do not depend on directory order. A missing folder
  // gives an empty list.
  std::vector<std::string> reportNames() const {
    auto names = files.contentsOfDirectory(folder()).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string contents(const std::string& name) const {
    // "<missing>" tells an absent file apart from an empty one. The attachment and replace cases
    // depend on this difference.
    return files.contentsAtPath(folder() + "/" + name).value_or("<missing>");
  }

  std::shared_ptr<uikit::UITableView> table() { return screen->tableView(); }
  std::string rowText(int64_t section, int64_t row) {
    auto cell = table()->cellForRowAtIndexPath({section, row});
    return cell && cell->existingTextLabel() ? cell->existingTextLabel()->text() : "<none>";
  }
  std::string rowDetail(int64_t section, int64_t row) {
    auto cell = table()->cellForRowAtIndexPath({section, row});
    return cell && cell->existingDetailTextLabel() ? cell->existingDetailTextLabel()->text()
                                                   : "<none>";
  }
  // The helper settles after the tap, so a sheet or preview opened by the row is already presented
  // when it returns.
  void tapRow(int64_t section, int64_t row) {
    ASSERT_TRUE(table()->tapRow({section, row}));
    settle();
  }
  std::shared_ptr<uikit::UIAlertController> alert() {
    // This is null when nothing is presented or when the presented controller is not an alert, for
    // example a preview.
    return std::dynamic_pointer_cast<uikit::UIAlertController>(
        navigation->presentedViewController());
  }
  // Titles come in the alert's own action order. With no alert up, the list is empty, so a
  // comparison against expected titles shows the missing alert.
  std::vector<std::string> actionTitles() {
    std::vector<std::string> titles;
    if (auto a = alert())
      for (const auto& action : a->actions()) titles.push_back(action->title());
    return titles;
  }
  // Finds the action by title, taps it and settles, so any generation started by Replace or
  // Continue has finished on return. The test fails when no alert is up or no action has that
  // title.
  void tapAction(const std::string& title) {
    auto a = alert();
    ASSERT_TRUE(a) << "no alert up for '" << title << "'";
    for (const auto& action : a->actions()) {
      if (action->title() == title) {
        a->tapAction(action);
        settle();
        return;
      }
    }
    FAIL() << "no action '" << title << "'";
  }
  void generate() {
    // tap() returns false on a disabled button. The double-tap test relies on this to see that a
    // second tap is refused.
    ASSERT_TRUE(screen->generateButton()->tap());
    settle();
  }
};

class LegacyReportScreenTest : public ReportScreenTest {
 protected:
  // With this system version the screen shows the older sheets, tagged with the kVX sheet
  // constants, where the default version gets alert controllers.
  LegacyReportScreenTest() : ReportScreenTest("7.1") {}
  static std::shared_ptr<uikit::LegacyAlert> sheet() {
    auto up = uikit::LegacyAlert::visibleAlerts();
    // The last visible alert is the one shown most recently.
    return up.empty() ? nullptr : up.back();
  }
};

TEST_F(ReportScreenTest, CriteriaFooterLoadingRowAndEarlierReportsNewestFirst) {
  writeReport("Older.pdf", "%PDF");
  writeReport("Middle.csv", "x");
  writeReport("Newest.txt", "x");

  // The screen is built without open(), so the table can be inspected before the background
  // listing has been stored.
  screen = std::make_shared<VXReportGenerationViewController>();
  screen->setSelectedRecords(request("Chat", FileFormat::Text, kTwoRecords));
  navigation->pushViewController(screen, false);
  // Before the list has loaded: the criteria and one loading row without a header.
  ASSERT_EQ(table()->numberOfSections(), 2);
  EXPECT_EQ(table()->numberOfRowsInSection(1), 1);
  EXPECT_EQ(table()->titleForHeaderInSection(1), "");
  auto loading = table()->cellForRowAtIndexPath({1, 0});
  ASSERT_TRUE(loading);
  auto label = std::dynamic_pointer_cast<uikit::UILabel>(loading->viewWithTag(kVXLoadingLabelTag));
  auto spinner = std::dynamic_pointer_cast<uikit::UIActivityIndicatorView>(
      loading->viewWithTag(kVXLoadingIndicatorTag));
  ASSERT_TRUE(label && spinner);
  EXPECT_EQ(label->text(), "Loading");
  EXPECT_TRUE(spinner->isAnimating());
  settle();

  EXPECT_EQ(screen->title(), "Generate Report");
  EXPECT_EQ(table()->titleForHeaderInSection(0), "Criteria");
  EXPECT_EQ(rowText(0, 0), "Name");
  EXPECT_EQ(screen->nameTextField()->text(), "Chat");
  EXPECT_EQ(rowText(0, 1), "Sort By");
  // The settings default of oldest-first shows as "Date, Asc".
  EXPECT_EQ(rowDetail(0, 1), "Date, Asc");
  EXPECT_EQ(rowText(0, 2), "File Format");
  EXPECT_EQ(rowDetail(0, 2), "Text");
  // The footer counts the request's records, two here.
  EXPECT_EQ(table()->titleForFooterInSection(0), "You have selected 2 records.");

  ASSERT_EQ(table()->numberOfSections(), 2);
  EXPECT_EQ(table()->titleForHeaderInSection(1), "Messages");
  ASSERT_EQ(table()->numberOfRowsInSection(1), 3);
  // The rows are ordered by the creation dates that writeReport gave the files, newest first, and
  // show names without extensions.
  EXPECT_EQ(rowText(1, 0), "Newest");
  EXPECT_EQ(rowText(1, 1), "Middle");
  EXPECT_EQ(rowText(1, 2), "Older");
  // The icon name follows the file's extension, "pdf" for Older.pdf.
  EXPECT_EQ(table()->cellForRowAtIndexPath({1, 2})->existingImageView()->imageName(), "pdf");
  EXPECT_FALSE(rowDetail(1, 0).empty());
}

// With an empty folder the second section may be missing, or present with no rows and no header.
// Both are accepted.
TEST_F(ReportScreenTest, WithoutEarlierReportsOnlyTheCriteriaAreSeen) {
  open(request("Chat", FileFormat::Text, ns::Array{kTwoRecords[0]}));
  EXPECT_EQ(table()->titleForFooterInSection(0), "You have selected 1 records.");
  const int64_t sections = table()->numberOfSections();
  ASSERT_LE(sections, 2);
  if (sections == 2) {
    EXPECT_EQ(table()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(table()->titleForHeaderInSection(1), "");
  }
}

TEST_F(ReportScreenTest, NameFieldEnablesGenerateAndRowTapsCopyItsText) {
  open(request("Chat", FileFormat::Text, kTwoRecords));
  auto field = screen->nameTextField();
  auto generate = screen->generateButton();
  ASSERT_TRUE(field && generate);
  EXPECT_TRUE(generate->isEnabled());

  // An empty field disables Generate, but the request keeps its last name until a non-empty text
  // is typed.
  field->typeText("");
  EXPECT_FALSE(generate->isEnabled());
  EXPECT_EQ(*screen->selectedRecords().fileName, "Chat");
  field->typeText("T");
  EXPECT_TRUE(generate->isEnabled());
  EXPECT_EQ(*screen->selectedRecords().fileName, "T");

  field->typeText("");
  // A tap on the name row copies the field's text into the request, even when it is empty, and
  // ends editing.
  tapRow(0, 0);
  EXPECT_EQ(*screen->selectedRecords().fileName, "");
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(ReportScreenTest, NamesThatWouldLeaveTheFolderAreRefusedWithAnAlert) {
  writeReport("victim.txt", "keep");
  // Each name is refused: paths with separators, the two dot names, a hidden-file name, and blanks
  // that trim to nothing. After the Error alert is closed, victim.txt is still the only file.
  for (const char* name : {"../victim", "a/b", ".", "..", ".hidden", "   "}) {
    SCOPED_TRACE(name);
    open(request(name, FileFormat::Text, kTwoRecords));
    screen->generateReport(objc::id());
    settle();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "Error");
    EXPECT_FALSE(alert()->message().empty());
    tapAction("Close");
    EXPECT_EQ(reportNames(), std::vector<std::string>{"victim.txt"});
    // Popping the screen lets the next open push a fresh screen for the following name.
    navigation->popViewControllerAnimated(false);
  }

  // White space around a name is trimmed.
  open(request("  Trip  ", FileFormat::Text, kTwoRecords));
  // "  Trip  " is trimmed before the extension is added, giving Trip.txt.
  generate();
  EXPECT_EQ(reportNames(), (std::vector<std::string>{"Trip.txt", "victim.txt"}));
}

TEST_F(ReportScreenTest, ChoosingAFormatProposesAFreeName) {
  // Alice Martin.csv already exists. Switching from Text to CSV therefore replaces the name with
  // the first free proposal, "Alice Martin - 1".
  writeReport("Alice Martin.csv", "x");
  open(request("Alice Martin", FileFormat::Text, kTwoRecords));
  tapRow(0, 2);
  EXPECT_EQ(actionTitles(), (std::vector<std::string>{"CSV", "PDF", "Text", "Cancel"}));
  tapAction("CSV");
  EXPECT_EQ(screen->fileFormat(), FileFormat::CSV);
  EXPECT_EQ(screen->selectedRecords().fileFormat, FileFormat::CSV);
  EXPECT_EQ(rowDetail(0, 2), "CSV");
  EXPECT_EQ(screen->nameTextField()->text(), "Alice Martin - 1");

  tapRow(0, 1);
  EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Ascending", "Descending", "Cancel"}));
  tapAction("Descending");
  EXPECT_TRUE(screen->sortDesc());
  EXPECT_EQ(rowDetail(0, 1), "Date, Desc");
}

TEST_F(LegacyReportScreenTest, OlderSheetsAnswerByIndexAndCancelChangesNothing) {
  open(request("Chat", FileFormat::Text, kTwoRecords));
  tapRow(0, 2);
  auto formats = sheet();
  ASSERT_TRUE(formats);
  EXPECT_EQ(formats->tag(), kVXFormatSheetTag);
  // In the older sheet Cancel comes first, at index 0. So CSV is index 1, PDF index 2 and Text
  // index 3, and tapping index 2 below chooses PDF.
  EXPECT_EQ(formats->buttonTitles(), (std::vector<std::string>{"Cancel", "CSV", "PDF", "Text"}));
  formats->tapButton(formats->cancelButtonIndex());
  settle();
  EXPECT_EQ(screen->fileFormat(), FileFormat::Text);
  EXPECT_EQ(screen->selectedRecords().fileFormat, FileFormat::Text);
  EXPECT_EQ(rowDetail(0, 2), "Text");

  tapRow(0, 2);
  sheet()->tapButton(2);
  settle();
  EXPECT_EQ(screen->fileFormat(), FileFormat::PDF);

  tapRow(0, 1);
  auto order = sheet();
  EXPECT_EQ(order->tag(), kVXSortSheetTag);
  // Index 1 of the sort sheet leads to newest-first, as the next expectation states. Cancelling
  // the same sheet later leaves that order in place.
  order->tapButton(1);
  settle();
  EXPECT_TRUE(screen->sortDesc());
  tapRow(0, 1);
  sheet()->tapButton(sheet()->cancelButtonIndex());
  settle();
  EXPECT_TRUE(screen->sortDesc());
}

// The order in the written report comes from the settings at open time, not from the order the
// records arrived in.
TEST_F(ReportScreenTest, RecordsReachTheReportInTheSettingsOrderWhateverOrderTheyCameIn) {
  const ns::Array oldestFirst = kTwoRecords;
  const ns::Array newestFirst{kTwoRecords[1], kTwoRecords[0]};
  struct Case {
    const char* name;
    SortOrder order;
    const ns::Array& records;
    bool firstBeforeSecond;
  } cases[] = {{"oldest-in-newest-wanted", SortOrder::NewestFirst, oldestFirst, false},
               {"newest-in-newest-wanted", SortOrder::NewestFirst, newestFirst, false},
               {"oldest-in-oldest-wanted", SortOrder::OldestFirst, oldestFirst, true},
               {"newest-in-oldest-wanted", SortOrder::OldestFirst, newestFirst, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VexloSettings::sharedSettings().setMsgDefaultDateSortOrder(c.order);
    open(request(c.name, FileFormat::Text, c.records));
    generate();
    const std::string text = contents(std::string(c.name) + ".txt");
    ASSERT_NE(text.find("first"), std::string::npos) << text;
    // "first" comes before "second" exactly when oldest-first was chosen.
    EXPECT_EQ(text.find("first") < text.find("second"), c.firstBeforeSecond) << text;
    // The screen's own request keeps the order it was given.
    EXPECT_EQ(*screen->selectedRecords().records.array(), c.records);
    navigation->popViewControllerAnimated(false);
  }
}

// A record without a date keeps its position while the dated records around it are ordered. For
// example, a, undated, c newest-first gives c, undated, a. Empty and single-record arrays come
// back as they were.
TEST(VXReportGenerationRules, OrderingByDate) {
  const ns::Dictionary a = record("A", "a", 100), b = record("B", "b", 200),
                       c = record("C", "c", 300), undated{{"Text", "none"}};
  struct Case {
    ns::Array in;
    SortOrder order;
    ns::Array out;
  } cases[] = {{{a, b, c}, SortOrder::NewestFirst, {c, b, a}},
               {{c, b, a}, SortOrder::NewestFirst, {c, b, a}},
               {{c, b, a}, SortOrder::OldestFirst, {a, b, c}},
               {{b, a, c}, SortOrder::NewestFirst, {c, b, a}},
               {{b, a, c}, SortOrder::OldestFirst, {a, b, c}},
               {{a, undated, c}, SortOrder::NewestFirst, {c, undated, a}},
               {{undated, a}, SortOrder::NewestFirst, {undated, a}},
               {{a}, SortOrder::NewestFirst, {a}},
               {{}, SortOrder::NewestFirst, {}}};
  for (const Case& test : cases) {
    EXPECT_EQ(VXRecordsInDateOrder(test.in, test.order), test.out)
        << ns::Value(test.in).description();
  }
}

// Names that are empty, contain a slash, are "." or "..", or start with a dot are refused. Inner
// dots, as in "a..b", are accepted.
TEST(VXReportGenerationRules, NamesAndTheNextProposal) {
  for (const char* bad : {"", "a/b", "..", ".", ".profile"}) {
    EXPECT_TRUE(VXReportNameProblem(bad)) << bad;
  }
  // The string is built with an explicit length of 3, so the NUL byte stays inside the name.
  EXPECT_TRUE(VXReportNameProblem(std::string("a\0b", 3)));
  for (const char* good : {"Chat", "Alice St. Clair", "Trip - Day 1", "a..b"}) {
    EXPECT_FALSE(VXReportNameProblem(good)) << good;
  }
  EXPECT_EQ(VXTrimmedReportName("  Trip \t"), "Trip");
  struct Case {
    const char* saved;
    const char* base;
  } cases[] = {{"Chat - 2", "Chat"},
               {"Mother-in-law - 2", "Mother-in-law"},
               {"Mother-in-law", "Mother-in-law"},
               {"Trip - Day 1", "Trip - Day 1"},
               {"Chat - 12 ", "Chat"},
               {"- 3", "- 3"},
               {"Chat-2", "Chat-2"}};
  // Only a trailing " - " followed by digits is removed, even with white space after it, as in
  // "Chat - 12 " giving "Chat". The text before the suffix must not be empty ("- 3" stays), the
  // spaces are required ("Chat-2" stays), and non-digits after the dash ("Day 1") are kept.
  for (const Case& c : cases) EXPECT_EQ(VXNextReportBaseName(c.saved), c.base) << c.saved;
}

TEST_F(ReportScreenTest, AfterASaveTheNextFreeNameIsProposedAndTheListShowsTheReport) {
  writeReport("Mother-in-law.txt", "x");
  writeReport("Mother-in-law - 1.txt", "x");
  // Mother-in-law and "- 1" already exist. After saving "- 2", the base name is Mother-in-law and
  // its first free number is 3.
  open(request("Mother-in-law - 2", FileFormat::Text, kTwoRecords));
  generate();
  EXPECT_FALSE(VexloUtils::isHudShowing());
  EXPECT_EQ(navigation->presentedViewController(), nullptr);
  EXPECT_TRUE(screen->generateButton()->isEnabled());
  EXPECT_EQ(screen->nameTextField()->text(), "Mother-in-law - 3");
  // There are three rows, and the new report is the newest, so it comes first.
  ASSERT_EQ(table()->numberOfRowsInSection(1), 3);
  EXPECT_EQ(rowText(1, 0), "Mother-in-law - 2");
}

TEST_F(ReportScreenTest, ADoubleTapStartsOneGeneration) {
  open(request("Chat", FileFormat::Text, kTwoRecords));
  // The first tap sets the generating flag and disables the button before the background work
  // runs. The second tap and the direct call are both ignored, and no replace alert appears for
  // the screen's own file.
  ASSERT_TRUE(screen->generateButton()->tap());
  EXPECT_TRUE(screen->isGenerating());
  EXPECT_FALSE(screen->generateButton()->isEnabled());
  EXPECT_FALSE(screen->generateButton()->tap());
  screen->generateReport(objc::id());  // even a direct second call
  settle();
  EXPECT_EQ(reportNames(), std::vector<std::string>{"Chat.txt"});
  EXPECT_EQ(alert(), nullptr);
  EXPECT_TRUE(screen->generateButton()->isEnabled());
}

TEST_F(ReportScreenTest, ReplaceAsksWithTheExactNameAndKeepsTheOldReportWhenGenerationFails) {
  writeReport("Chat.txt", "old report");
  // A name that already carries the extension is the same file.
  for (const char* name : {"Chat", "Chat.txt"}) {
    SCOPED_TRACE(name);
    open(request(name, FileFormat::Text, kTwoRecords));
    generate();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertTitle(), "'Chat.txt' already exists. Do you want to replace it?");
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Replace", "Cancel"}));
    tapAction("Cancel");
    EXPECT_EQ(contents("Chat.txt"), "old report");
    EXPECT_FALSE(VexloUtils::isHudShowing());
    navigation->popViewControllerAnimated(false);
  }

  // The engine fails: the old report stays, the display goes, the error is told.
  open(request("Chat", FileFormat::Text,
               ns::Value(std::shared_ptr<ns::Object>(std::make_shared<UnreadableRecords>()))));
  generate();
  tapAction("Replace");
  EXPECT_FALSE(VexloUtils::isHudShowing());
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->alertTitle(), "Error");
  EXPECT_EQ(alert()->message(), "database disk image is malformed");
  // The old contents survive the failed generation, both before and after the alert is closed. The
  // request's name is not changed either.
  EXPECT_EQ(contents("Chat.txt"), "old report");
  tapAction("Close");
  EXPECT_EQ(contents("Chat.txt"), "old report");
  EXPECT_EQ(reportNames(), std::vector<std::string>{"Chat.txt"});
  EXPECT_EQ(*screen->selectedRecords().fileName, "Chat");
  navigation->popViewControllerAnimated(false);

  // A working generation with Replace leaves a single Chat.txt that now holds the new records.
  open(request("Chat", FileFormat::Text, kTwoRecords));
  generate();
  tapAction("Replace");
  EXPECT_EQ(reportNames(), std::vector<std::string>{"Chat.txt"});
  EXPECT_NE(contents("Chat.txt").find("second"), std::string::npos);
}

TEST_F(ReportScreenTest, AttachmentWarningsNameTheFormatsExtension) {
  const std::string images =
      "Your selection may contains image/audio/video files, which cannot be imported to '%s' file "
      "format. Do you want to continue?";
  const std::string media =
      "Your selection may contains audio/video files, which cannot be imported to '%s' file "
      "format. Do you want to continue?";
  // Puts the format's extension in place of the %s in a warning text.
  auto with = [](std::string text, const char* extension) {
    return text.replace(text.find("%s"), 2, extension);
  };
  struct Case {
    FileFormat format;
    bool attachments, multimedia;
    std::string warning;  // empty: straight to generation
  } cases[] = {{FileFormat::Text, true, false, with(images, "TXT")},
               {FileFormat::CSV, true, true, with(images, "CSV")},
               {FileFormat::PDF, true, true, with(media, "PDF")},
               {FileFormat::PDF, true, false, ""},
               {FileFormat::Text, false, false, ""}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Report " + std::to_string(++n);
    SCOPED_TRACE(name);
    open(request(name, c.format, kTwoRecords), c.attachments, c.multimedia);
    generate();
    // The file name is built from the format's extension, as in "Report 1.txt".
    const std::string fileName = name + "." + VXFileExtensionForFormat(c.format);
    if (c.warning.empty()) {
      EXPECT_EQ(alert(), nullptr);
      EXPECT_EQ(contents(fileName).empty(), false);
    } else {
      ASSERT_TRUE(alert());
      EXPECT_EQ(alert()->alertTitle(), c.warning);
      EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Continue", "Cancel"}));
      tapAction("Cancel");
      // Cancel writes nothing. Generating again and choosing Continue then writes the file.
      EXPECT_EQ(contents(fileName), "<missing>");
      generate();
      tapAction("Continue");
      EXPECT_NE(contents(fileName), "<missing>");
    }
    navigation->popViewControllerAnimated(false);
  }
}

TEST_F(ReportScreenTest, DeletingRowsAndDeletionsMadeElsewhere) {
  writeReport("Only.txt", "x");
  open(request("Chat", FileFormat::Text, kTwoRecords));
  ASSERT_EQ(table()->numberOfRowsInSection(1), 1);

  // A file removed by other means: the error alert, and the row stays.
  files.removeFile(folder() + "/Only.txt");
  // The file is already gone, so the delete fails with an Error alert and the row stays.
  ASSERT_TRUE(table()->swipeToDelete({1, 0}));
  settle();
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->alertTitle(), "Error");
  tapAction("Close");
  EXPECT_EQ(table()->numberOfRowsInSection(1), 1);

  // Deleting the only report takes its section away.
  writeReport("Only.txt", "x");
  ASSERT_TRUE(table()->swipeToDelete({1, 0}));
  settle();
  // The table's update matched its data: the only row and its section were removed together.
  EXPECT_TRUE(table()->lastUpdateWasValid());
  EXPECT_EQ(table()->numberOfSections(), 1);
  EXPECT_EQ(reportNames(), std::vector<std::string>{});

  // Deletions in another process reach the screen, also after a memory warning; the settings
  // no longer do.
  writeReport("A.txt", "x");
  writeReport("B.txt", "x");
  screen->loadPreviousReports();
  settle();
  ASSERT_EQ(table()->numberOfRowsInSection(1), 2);
  // After the memory warning, the deletion notification still reloads the list, but the format
  // notification changes nothing.
  uikit::UIApplication::sharedApplication().simulateMemoryWarning();
  files.removeFile(folder() + "/B.txt");
  ns::NotificationCenter::defaultCenter().post(kVexloReportFileDeletedNotification);
  settle();
  ASSERT_EQ(table()->numberOfRowsInSection(1), 1);
  EXPECT_EQ(rowText(1, 0), "A");
  VexloSettings::sharedSettings().setMsgDefaultFileFormat(FileFormat::PDF);
  ns::NotificationCenter::defaultCenter().post(kVexloFileFormatChangedNotification);
  settle();
  EXPECT_EQ(screen->fileFormat(), FileFormat::Text);
}

TEST_F(ReportScreenTest, SettingsChangesTakeTheNewDefaultsAndKeepTheName) {
  open(request("Chat", FileFormat::Text, kTwoRecords));
  VexloSettings::sharedSettings().setMsgDefaultFileFormat(FileFormat::CSV);
  VexloSettings::sharedSettings().setMsgDefaultDateSortOrder(SortOrder::NewestFirst);
  // The notification comes from another thread. The screen handles it on the main queue, where
  // settle lets it run.
  std::thread([] {
    ns::NotificationCenter::defaultCenter().post(kVexloDateSortChangedNotification);
  }).join();
  settle();
  // Only the date-sort notice was posted, yet both the format and the order take the new defaults,
  // while the typed name is kept.
  EXPECT_EQ(screen->fileFormat(), FileFormat::CSV);
  EXPECT_EQ(screen->selectedRecords().fileFormat, FileFormat::CSV);
  EXPECT_TRUE(screen->sortDesc());
  EXPECT_EQ(rowDetail(0, 2), "CSV");
  EXPECT_EQ(*screen->selectedRecords().fileName, "Chat");
}

TEST_F(ReportScreenTest, ReportDatesIgnoreTheSharedFormatter) {
  writeReport("Today.txt", "x");
  open(request("Chat", FileFormat::Text, kTwoRecords));
  // The report writers set their own pattern on the shared formatter.
  VexloUtils::dateFormatter().setDateFormat("'pattern of a report'");
  table()->reloadData();
  // rfind with position 0 checks that the detail text starts with "Today".
  EXPECT_EQ(rowDetail(1, 0).rfind("Today", 0), 0u) << rowDetail(1, 0);
}

TEST_F(ReportScreenTest, PreviewShowsTheTappedReportAndForgetsItWhenDismissed) {
  writeReport("Report.txt", "x");
  open(request("Chat", FileFormat::Text, kTwoRecords));
  tapRow(1, 0);
  auto preview = std::dynamic_pointer_cast<quicklook::QLPreviewController>(
      navigation->presentedViewController());
  ASSERT_TRUE(preview);
  // The screen keeps only the file name, but the preview opens the full path inside the report
  // folder.
  EXPECT_EQ(screen->previewFilePath(), "Report.txt");
  EXPECT_EQ(preview->currentItemPath(), folder() + "/Report.txt");
  EXPECT_FALSE(VexloUtils::isHudShowing());
  // Dismissing the preview clears the stored path, so a later preview cannot show a stale file.
  preview->done();
  settle();
  EXPECT_EQ(navigation->presentedViewController(), nullptr);
  EXPECT_FALSE(screen->previewFilePath().has_value());
}

}  // namespace

/*
 * Runs the shared report generator end to end on a temporary device and compares each written file
 * byte for byte. Each case builds a request from record dictionaries and calls generateReport
 * through generate, which notes the return value, which completion block ran and how many times
 * blocks ran. The ReportEngineTest fixture gives each test a fresh device and a log capture, and
 * reads reports from the Messages default location on the host. ListSource hands records over one
 * at a time, so a test can act between records or fail after all of them. Fault-injecting file
 * systems are installed on the default file manager around a single generate call and removed
 * right after it.
 */
#include "libvexlo/VXReportsGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "libvexlo/NSStringArrayFormat.h"
#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportsRecordSource.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// 7 December 2026 18:47 in New York (the test device's zone).
const ns::Date kDecember7At1847{1796687220};

// A missing name or text leaves its key out, so the writers meet an absent field; Date is always
// set.
ns::Dictionary record(std::optional<std::string> name, std::optional<std::string> text,
                      ns::Date date) {
  ns::Dictionary r;
  if (name) r.set("Name", *name);
  if (text) r.set("Text", *text);
  r.set("Date", date);
  return r;
}

// A record that stands for an attachment, as the message store makes it.
ns::Dictionary attachment(std::string name, const std::string& path, ns::Date date) {
  // The path is also the record's Text, so a Text report shows whether the writer blanks it (an
  // image) or keeps it (any other attachment).
  ns::Dictionary r = record(std::move(name), path, date);
  VXSetAttachment(r, path);
  return r;
}

// "Chat" is the default name, so most cases expect Chat.txt or Chat.csv.
ReportRequest request(FileFormat format, ns::Array records, std::string name = "Chat") {
  return VXMessagesReportRequest(format, std::move(records), std::move(name));
}

// A request of only the format and the file name: no columns, no records.
ReportRequest bare(FileFormat format, std::string name) {
  // Records and columns stay default-constructed; the cases below show the Text writer then writes
  // an empty file, and the CSV writer writes only the header line when columns are given.
  ReportRequest r;
  r.fileFormat = format;
  r.fileName = std::move(name);
  return r;
}

std::string readFile(const std::string& hostPath) {
  // Binary mode keeps the \r and \n bytes exactly as written, which the CSV quoting cases compare.
  std::ifstream in(hostPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// calls counts invocations of both blocks together, so a case can check that exactly one of them
// fired.
struct Outcome {
  bool returned = false;
  std::optional<std::string> path;
  std::optional<ns::Error> error;
  int calls = 0;
};

Outcome generate(const ReportRequest& req) {
  Outcome o;
  // The comma operator lets each block store its argument and bump calls in one statement.
  o.returned = VXReportsGenerator::sharedInstance().generateReport(
      req, [&](const std::string& p) { o.path = p, ++o.calls; },
      [&](const ns::Error& e) { o.error = e, ++o.calls; });
  return o;
}

class ReportEngineTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device;
  ns::log::LogCapture log;

  // The Messages default location mapped onto the temporary device's host folder, which is where
  // the generator writes.
  std::string reportFolder() const {
    return device.host(VexloUtils::defaultLocation(AppType::Messages));
  }
  std::string report(const std::string& name) const {
    return readFile(reportFolder() + "/" + name);
  }
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    // A folder not made yet lists as empty instead of making directory_iterator throw.
    if (!fs::exists(reportFolder())) return names;
    for (auto& e : fs::directory_iterator(reportFolder())) names.push_back(e.path().filename());
    // Sorted so comparisons do not depend on the order of directory iteration.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Each %@ takes the next value in order, %% becomes %, extra values are dropped, missing ones fill
// with nothing, and values are inserted verbatim.
TEST(StringWithFormatArray, FillsPlaceholdersInOrder) {
  struct Case {
    std::string format;
    std::vector<std::string> values;
    std::string expected;
  } cases[] = {
      {"%@: %@ (%@)", {"Ann", "Hi", "Mon"}, "Ann: Hi (Mon)"},
      {"%@,%@,%@", {"a", "b", "c", "d"}, "a,b,c"},
      {"100%% %@", {"sure"}, "100% sure"},
      {"%@ and %@", {"one"}, "one and "},
      {"no placeholders", {"x"}, "no placeholders"},
      {"%@%@", {"%@", "%%"}, "%@%%"},  // values are never read as templates
  };
  for (const auto& c : cases)
    EXPECT_EQ(stringWithFormat(c.format, c.values), c.expected) << c.format;
}

TEST_F(ReportEngineTest, TextAndCsvFilesHoldExactlyTheRecords) {
  // 180 seconds later, so the second line reads 06:50 PM.
  const ns::Date at1850{kDecember7At1847.secondsSince1970 + 180};
  const ns::Date newYearsEve{1798760700};  // 31 December 2026 18:45 New York
  struct Case {
    const char* label;
    ReportRequest request;
    std::string fileName;
    std::string contents;
  } cases[] = {
      {"default text",
       request(FileFormat::Text,
               {record("Ann", "Hi", kDecember7At1847), record("Bob", "Yes", at1850)}),
       "Chat.txt", "Ann: Hi (Mon, 12-07-2026 06:47 PM)\nBob: Yes (Mon, 12-07-2026 06:50 PM)\n"},
      {"calendar year on the last day of the year",
       request(FileFormat::Text, {record("Ann", "Bye", newYearsEve)}), "Chat.txt",
       "Ann: Bye (Thu, 12-31-2026 06:45 PM)\n"},
      {"image attachment empty, other attachments and look-alike texts kept",
       request(FileFormat::Text,
               {attachment("Ann", "User/Library/SMS/Attachments/ab/IMG_1.JPEG", kDecember7At1847),
                attachment("Ann", "User/Library/SMS/Attachments/cd/Audio.caf", kDecember7At1847),
                record("Ann", "holiday.jpg", kDecember7At1847),
                record("Ann", "https://example.com/cat.jpg", kDecember7At1847),
                record("Ann", "see photos/beach.png", kDecember7At1847),
                record("Ann", "User/Library/SMS/Attachments/ab/IMG_1.JPEG", kDecember7At1847)}),
       "Chat.txt",
       "Ann:  (Mon, 12-07-2026 06:47 PM)\n"
       "Ann: User/Library/SMS/Attachments/cd/Audio.caf (Mon, 12-07-2026 06:47 PM)\n"
       "Ann: holiday.jpg (Mon, 12-07-2026 06:47 PM)\n"
       "Ann: https://example.com/cat.jpg (Mon, 12-07-2026 06:47 PM)\n"
       "Ann: see photos/beach.png (Mon, 12-07-2026 06:47 PM)\n"
       "Ann: User/Library/SMS/Attachments/ab/IMG_1.JPEG (Mon, 12-07-2026 06:47 PM)\n"},
      {"no name", request(FileFormat::Text, {record(std::nullopt, "Hi", kDecember7At1847)}),
       "Chat.txt", ": Hi (Mon, 12-07-2026 06:47 PM)\n"},
      {"a dot in the name is part of it",
       request(FileFormat::Text, {record("Ann", "Hi", kDecember7At1847)}, "Alice St. Clair"),
       "Alice St. Clair.txt", "Ann: Hi (Mon, 12-07-2026 06:47 PM)\n"},
      {"the format's own extension, in any case, is kept",
       request(FileFormat::Text, {record("Ann", "Hi", kDecember7At1847)}, "Chat.TXT"), "Chat.TXT",
       "Ann: Hi (Mon, 12-07-2026 06:47 PM)\n"},
      {"another format's extension gets this one added",
       request(FileFormat::Text, {record("Ann", "Hi", kDecember7At1847)}, "Chat.csv"),
       "Chat.csv.txt", "Ann: Hi (Mon, 12-07-2026 06:47 PM)\n"},
      {"no records", bare(FileFormat::Text, "Empty"), "Empty.txt", ""},
      {"unicode",
       request(FileFormat::Text,
               {record("\u05D3\u05E0\u05D4", "e\u0301\U0001F600 \u0645\u0631\u062D\u0628\u0627",
                       kDecember7At1847)}),
       "Chat.txt",
       "\u05D3\u05E0\u05D4: e\u0301\U0001F600 \u0645\u0631\u062D\u0628\u0627 (Mon, 12-07-2026 "
       "06:47 PM)\n"},
      {"custom format with a missing field and a blank after the comma",
       [] {
         auto r = request(FileFormat::Text, {record("Ann", "Hi", kDecember7At1847)});
         // "Missing" names no field and " Text" keeps its leading blank, so it matches no field
         // either; both columns come out empty, giving "Ann||".
         r.lineFormat = LineFormat{"%@|%@|%@", "Name,Missing, Text"};
         return r;
       }(),
       "Chat.txt", "Ann||\n"},
      {"default csv",
       request(FileFormat::CSV,
               {record("Ann", "Hi, you", kDecember7At1847), record("Bob", "Yes", at1850)}),
       "Chat.csv",
       "Name,Text,Date\nAnn,\"Hi, you\",\"Mon, 12-07-2026 06:47 PM\"\nBob,Yes,\"Mon, 12-07-2026 "
       "06:50 PM\"\n"},
      {"csv quoting",
       request(FileFormat::CSV, {record("A, B", "say \"hi\"", kDecember7At1847),
                                 record("Ann", "two\nlines", kDecember7At1847),
                                 record("Ann", "carriage\rreturn", kDecember7At1847),
                                 record("Ann", std::nullopt, kDecember7At1847),
                                 attachment("Ann", "User/x/IMG_2.png", kDecember7At1847),
                                 record("Ann", "holiday.jpg", kDecember7At1847),
                                 record("Ann", "Report at https://x.org/a.pdf", kDecember7At1847),
                                 record("Ann", "see photos/beach.png", kDecember7At1847)}),
       "Chat.csv",
       "Name,Text,Date\n"
       "\"A, B\",\"say \"\"hi\"\"\",\"Mon, 12-07-2026 06:47 PM\"\n"
       "Ann,\"two\nlines\",\"Mon, 12-07-2026 06:47 PM\"\n"
       "Ann,\"carriage\rreturn\",\"Mon, 12-07-2026 06:47 PM\"\n"
       "Ann,,\"Mon, 12-07-2026 06:47 PM\"\n"
       "Ann,,\"Mon, 12-07-2026 06:47 PM\"\n"
       "Ann,holiday.jpg,\"Mon, 12-07-2026 06:47 PM\"\n"
       "Ann,Report at https://x.org/a.pdf,\"Mon, 12-07-2026 06:47 PM\"\n"
       "Ann,see photos/beach.png,\"Mon, 12-07-2026 06:47 PM\"\n"},
      {"csv headings verbatim",
       [] {
         auto r = request(FileFormat::CSV, {});
         // Headings are written as given, unquoted, even when one holds a comma.
         r.columns = {"Who, really", "Text", "Date"};
         return r;
       }(),
       "Chat.csv", "Who, really,Text,Date\n"},
      {"csv without records",
       [] {
         auto r = bare(FileFormat::CSV, "Empty");
         // Columns but no records: the CSV file is still made and holds just the header line.
         r.columns = {"Name"};
         return r;
       }(),
       "Empty.csv", "Name\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    Outcome o = generate(c.request);
    // An error fails the case at once, since the checks below would then be meaningless.
    ASSERT_FALSE(o.error) << o.error->description();
    EXPECT_TRUE(o.returned);
    // Exactly one block, the success block, must run, and it must run only once.
    EXPECT_EQ(o.calls, 1);
    // The block receives the path relative to the device, not the host path.
    EXPECT_EQ(o.path, VexloUtils::defaultLocation(AppType::Messages) + "/" + c.fileName);
    EXPECT_EQ(report(c.fileName), c.contents);
  }
}

// Records handed over one at a time, with something to do between them.
class ListSource : public VXRecordSource {
 public:
  // The dictionaries handed out, in order; each element must be a dictionary.
  ns::Array records;
  // Called before every record except the first, with that record's index.
  std::function<void(size_t)> between;
  // When set, the walk reports error 1215 with this message after every record has been visited.
  std::optional<std::string> failAfterAll;
  bool forEachRecord(const Visitor& visit, ns::Error* error) override {
    for (size_t i = 0; i < records.size(); ++i) {
      if (i > 0 && between) between(i);
      // A visitor that returns false ends the walk, and that counts as success.
      if (!visit(*records[i].dictionary())) return true;
    }
    if (failAfterAll) {
      *error = ns::Error::withMessage(1215, *failAfterAll);
      return false;
    }
    return true;
  }
};

ReportRequest sourceRequest(FileFormat format, std::shared_ptr<ListSource> source) {
  ReportRequest r = request(format, {});
  // The source replaces the empty array from request, so the engine reads it as an object value
  // instead.
  r.records = ns::Value(std::shared_ptr<ns::Object>(std::move(source)));
  return r;
}

// The screens restyle the process's formatter whenever they like: a running report keeps its
// own pattern throughout.
TEST_F(ReportEngineTest, RestylingTheSharedFormatterDoesNotReachARunningReport) {
  auto source = std::make_shared<ListSource>();
  for (int i = 0; i < 3; ++i) {
    source->records.push_back(record("Ann", "m" + std::to_string(i),
                                     ns::Date{kDecember7At1847.secondsSince1970 + 3600.0 * i}));
  }
  // Odd indices set a custom pattern and even ones a full date style, so the shared formatter
  // changes between each pair of records, yet the expected texts keep the report pattern.
  source->between = [](size_t i) {
    ns::DateFormatter& shared = VexloUtils::dateFormatter();
    if (i % 2) {
      shared.setDateFormat("yyyy");
    } else {
      shared.setDateStyle(ns::DateFormatter::Style::Full);
    }
  };
  // The same source serves both formats, since each forEachRecord call starts again from index 0.
  for (FileFormat format : {FileFormat::CSV, FileFormat::Text}) {
    Outcome o = generate(sourceRequest(format, source));
    ASSERT_TRUE(o.path);
  }
  EXPECT_EQ(report("Chat.txt"),
            "Ann: m0 (Mon, 12-07-2026 06:47 PM)\nAnn: m1 (Mon, 12-07-2026 07:47 PM)\n"
            "Ann: m2 (Mon, 12-07-2026 08:47 PM)\n");
  EXPECT_EQ(report("Chat.csv"),
            "Name,Text,Date\nAnn,m0,\"Mon, 12-07-2026 06:47 PM\"\nAnn,m1,\"Mon, 12-07-2026 07:47 "
            "PM\"\nAnn,m2,\"Mon, 12-07-2026 08:47 PM\"\n");
}

// A date's text is its local day's text and its local minute's text, made once each: it must
// read as the whole pattern does, across midnight, the year's end and daylight-saving changes.
TEST_F(ReportEngineTest, DateTextsMatchTheWholePattern) {
  ns::DateFormatter whole;
  // The reference formats the whole report pattern at once.
  whole.setDateFormat(kVXReportDatePattern);
  VXReportDateText texts;
  const double starts[] = {
      1796687220,  // 7 December 2026, New York
      1798761540,  // the last minute of 2026 in UTC, 18:59 in New York
      1798779540,  // 23:59 on 31 December 2026 in New York
      1772953200,  // 8 March 2026 02:00 EST: clocks go forward
      1793512800,  // 1 November 2026 02:00 EDT: clocks go back
      -86460,      // before 1970
  };
  for (double start : starts) {
    // A step of 59.5 seconds never lines up with whole minutes, so the dates fall at varying
    // seconds within their minutes over the four hours around each start.
    for (double step = -7200; step <= 7200; step += 59.5) {
      const ns::Date date{start + step};
      // The reference is floored to the minute, so seconds must be dropped the same way before
      // 1970 too: -93600.5 floors to -93660, the earlier minute, not -93600.
      EXPECT_EQ(texts.text(date),
                whole.stringFromDate(ns::Date{std::floor(date.secondsSince1970 / 60) * 60}))
          << std::fixed << date.secondsSince1970;
    }
  }
}

// Records that could not all be read make no report: a report that silently lacks messages
// would pass for the whole conversation.
TEST_F(ReportEngineTest, ASourceThatFailsLeavesNoReportAndKeepsTheEarlierOne) {
  auto source = std::make_shared<ListSource>();
  source->records.push_back(record("Ann", "new", kDecember7At1847));
  // Good reports in both formats exist first, so the failing runs can be shown to leave them as
  // they were.
  ASSERT_TRUE(generate(request(FileFormat::Text, {record("Ann", "old", kDecember7At1847)})).path);
  ASSERT_TRUE(generate(request(FileFormat::CSV, {record("Ann", "old", kDecember7At1847)})).path);
  source->failAfterAll = "database disk image is malformed";
  for (FileFormat format : {FileFormat::CSV, FileFormat::Text}) {
    // The source's message must come through as the error's underlying message, with no path
    // reported.
    Outcome o = generate(sourceRequest(format, source));
    ASSERT_TRUE(o.error);
    EXPECT_FALSE(o.path);
    EXPECT_EQ(o.error->underlyingMessage(), "database disk image is malformed");
  }
  EXPECT_EQ(report("Chat.txt"), "Ann: old (Mon, 12-07-2026 06:47 PM)\n");
  // Only the two earlier files remain: no partial or temporary file was left.
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Chat.csv", "Chat.txt"}));
}

TEST_F(ReportEngineTest, LogsTheFourLinesAndUsesTheDefaultName) {
  // No file name is given, so the engine chooses one: digits followed by .txt.
  ReportRequest unnamed;
  unnamed.fileFormat = FileFormat::Text;
  unnamed.records = ns::Array{record("Ann", "Hi", kDecember7At1847)};
  Outcome o = generate(unnamed);
  ASSERT_TRUE(o.path);
  std::string name = ns::lastPathComponent(*o.path);
  EXPECT_TRUE(name.size() > 4 && name.substr(name.size() - 4) == ".txt") << name;
  // The first non-digit must be the dot before txt, so everything ahead of the extension is
  // digits.
  EXPECT_EQ(name.find_first_not_of("0123456789"), name.size() - 4) << name;

  std::vector<std::string> expected = {
      "Generating report at " + *o.path, "Generating report for fileFormat 2",
      "Generating report for appType 0", "Generating report for format {"};
  size_t found = 0;
  // The four lines must appear in this order: each is looked for only after the previous one was
  // found, and each must carry the information prefix.
  for (const auto& line : log.lines()) {
    if (found < expected.size() && line.find(expected[found]) != std::string::npos) {
      EXPECT_EQ(line.rfind("com.kelbrin.Vexlo: Information => ", 0), 0u) << line;
      ++found;
    }
  }
  EXPECT_EQ(found, expected.size());
  // With a base name given, the default PDF name starts with it and an underscore and ends in
  // .pdf.
  EXPECT_EQ(VXReportsGenerator::getDefaultFileName("Chat", FileFormat::PDF).rfind("Chat_", 0), 0u);
  EXPECT_EQ(ns::pathExtension(VXReportsGenerator::getDefaultFileName("Chat", FileFormat::PDF)),
            "pdf");
}

TEST_F(ReportEngineTest, RefusedRequestsWriteNothingAndReachTheFailureBlock) {
  struct Case {
    const char* label;
    ReportRequest request;
    int64_t code;
    std::string message;
  } cases[] = {
      {"name with a separator", request(FileFormat::Text, {}, "../../../../etc/x"), 1214,
       "Invalid file name."},
      {"name that is a dot", request(FileFormat::Text, {}, "."), 1214, "Invalid file name."},
      {"name that is two dots", request(FileFormat::CSV, {}, ".."), 1214, "Invalid file name."},
      {"empty name", request(FileFormat::CSV, {}, ""), 1214, "Invalid file name."},
  };
  // For each refused name: generateReport returns false, only the failure block runs, once, with
  // code 1214 and an empty domain, and the folder listing is unchanged.
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto before = folderNames();
    Outcome o = generate(c.request);
    EXPECT_FALSE(o.returned);
    EXPECT_EQ(o.calls, 1);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->code, c.code);
    EXPECT_EQ(o.error->domain, "");
    EXPECT_EQ(o.error->userInfo[ns::NSUnderlyingErrorKey], ns::Value(c.message));
    EXPECT_EQ(folderNames(), before);
  }
  // Without a failure block a failure calls nothing.
  bool called = false;
  // With a null failure block the call still returns false, and the success block is not run.
  EXPECT_FALSE(VXReportsGenerator::sharedInstance().generateReport(
      request(FileFormat::Text, {}, ".."), [&](const std::string&) { called = true; }, nullptr));
  EXPECT_FALSE(called);

  // The writers refuse a report format that is not a dictionary, and write nothing.
  const std::string path = VexloUtils::defaultLocation(AppType::Messages) + "/Chat.txt";
  auto& engine = VXReportsGenerator::sharedInstance();
  // Each writer is called directly through a pointer to member, bypassing generateReport, with a
  // plain string where the format dictionary belongs.
  for (auto writer :
       {&VXReportsGenerator::generateTextReport, &VXReportsGenerator::generateCSVReport,
        &VXReportsGenerator::generatePDFReport}) {
    std::optional<ns::Error> error =
        (engine.*writer)(path, ns::Value("%@: %@"), ns::Value(), ns::Array{});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1212);
    EXPECT_EQ(error->underlyingMessage(), "Invalid report format encountered.");
  }
  EXPECT_FALSE(fs::exists(reportFolder() + "/Chat.txt"));
}

TEST_F(ReportEngineTest, AFolderThatCannotBeMadeReachesTheFailureBlock) {
  // Wraps the real POSIX file system so that making directories fails with EACCES.
  ns::FaultInjectingFileSystem faulty(ns::posixFileSystem());
  faulty.failCreateDirectories(EACCES);
  ns::FileManager::defaultManager().setFileSystem(&faulty);
  Outcome o = generate(request(FileFormat::Text, {record("Ann", "Hi", kDecember7At1847)}));
  // Restored before any assertion, so a failing ASSERT cannot leave the fault installed for later
  // tests.
  ns::FileManager::defaultManager().setFileSystem(nullptr);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->code, 1213);
  EXPECT_EQ(o.error->underlyingMessage(), "Unable to create report folder.");
  // The report folder must not have been made at all.
  EXPECT_FALSE(fs::exists(reportFolder()));
}

TEST_F(ReportEngineTest, ASecondReportReplacesTheFirst) {
  for (FileFormat format : {FileFormat::CSV, FileFormat::Text}) {
    // The first result is not checked; the second run writes under the same default name.
    generate(request(format, {record("Ann", "first", kDecember7At1847)}));
    Outcome o = generate(request(format, {record("Bob", "second", kDecember7At1847)}));
    ASSERT_TRUE(o.path);
    std::string contents = report(ns::lastPathComponent(*o.path));
    EXPECT_EQ(contents.find("first"), std::string::npos);
    EXPECT_NE(contents.find("second"), std::string::npos);
    // find equal to rfind means the header appears at most once, so the file was replaced and not
    // appended to; for Text both return npos.
    EXPECT_EQ(contents.find("Name,Text,Date"), contents.rfind("Name,Text,Date"));
  }
}

TEST_F(ReportEngineTest, NoSpaceLeftKeepsTheEarlierReportAndLeavesNoTemporaryFile) {
  for (FileFormat format : {FileFormat::CSV, FileFormat::Text}) {
    SCOPED_TRACE(VXFileFormatName(format));
    Outcome first = generate(request(format, {record("Ann", "kept", kDecember7At1847)}));
    ASSERT_TRUE(first.path);
    const std::string name = ns::lastPathComponent(*first.path);
    const std::string before = report(name);
    const auto namesBefore = folderNames();

    ns::Array many;
    // A Text line here is about 80 bytes, so 30000 of them come to about 2.4 MB, well past the
    // write budget, and the write fails partway through.
    for (int i = 0; i < 30000; ++i)
      many.push_back(
          record("Bob", "a message long enough to need several writes", kDecember7At1847));
    ns::FaultInjectingFileSystem faulty(ns::posixFileSystem());
    // 1 << 20 is 1,048,576 bytes written before each further write fails with ENOSPC.
    faulty.failWritesAfter(1 << 20, ENOSPC);
    ns::FileManager::defaultManager().setFileSystem(&faulty);
    Outcome o = generate(request(format, many));
    ns::FileManager::defaultManager().setFileSystem(nullptr);

    ASSERT_TRUE(o.error);
    EXPECT_FALSE(o.returned);
    // The failed write surfaces as a POSIX-domain error carrying ENOSPC.
    EXPECT_EQ(o.error->domain, ns::NSPOSIXErrorDomain);
    EXPECT_EQ(o.error->code, ENOSPC);
    EXPECT_EQ(report(name), before);
    EXPECT_EQ(folderNames(), namesBefore) << "a temporary file was left behind";
  }
}

TEST_F(ReportEngineTest, PythonReadsTheCsvBackIntoTheRecords) {
  // Rows cover a comma, a quote, LF, CR, non-ASCII text, an empty name and a text made only of
  // quotes, all of which must round-trip through CSV quoting.
  std::vector<std::array<std::string, 2>> rows = {
      {"Ann", "plain"},
      {"O'Brien, Pat", "comma, inside"},
      {"Bob", "quote \" inside"},
      {"Eve", "line\nfeed"},
      {"Dan", "carriage\rreturn"},
      {"Zoë", "\u05E9\u05DC\u05D5\u05DD \U0001F44B"},
      {"", "\"\"\""},
  };
  ns::Array records;
  for (auto& [name, text] : rows) records.push_back(record(name, text, kDecember7At1847));
  Outcome o = generate(request(FileFormat::CSV, records));
  ASSERT_TRUE(o.path);

  std::string script = device.folder() + "/read.py";
  std::ofstream(script) << "import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    print(json.dumps(list(csv.reader(f))))\n";
  std::string command =
      "python3 " + script + " " + device.host(*o.path) + " > " + device.folder() + "/out.json";
  // Needs python3 on the PATH; a nonzero exit status fails the test.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string json = readFile(device.folder() + "/out.json");
  // Build the expected JSON the way Python's json.dumps writes it.
  auto escape = [](const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
      unsigned char c = s[i];
      if (c == '"' || c == '\\')
        out += '\\', out += char(c);
      else if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else
        out += char(c);
    }
    return out + "\"";
  };
  std::string expected = "[[\"Name\", \"Text\", \"Date\"]";
  for (auto& [name, text] : rows) {
    expected += ", [" + escape(name) + ", " + escape(text) + ", \"Mon, 12-07-2026 06:47 PM\"]";
  }
  expected += "]\n";
  // json.dumps escapes non-ASCII; compare after asking Python for UTF-8 output instead.
  std::ofstream(script) << "import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    sys.stdout.buffer.write((json.dumps(list(csv.reader(f)), "
                           "ensure_ascii=False) + '\\n').encode())\n";
  // The same command, now run with the rewritten script, so the output keeps non-ASCII characters
  // unescaped.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFile(device.folder() + "/out.json"), expected);
}

}  // namespace

namespace {

TEST_F(ReportEngineTest, WritersReportTheirProgressToAnObserverOnTheirThread) {
  ns::Array many;
  // 10000 records pass the 4096 and 8192 marks but not a third multiple of 4096.
  for (int i = 0; i < 10000; ++i) many.push_back(record("Ann", "Hi", kDecember7At1847));
  for (FileFormat format : kVXFileFormats) {
    std::vector<int64_t> seen;
    {
      // The observer is active only inside this block, so the run after it has none.
      VXProgress::Scope observe([&](int64_t done) { seen.push_back(done); });
      ASSERT_TRUE(generate(request(format, many)).path);
    }
    // Every format in kVXFileFormats must report progress at the same record counts.
    EXPECT_EQ(seen, (std::vector<int64_t>{4096, 8192})) << VXFileFormatName(format);
  }
  // Without an observer nothing is called and nothing breaks.
  EXPECT_TRUE(generate(request(FileFormat::Text, many)).path);
}

}  // namespace

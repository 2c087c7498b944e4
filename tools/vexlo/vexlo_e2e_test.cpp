// The built vexlo command on a fresh demo device, as a person would use it, with a second
// process playing Messages to see what the settings pane and the reports manager announce.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/notify/NotifyTestSupport.h"
#include "platform/sqlite/Database.h"

namespace {

namespace fs = std::filesystem;

// status stays -1 when the shell did not exit normally, for example when it was killed by a
// signal, so a crashed run fails every status check.
struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Wraps the argument in single quotes for the shell; each embedded quote becomes '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s', so names with spaces or quotes
// reach vexlo as one argument.
std::string quoted(const std::string& argument) {
  std::string out = "'";
  for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class VexloCommandTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX with unique characters and creates the folder, so each test gets
  // its own scratch area; the device folder inside it starts absent.
  fs::path scratch = [] {
    std::string pattern = (fs::temp_directory_path() / "vexlo-e2e-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  fs::path device = scratch / "phone";
  // Removes the whole scratch tree, including the device folder and the captured out and err
  // files.
  ~VexloCommandTest() override { fs::remove_all(scratch); }

  // Runs the built command through the shell with VEXLO_VIRTUAL_CLOCK=1 set for that command only.
  // Unless withDevice is false, it always appends --device. stdout and stderr go to files in
  // scratch that each call overwrites, so an Outcome holds only its own run's output.
  Outcome vexlo(const std::vector<std::string>& arguments, bool withDevice = true) {
    std::string command = "VEXLO_VIRTUAL_CLOCK=1 " + std::string(VEXLO_COMMAND);
    for (const auto& a : arguments) command += " " + quoted(a);
    if (withDevice) command += " --device " + quoted(device.string());
    command +=
        " > " + quoted((scratch / "out").string()) + " 2> " + quoted((scratch / "err").string());
    Outcome run;
    int status = std::system(command.c_str());
    // WEXITSTATUS is only meaningful after a normal exit, hence the WIFEXITED check.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(scratch / "out");
    run.err = slurp(scratch / "err");
    return run;
  }

  // Splits on newlines; a trailing newline adds no empty last entry and empty text gives zero
  // lines, so size()==1 means exactly one message line.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
  }
};

TEST_F(VexloCommandTest, ADemoDeviceFromStartToFinish) {
  // The demo: three reports, each a real file of its kind.
  Outcome demo = vexlo({"demo"});
  ASSERT_EQ(demo.status, 0) << demo.err;
  // demo prints one path per line; the checks expect the text, CSV and PDF reports in that order.
  auto paths = lines(demo.out);
  ASSERT_EQ(paths.size(), 3u) << demo.out;
  EXPECT_EQ(fs::path(paths[0]).extension(), ".txt");
  // rfind(prefix, 0) == 0 is a starts-with test: it only looks for a match at position 0.
  EXPECT_EQ(slurp(paths[1]).rfind("Name,Text,Date\n", 0), 0u);
  EXPECT_EQ(slurp(paths[2]).rfind("%PDF-", 0), 0u);
  EXPECT_TRUE(demo.err.empty()) << demo.err;

  // Conversations, then an export by name with the options.
  Outcome list = vexlo({"conversations", "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  auto conversations = nlohmann::json::parse(list.out);
  ASSERT_GE(conversations.size(), 2u);
  std::string weekendId;
  for (const auto& c : conversations) {
    // The id is taken from the listing so that the later exports address the same conversation by
    // id rather than by name.
    if (c["name"] == "Weekend Plans") weekendId = c["id"];
  }
  ASSERT_FALSE(weekendId.empty()) << list.out;

  Outcome trip =
      vexlo({"export", "Weekend Plans", "--format", "csv", "--order", "oldest", "--name", "Trip"});
  ASSERT_EQ(trip.status, 0) << trip.err;
  EXPECT_EQ(fs::path(lines(trip.out).at(0)).filename(), "Trip.csv");
  // Reusing the name without --replace must fail with status 1 and a single-line error; the same
  // call with --replace then succeeds.
  Outcome again = vexlo({"export", weekendId, "--format", "csv", "--name", "Trip"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
  EXPECT_EQ(lines(again.err).size(), 1u);
  EXPECT_EQ(vexlo({"export", weekendId, "--format", "csv", "--name", "Trip", "--replace"}).status,
            0);

  // Bad input: one clear line, the right status, nothing written.
  struct Bad {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  } bad[] = {
      {{"export", "Weekend Plan"}, 1, "did you mean"},
      {{"export", weekendId, "--format", "doc"}, 2, "unknown format"},
      {{"export", weekendId, "--name", "../escape"}, 1, "'/'"},
      {{"settings", "set", "format", "docx"}, 2, "unknown format"},
      {{"reports", "delete", "Nothing.txt"}, 1, "no report"},
  };
  for (const auto& b : bad) {
    Outcome r = vexlo(b.arguments);
    EXPECT_EQ(r.status, b.status) << b.arguments[0] << ": " << r.err;
    EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
  }
  // The "../escape" name must not have produced a file outside the report folder.
  EXPECT_FALSE(fs::exists(device / "escape.txt"));

  // The reports of every application, newest first within Messages.
  Outcome reports = vexlo({"reports", "--json"});
  ASSERT_EQ(reports.status, 0) << reports.err;
  auto listing = nlohmann::json::parse(reports.out);
  std::vector<std::string> names;
  for (const auto& r : listing["Messages"]) names.push_back(r["name"]);
  // Four is the demo's three reports plus Trip.csv, which --replace rewrote rather than
  // duplicated.
  EXPECT_EQ(names.size(), 4u);
  EXPECT_NE(std::find(names.begin(), names.end(), "Trip.csv"), names.end());

  // A running Messages process hears the settings pane and the reports manager.
  auto messages = notify::testing::Peer::start({VEXLO_SETTINGS_PEER, device.string(), "2"});
  ASSERT_TRUE(messages);
  // Waiting for "ready" ensures the peer is listening before the first setting changes; each later
  // readLine then matches one announcement.
  ASSERT_EQ(messages->readLine(), "ready");
  Outcome set = vexlo({"settings", "set", "format", "pdf"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(messages->readLine(),
            "reposted com.kelbrin.VexloMessagesFileFormatChanged format=1 order=1 enabled=1");
  Outcome removed = vexlo({"reports", "delete", "Trip.csv"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(messages->readLine(),
            "reposted com.kelbrin.VexloReportFileDeletedNotification format=1 order=1 enabled=1");
  // The peer is expected to exit with status 0 on its own after the two announcements.
  EXPECT_EQ(messages->waitForExit(), 0);
  // Deleting through the reports manager also removed the file that the export printed.
  EXPECT_FALSE(fs::exists(fs::path(lines(trip.out).at(0))));

  Outcome settings = vexlo({"settings", "--json"});
  ASSERT_EQ(settings.status, 0);
  // order is still "newest": the --order oldest passed to the Trip export did not change the
  // stored setting.
  EXPECT_EQ(
      nlohmann::json::parse(settings.out),
      nlohmann::json::parse(
          R"({"enabled":true,"messages":true,"phone":false,"format":"pdf","order":"newest"})"));
}

TEST_F(VexloCommandTest, DevicesThatCannotBeUsedAreNamedClearly) {
  // With no device folder at all, the error points the user to vexlo demo.
  Outcome missing = vexlo({"conversations"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("vexlo demo"), std::string::npos) << missing.err;

  // An SMS folder without sms.db gets the same hint.
  fs::create_directories(device / "var/mobile/Library/SMS");
  Outcome empty = vexlo({"export", "anything"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("vexlo demo"), std::string::npos) << empty.err;

  const std::string garbage = "this is not a database, only text that pretends to be one";
  // Text in place of the database must give "cannot be read" and be left byte for byte as it was.
  std::ofstream(device / "var/mobile/Library/SMS/sms.db") << garbage;
  Outcome corrupt = vexlo({"conversations"});
  EXPECT_EQ(corrupt.status, 1);
  EXPECT_NE(corrupt.err.find("cannot be read"), std::string::npos) << corrupt.err;
  EXPECT_EQ(slurp(device / "var/mobile/Library/SMS/sms.db"), garbage);

  // Databases of other layouts: said in words, never an empty list that passes for success.
  struct Layout {
    const char* schema;
    const char* says;
  } layouts[] = {
      {"CREATE TABLE message (ROWID INTEGER PRIMARY KEY, text TEXT);"
       "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY, id TEXT);"
       "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, guid TEXT);",
       "older than iOS 6 and is not supported"},
      {"CREATE TABLE message (ROWID INTEGER PRIMARY KEY, text TEXT);"
       "CREATE TABLE chat_message_join (chat_id INTEGER, message_id INTEGER);"
       "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, guid TEXT);"
       "CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER);",
       "no handle table"},
  };
  for (const Layout& layout : layouts) {
    // Removing first makes each layout a fresh database instead of adding tables to the previous
    // one.
    fs::remove(device / "var/mobile/Library/SMS/sms.db");
    auto db = sqlite::Database::open((device / "var/mobile/Library/SMS/sms.db").string(),
                                     sqlite::Database::Mode::ReadWriteCreate);
    ASSERT_TRUE(db && db->exec(layout.schema));
    // Closes the connection before vexlo opens the file.
    db.reset();
    for (const char* command : {"conversations", "export"}) {
      Outcome o = command == std::string("export") ? vexlo({"export", "anything"})
                                                   : vexlo({"conversations"});
      EXPECT_EQ(o.status, 1) << command;
      EXPECT_NE(o.err.find(layout.says), std::string::npos) << command << ": " << o.err;
    }
  }

  // An unknown subcommand is a usage error, status 2.
  EXPECT_EQ(vexlo({"frobnicate"}).status, 2);
}

}  // namespace

namespace {

// What a person copies off a phone: the two databases and the attachments, nothing else.
TEST_F(VexloCommandTest, APhonesCopiedDatabasesAreEnoughAndStayUnchanged) {
  // The demo fills the device; only the SMS and AddressBook folders are copied, as a person would
  // copy them off a phone.
  ASSERT_EQ(vexlo({"demo"}).status, 0);
  const fs::path copy = scratch / "copied";
  for (const char* folder : {"var/mobile/Library/SMS", "var/mobile/Library/AddressBook"}) {
    fs::create_directories(copy / folder);
    for (const auto& entry : fs::directory_iterator(device / folder)) {
      fs::copy(entry.path(), copy / folder / entry.path().filename(), fs::copy_options::recursive);
    }
  }
  // Concatenates every file whose path contains "sqlitedb" and every sms.db, so any write to a
  // database changes the result.
  auto fingerprint = [&] {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(copy / "var/mobile/Library")) {
      if (entry.is_regular_file() && entry.path().string().find("sqlitedb") != std::string::npos)
        all += slurp(entry.path());
      if (entry.is_regular_file() && entry.path().filename() == "sms.db")
        all += slurp(entry.path());
    }
    return all;
  };
  const std::string before = fingerprint();
  // From here on, every vexlo call passes the copy as --device.
  device = copy;

  Outcome exported = vexlo({"export", "Ann Example", "--format", "pdf"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(slurp(lines(exported.out).at(0)).rfind("%PDF-", 0), 0u);
  // What the phone would have besides was made: the home link, the containers, the bundle's
  // pictures.
  EXPECT_TRUE(fs::is_symlink(copy / "User"));
  EXPECT_TRUE(
      fs::exists(copy / "System/Library/PreferenceBundles/VexloSettings.bundle/Vexlo@2x.png"));
  Outcome reports = vexlo({"reports", "--json"});
  ASSERT_EQ(reports.status, 0) << reports.err;
  auto listing = nlohmann::json::parse(reports.out);
  // Only the new PDF is listed for Messages, because the demo's reports were not copied, and Phone
  // has none.
  EXPECT_EQ(listing["Messages"].size(), 1u);
  EXPECT_TRUE(listing["Phone"].empty());
  EXPECT_EQ(fingerprint(), before) << "a database was changed";
}

}  // namespace

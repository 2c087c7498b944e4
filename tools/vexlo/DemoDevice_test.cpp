/*
 * Builds a demo device folder and checks it both with raw SQLite queries and through the
 * platform's own readers (address book, conversation loader). DemoDeviceTest makes one device per
 * suite, copied from the build's fixture or built here, and its tests only read it. The
 * DemoDeviceBuild tests each build into their own scratch folder to check reuse, copied folders,
 * failure and generated-message counts. DeviceRoot points the shared default file manager at the
 * folder while a reader resolves device paths, and resets it afterwards. Attachments are opened
 * with gdk-pixbuf and poppler, or checked by their header bytes.
 */
#include "tools/vexlo/DemoDevice.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <poppler.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/addressbook/AddressBook.h"
#include "platform/chatkit/CKConversation.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sqlite/Database.h"
#include "tools/vexlo/DemoDeviceParts.h"

namespace {

namespace fs = std::filesystem;

std::string makeTemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "vexlo-demo-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the buffer with a unique name and creates that folder;
  // with no folder no test can run, so the process aborts.
  if (!mkdtemp(pattern.data())) abort();
  return pattern;
}

// A scratch folder removed again however the test ends.
class TemporaryFolder {
 public:
  // Copying is deleted so that two objects can never remove the same folder.
  TemporaryFolder() : path_(makeTemporaryFolder()) {}
  ~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode makes bytes compare exactly; a file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<sqlite::Database> openReadOnly(const fs::path& path) {
  return sqlite::Database::open(path.string(), sqlite::Database::Mode::ReadOnly);
}

// Runs a query returning one integer.
int64_t count(sqlite::Database& db, const std::string& sql, const std::string& parameter = {}) {
  sqlite::Statement statement(db, sql);
  EXPECT_TRUE(statement.ok()) << sql << ": " << db.errorMessage();
  if (!parameter.empty()) statement.bind(1, parameter);
  return statement.step() == sqlite::Statement::Step::Row ? statement.int64(0) : -1;
}

// Makes device paths resolve in the folder while a test reads through the platform's readers.
class DeviceRoot {
 public:
  explicit DeviceRoot(const std::string& folder) {
    // setRoot changes the process-wide default manager, so only one DeviceRoot should be alive at
    // a time; the destructor sets the root back to "", not to an earlier root.
    ns::FileManager::defaultManager().setRoot(folder);
  }
  ~DeviceRoot() { ns::FileManager::defaultManager().setRoot(""); }
};

// One demo device for the read-only checks; building it encodes pictures, so it is made once.
class DemoDeviceTest : public ::testing::Test {
 protected:
  // A copy of the demo device the test run built once (the CTest fixture "demo_device"), else
  // one built here.
  static void SetUpTestSuite() {
    // The string lives on the heap because the suite's static setup and teardown share it;
    // "/device" does not exist yet and is created by the copy or by the builder.
    folder_ = new std::string(makeTemporaryFolder() + "/device");  // created by the builder
    const fs::path built = fs::path(VEXLO_DEMO_FIXTURE) / "phone";
    if (fs::is_directory(built)) {
      // copy_symlinks keeps the User and time-zone links as links, as the system-files test needs;
      // following them would dereference the time-zone target, which the host need not have.
      fs::copy(built, *folder_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      return;
    }
    bool created = false;
    std::string error;
    // {} leaves every build option at its default; the chat count checked below shows that then no
    // generated conversation is made.
    ASSERT_TRUE(demo::buildDemoDevice(*folder_, {}, &created, &error)) << error;
    ASSERT_TRUE(created);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    // Removes the mkdtemp folder, the parent of the device folder, so nothing of the suite is left
    // behind.
    fs::remove_all(fs::path(*folder_).parent_path(), ignored);
    delete folder_;
  }
  static fs::path path(const std::string& relative) { return fs::path(*folder_) / relative; }
  static std::unique_ptr<sqlite::Database> messages() {
    return openReadOnly(path("var/mobile/Library/SMS/sms.db"));
  }
  static std::string* folder_;
};
std::string* DemoDeviceTest::folder_ = nullptr;

TEST_F(DemoDeviceTest, LaysOutThePhonesSystemFiles) {
  EXPECT_EQ(fs::read_symlink(path("User")), "var/mobile");
  // Resolves through the User link, proving the relative target leads to var/mobile inside the
  // device.
  EXPECT_TRUE(fs::is_directory(path("User/Library/Preferences")));
  EXPECT_TRUE(fs::is_directory(path("tmp")));
  EXPECT_EQ(fs::read_symlink(path("var/db/timezone/localtime")),
            "/usr/share/zoneinfo/America/New_York");

  auto version =
      ns::PropertyList::parse(readFile(path("System/Library/CoreServices/SystemVersion.plist")));
  ASSERT_TRUE(version && version->dictionary());
  EXPECT_EQ(*(*version->dictionary())["ProductVersion"].string(), "14.4");
  EXPECT_EQ(*(*version->dictionary())["ProductName"].string(), "iPhone OS");
  auto preferences = ns::PropertyList::parse(
      readFile(path("var/mobile/Library/Preferences/.GlobalPreferences.plist")));
  ASSERT_TRUE(preferences && preferences->dictionary());
  EXPECT_EQ(*(*preferences->dictionary())["AppleLocale"].string(), "en_US");
}

TEST_F(DemoDeviceTest, AddressBookResolvesTheDemoNumbersAndOwner) {
  // The root must be set before AddressBook::create so the reader opens the device's book and not
  // the host's.
  DeviceRoot root(*folder_);
  auto book = ab::AddressBook::create();
  struct Case {
    const char* address;
    const char* name;
  };
  // Ann's home number is written as "(555) 987-6543" in the book, yet "+15559876543" must find
  // her; the email goes through the same lookup.
  for (const Case& c :
       {Case{"+15551234567", "Ann Example"}, Case{"+15559876543", "Ann Example"},
        Case{"+15553100200", "Bob Sample"}, Case{"bob.sample@work.example.com", "Bob Sample"}}) {
    auto person = book->findPersonMatchingPhoneNumber(c.address);
    ASSERT_TRUE(person) << c.address;
    EXPECT_EQ(person->compositeName(), c.name) << c.address;
  }
  EXPECT_FALSE(book->findPersonMatchingPhoneNumber("+15550001111"));
  ASSERT_TRUE(book->me());
  EXPECT_EQ(book->me()->compositeName(), "Alex Owner");
}

TEST_F(DemoDeviceTest, ChatsFormTheExpectedConversations) {
  auto db = messages();
  ASSERT_TRUE(db);
  struct Case {
    std::string guid;
    int style;
    int64_t handles;
    const char* displayName;
  };
  // In these rows the one-to-one chats have style 45 and the groups 43; handles counts the
  // participants other than the owner.
  const Case cases[] = {
      {demo::firstConversationGuid(), 45, 1, nullptr},
      {"SMS;-;+15551234567", 45, 1, nullptr},
      {"iMessage;+;chat471120398562846112", 43, 3, "Weekend Plans"},
      {demo::detail::kBookClubChatGuid, 43, 2, demo::detail::kBookClubChatName},
  };
  // The count must equal the cases, so any extra chat fails here.
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM chat"), std::ssize(cases));
  for (const Case& c : cases) {
    sqlite::Statement chat(*db, "SELECT style, display_name, ROWID FROM chat WHERE guid = ?");
    chat.bind(1, c.guid);
    ASSERT_EQ(chat.step(), sqlite::Statement::Step::Row) << c.guid;
    EXPECT_EQ(chat.int64(0), c.style) << c.guid;
    EXPECT_EQ(chat.text(1).has_value(), c.displayName != nullptr) << c.guid;
    if (c.displayName) {
      EXPECT_EQ(*chat.text(1), c.displayName);
    }
    std::string id = std::to_string(chat.int64(2));
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM chat_handle_join WHERE chat_id = " + id), c.handles);
    // Each chat must hold more than one message.
    EXPECT_GT(count(*db, "SELECT COUNT(*) FROM chat_message_join WHERE chat_id = " + id), 1);
  }
  // Every group participant and the owner speak in the group.
  EXPECT_EQ(count(*db,
                  "SELECT COUNT(DISTINCT m.handle_id) FROM message m JOIN chat_message_join j ON "
                  "j.message_id = m.ROWID JOIN chat c ON c.ROWID = j.chat_id WHERE c.guid = ?",
                  "iMessage;+;chat471120398562846112"),
            4);

  // The product's reader groups Ann's iMessage and SMS chats into one conversation.
  DeviceRoot root(*folder_);
  auto conversations =
      ck::loadConversations(ck::kMessageDatabasePath, *ab::AddressBook::create(), 14);
  std::map<std::string, std::set<std::string>> guidsByName;
  for (const auto& conversation : conversations) {
    for (const auto& guid : conversation->chat().guids)
      guidsByName[conversation->displayName()].insert(guid);
  }
  // Three names: Ann's two chats merged into one, Weekend Plans, and Book Club.
  EXPECT_EQ(guidsByName.size(), 3u);
  EXPECT_EQ(guidsByName[demo::firstConversationName()],
            (std::set<std::string>{demo::firstConversationGuid(), "SMS;-;+15551234567"}));
  EXPECT_EQ(guidsByName["Weekend Plans"].size(), 1u);
  // Long enough for the transcript to load earlier messages twice.
  EXPECT_EQ(count(*db,
                  "SELECT COUNT(*) FROM chat_message_join j JOIN chat c ON c.ROWID = j.chat_id "
                  "WHERE c.guid = ?",
                  demo::detail::kBookClubChatGuid),
            demo::detail::kBookClubMessages);
}

TEST_F(DemoDeviceTest, FirstConversationHoldsTheAwkwardCases) {
  auto db = messages();
  ASSERT_TRUE(db);
  // Both of Ann's one-to-one chats share her number as chat_identifier and style 45, so this
  // covers the iMessage and the SMS chat together.
  const std::string inFirst =
      " FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID JOIN chat c ON "
      "c.ROWID = j.chat_id WHERE c.chat_identifier = ? AND c.style = 45";
  const std::string ann = "+15551234567";
  struct Case {
    const char* what;
    const char* condition;
  };
  for (const Case& c : {
           // Each condition must match at least one message; instr gives 0 when a character is
           // absent, so the ANDed positions require every listed character.
           Case{"own messages", "m.is_from_me = 1 AND m.handle_id = 0"},
           Case{"Ann's messages", "m.is_from_me = 0 AND m.handle_id > 0"},
           Case{"an SMS", "m.service = 'SMS'"},
           Case{"a long message", "length(m.text) > 3000"},
           Case{"commas, quotes and line feeds",
                "instr(m.text, ',') AND instr(m.text, '\"') AND instr(m.text, char(10))"},
           Case{"an emoji", "instr(m.text, char(127881))"},
           Case{"a message on 31 December in New York",
                "date(m.date / 1000000000 + 978307200, 'unixepoch', '-5 hours') = '2025-12-31'"},
           Case{"a message on 1 January in New York",
                "date(m.date / 1000000000 + 978307200, 'unixepoch', '-5 hours') = '2026-01-01'"},
           Case{"an attachment-only message",
                "m.cache_has_attachments = 1 AND m.text = char(65532)"},
       }) {
    EXPECT_GT(count(*db, "SELECT COUNT(*)" + inFirst + " AND " + c.condition, ann), 0) << c.what;
  }
  // Nothing of the conversation falls outside the New Year's night and day.
  EXPECT_EQ(count(*db,
                  "SELECT COUNT(*)" + inFirst +
                      " AND date(m.date / 1000000000 + 978307200, 'unixepoch', '-5 hours') NOT IN "
                      "('2025-12-31', '2026-01-01')",
                  ann),
            0);
}

// Opens the file with its usual reader; an empty string means it opened.
std::string openAsMimeType(const fs::path& file, const std::string& mimeType) {
  // Read up front for the audio and movie branches, which check header bytes rather than decoding.
  std::string bytes = readFile(file);
  if (mimeType.starts_with("image/")) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
    if (!pixbuf) {
      std::string message = error ? error->message : "no picture";
      g_clear_error(&error);
      return message;
    }
    // A picture that decodes but is smaller than 100 by 100 pixels still fails.
    bool sized = gdk_pixbuf_get_width(pixbuf) >= 100 && gdk_pixbuf_get_height(pixbuf) >= 100;
    g_object_unref(pixbuf);
    return sized ? "" : "picture too small";
  }
  if (mimeType == "application/pdf") {
    GError* error = nullptr;
    // poppler opens URIs, so the path is made absolute and turned into a file URI first.
    gchar* uri = g_filename_to_uri(fs::absolute(file).c_str(), nullptr, nullptr);
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!document) {
      std::string message = error ? error->message : "no document";
      g_clear_error(&error);
      return message;
    }
    int pages = poppler_document_get_n_pages(document);
    PopplerPage* page = poppler_document_get_page(document, 0);
    gchar* text = page ? poppler_page_get_text(page) : nullptr;
    // The single page must carry "New Year" as text, which shows the text was drawn as text rather
    // than as an image.
    bool hasText = text && std::string(text).find("New Year") != std::string::npos;
    g_free(text);
    if (page) g_object_unref(page);
    g_object_unref(document);
    if (pages != 1) return "pages: " + std::to_string(pages);
    return hasText ? "" : "page has no text";
  }
  if (mimeType == "audio/x-caf") {
    // File header, then the audio description chunk naming linear PCM.
    bool ok = bytes.size() > 8000 && bytes.compare(0, 4, "caff") == 0 &&
              bytes.compare(8, 4, "desc") == 0 && bytes.compare(28, 4, "lpcm") == 0 &&
              bytes.find("data") != std::string::npos;
    return ok ? "" : "not a CAF file";
  }
  if (mimeType == "video/quicktime") {
    // The brand sits after the first box's 4-byte size and "ftyp"; the other boxes are only
    // searched for, not parsed.
    bool ok = bytes.compare(4, 8, "ftypqt  ") == 0 && bytes.find("moov") != std::string::npos &&
              bytes.find("mvhd") != std::string::npos && bytes.find("stsd") != std::string::npos;
    return ok ? "" : "not a QuickTime movie";
  }
  // Any other type fails, so a new kind of attachment needs a branch here.
  return "unexpected type " + mimeType;
}

TEST_F(DemoDeviceTest, AttachmentFilesLieWhereTheDatabaseSaysAndOpen) {
  auto db = messages();
  ASSERT_TRUE(db);
  sqlite::Statement attachments(
      *db,
      "SELECT a.filename, a.mime_type, m.cache_has_attachments FROM attachment a JOIN "
      "message_attachment_join j ON j.attachment_id = a.ROWID JOIN message m ON m.ROWID = "
      "j.message_id");
  std::set<std::string> mimeTypes;
  while (attachments.step() == sqlite::Statement::Step::Row) {
    std::string filename(*attachments.text(0));
    std::string mimeType(attachments.text(1).value_or(""));
    mimeTypes.insert(mimeType);
    EXPECT_EQ(attachments.int64(2), 1) << filename;
    // The stored path starts with "~", which stands for the mobile user's home in the device.
    ASSERT_TRUE(filename.starts_with("~/Library/SMS/Attachments/")) << filename;
    // substr(1) drops the "~", e.g. "~/Library/SMS/Attachments/x.jpg" becomes
    // var/mobile/Library/SMS/Attachments/x.jpg under the device folder.
    fs::path file = path("var/mobile" + filename.substr(1));
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    // The same file must also be reachable through the User link.
    EXPECT_TRUE(fs::is_regular_file(path("User" + filename.substr(1)))) << filename;
    EXPECT_EQ(openAsMimeType(file, mimeType), "") << filename;
  }
  // HEIC is not required, since the photo is only made as HEIC when the host has heif-enc.
  for (const char* required :
       {"image/jpeg", "image/png", "application/pdf", "audio/x-caf", "video/quicktime"}) {
    EXPECT_TRUE(mimeTypes.count(required)) << required;
  }
}

TEST(DemoDeviceBuild, LeavesAnExistingMessageDatabaseAlone) {
  TemporaryFolder scratch;
  const std::string& folder = scratch.path();
  bool created = false;
  std::string error;
  ASSERT_TRUE(demo::buildDemoDevice(folder, {}, &created, &error)) << error;
  ASSERT_TRUE(created);
  fs::path database = fs::path(folder) / "var/mobile/Library/SMS/sms.db";
  std::string before = readFile(database);
  auto modified = fs::last_write_time(database);

  // The second build, with different options, must leave the database untouched: the same bytes,
  // the same modification time, and no leftover ".building" file beside it.
  ASSERT_TRUE(demo::buildDemoDevice(folder, {.generatedMessages = 10}, &created, &error)) << error;
  EXPECT_FALSE(created);
  EXPECT_EQ(readFile(database), before);
  EXPECT_EQ(fs::last_write_time(database), modified);
  EXPECT_FALSE(fs::exists(database.string() + ".building"));
}

TEST(DemoDeviceBuild, CopiedPhoneFolderWithOnlyAMessageDatabaseGetsNothingAdded) {
  TemporaryFolder scratch;
  const std::string& folder = scratch.path();
  fs::create_directories(fs::path(folder) / "var/mobile/Library/SMS");
  std::ofstream(fs::path(folder) / "var/mobile/Library/SMS/sms.db") << "copied from a phone";
  // created starts true so that the check below proves the builder set it to false.
  bool created = true;
  std::string error;
  ASSERT_TRUE(demo::buildDemoDevice(folder, {}, &created, &error)) << error;
  EXPECT_FALSE(created);
  EXPECT_EQ(readFile(fs::path(folder) / "var/mobile/Library/SMS/sms.db"), "copied from a phone");
  // A folder that already has a message database gets neither an address book nor system files.
  EXPECT_FALSE(fs::exists(fs::path(folder) / "var/mobile/Library/AddressBook"));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "System"));
}

TEST(DemoDeviceBuild, FailsWithOneLineWhenTheFolderCannotBeMade) {
  TemporaryFolder scratch;
  const std::string& folder = scratch.path();
  std::ofstream(fs::path(folder) / "file") << "in the way";
  bool created = true;
  std::string error;
  // A regular file stands where a folder must be made, so creating the device folder fails; the
  // message must name that path and fit on one line.
  EXPECT_FALSE(demo::buildDemoDevice(folder + "/file/device", {}, &created, &error));
  EXPECT_FALSE(created);
  EXPECT_NE(error.find(folder + "/file/device"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(DemoDeviceBuild, GeneratedConversationHasExactlyTheMessagesAsked) {
  TemporaryFolder scratch;
  const std::string& folder = scratch.path();
  bool created = false;
  std::string error;
  ASSERT_TRUE(demo::buildDemoDevice(folder, {.generatedMessages = 1000}, &created, &error))
      << error;
  ASSERT_TRUE(created);
  auto db = openReadOnly(fs::path(folder) / "var/mobile/Library/SMS/sms.db");
  ASSERT_TRUE(db);
  const std::string inGenerated =
      " FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID JOIN chat c ON "
      "c.ROWID = j.chat_id WHERE c.display_name = ?";
  EXPECT_EQ(count(*db, "SELECT COUNT(*)" + inGenerated, "Generated"), 1000);
  EXPECT_EQ(count(*db,
                  "SELECT COUNT(*) FROM chat_handle_join WHERE chat_id = (SELECT ROWID FROM chat "
                  "WHERE display_name = ?)",
                  "Generated"),
            50);
  // 51 distinct senders: the 50 handles plus the owner's handle_id 0.
  EXPECT_EQ(count(*db, "SELECT COUNT(DISTINCT m.handle_id)" + inGenerated, "Generated"), 51);
  EXPECT_EQ(
      count(*db,
            "SELECT COUNT(*)" + inGenerated +
                " AND (length(CAST(m.text AS BLOB)) < 30 OR length(CAST(m.text AS BLOB)) > 120)",
            "Generated"),
      0);
  // A few seconds between neighbours, in insertion order.
  EXPECT_EQ(count(*db,
                  "SELECT COUNT(*) FROM (SELECT m.date - LAG(m.date) OVER (ORDER BY m.ROWID) AS d" +
                      inGenerated + ") WHERE d < 1000000000 OR d > 8000000000",
                  "Generated"),
            0);
  // Half of the senders have a card.
  auto book =
      openReadOnly(fs::path(folder) / "var/mobile/Library/AddressBook/AddressBook.sqlitedb");
  ASSERT_TRUE(book);
  // Ann, Bob and the owner, plus the 25 generated senders that get a card.
  EXPECT_EQ(count(*book, "SELECT COUNT(*) FROM ABPerson"), 3 + 25);
}

}  // namespace

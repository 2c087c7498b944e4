// Backups written by the test writer, restored: both forms whole, then each kind of bad input.
#include "platform/backup/Restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/backup/BackupWriter.h"
#include "platform/foundation/PropertyList.h"

namespace backup {
namespace {

namespace fs = std::filesystem;

// The password for every encrypted backup the tests write and for unlocking it.
constexpr const char* kPassword = "correct horse";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& path, std::string_view bytes) {
  // Truncates first, so rewriting with fewer bytes leaves nothing of the old contents.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Deterministic bytes from a seed, so each file has distinct, known contents that the checks can
// compare against.
std::string noise(size_t size, unsigned seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245 + 12345;
    out[i] = static_cast<char>(seed >> 16);
  }
  return out;
}

// Rewrites one of the backup's property lists.
void editPlist(const fs::path& path, const std::function<void(ns::Dictionary&)>& edit) {
  auto value = ns::PropertyList::parse(slurp(path));
  ASSERT_TRUE(value && value->dictionary());
  ns::Dictionary dictionary = *value->dictionary();
  edit(dictionary);
  // Written back in binary form, whatever form it was read in.
  spit(path, *ns::PropertyList::serialize(dictionary, ns::PropertyList::Format::Binary));
}

// Edits one data value of Manifest.plist: the keybag by default, or the manifest key when it is
// named.
void editKeybag(const fs::path& backup, const std::function<void(std::string&)>& edit,
                const char* key = "BackupKeyBag") {
  editPlist(backup / "Manifest.plist", [&](ns::Dictionary& manifest) {
    std::string bytes = manifest[key].data()->bytes;
    edit(bytes);
    manifest.set(key, ns::Data{bytes});
  });
}

// Where a tag's value starts in a keybag (the last block with that tag).
size_t lastValueOf(const std::string& keybag, std::string_view tag) {
  // The 8 skips the 4-byte tag and the 4-byte length. Taking the last match lands on the last
  // class key for tags that each class key repeats.
  return keybag.rfind(std::string(tag)) + 8;
}

struct File {
  const char* domain;
  const char* path;
  std::string contents;
  const char* restoredAt;  // null: not restored
};

// The parameter is whether the backup is encrypted, so each case runs on both forms.
class RestoreTest : public ::testing::TestWithParam<bool> {
 public:  // the cases' steps reach the folders
  // A new folder per test from mkdtemp, which fills in the X's. The backup and the device folder
  // both live inside it, and the destructor removes it all.
  fs::path scratch = [] {
    std::string pattern = (fs::temp_directory_path() / "vexlo-backup-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  fs::path backupFolder = scratch / "backup";
  fs::path device = scratch / "phone";
  ~RestoreTest() override { fs::remove_all(scratch); }

  bool encrypted() const { return GetParam(); }

  // Eight entries are restored. The last three are not: a HomeDomain file the table does not name,
  // an unknown domain, and an SMS file outside the table.
  const std::vector<File> contents = {
      {"HomeDomain", "Library/SMS/sms.db", noise(5000, 1), "var/mobile/Library/SMS/sms.db"},
      {"HomeDomain", "Library/SMS/sms.db-wal", noise(17, 2), "var/mobile/Library/SMS/sms.db-wal"},
      // Several pieces of the copy, and not a whole number of cipher blocks.
      {"MediaDomain", "Library/SMS/Attachments/ab/01/IMG_0001.JPG", noise((3 << 20) + 5, 3),
       "var/mobile/Library/SMS/Attachments/ab/01/IMG_0001.JPG"},
      {"MediaDomain", "Library/SMS/Attachments/ab/01/empty.txt", "",
       "var/mobile/Library/SMS/Attachments/ab/01/empty.txt"},
      {"HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", noise(16, 4),
       "var/mobile/Library/AddressBook/AddressBook.sqlitedb"},
      {"HomeDomain", "Library/CallHistoryDB/CallHistory.storedata", noise(300, 5),
       "var/mobile/Library/CallHistoryDB/CallHistory.storedata"},
      {"WirelessDomain", "Library/CallHistory/call_history.db", noise(100, 6),
       "var/wireless/Library/CallHistory/call_history.db"},
      {"HomeDomain", "Library/Preferences/.GlobalPreferences.plist", noise(64, 7),
       "var/mobile/Library/Preferences/.GlobalPreferences.plist"},
      {"HomeDomain", "Library/Notes/notes.sqlite", noise(50, 8), nullptr},
      {"CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", noise(50, 9), nullptr},
      {"HomeDomain", "Library/SMS/other.db", noise(10, 10), nullptr},
  };

  // The version and build are what the system version check reads back; the folder entries match
  // no restored path.
  backup_test::BackupWriter writer() const {
    backup_test::WriterOptions options;
    options.productVersion = "12.5";
    options.buildVersion = "16H20";
    if (encrypted()) options.password = kPassword;
    backup_test::BackupWriter out(options);
    out.addFolder("HomeDomain", "");
    out.addFolder("HomeDomain", "Library/SMS");
    for (const File& file : contents) out.addFile(file.domain, file.path, file.contents);
    return out;
  }
  void writeBackup(backup_test::BackupWriter out) {
    std::string error;
    ASSERT_TRUE(out.write(backupFolder, &error)) << error;
  }
  // The backup stores a file under the first two characters of its fileID.
  fs::path stored(const char* domain, const char* path) const {
    const std::string id = backup_test::BackupWriter::fileID(domain, path);
    return backupFolder / id.substr(0, 2) / id;
  }

  // Opens, unlocks and restores; the first failing step's line, or the result.
  RestoreResult restore(const RestoreOptions& options = {}) {
    // A failed open or unlock comes back as a result that is not restored and carries its message,
    // so the cases compare one error line whichever step refused.
    std::string error;
    auto backup = Backup::open(backupFolder, &error);
    if (backup && backup->encrypted() &&
        backup->unlock(kPassword, &error) != Keybag::Unlock::Unlocked) {
      backup.reset();
    }
    if (!backup) return RestoreResult{false, error, 0, 0, {}};
    return restoreBackup(*backup, device, options);
  }

  // Nothing beside the backup: no device folder, no temporary folder.
  void expectNothingWritten() {
    // Only the backup may remain in scratch: neither the device folder nor a temporary folder
    // beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch)) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"backup"});
  }
};

TEST_P(RestoreTest, EveryFileTheProductReadsArrivesWholeAndNothingElse) {
  writeBackup(writer());
  std::vector<std::pair<int64_t, int64_t>> planned, progress;
  RestoreOptions options;
  options.planned = [&](int64_t f, int64_t b) { planned.emplace_back(f, b); };
  options.progress = [&](int64_t f, int64_t b) { progress.emplace_back(f, b); };
  RestoreResult result = restore(options);
  ASSERT_TRUE(result.restored) << result.error;
  EXPECT_TRUE(result.missing.empty());

  int64_t files = 0, bytes = 0;
  for (const File& file : contents) {
    if (!file.restoredAt) continue;
    ++files;
    bytes += static_cast<int64_t>(file.contents.size());
    EXPECT_EQ(slurp(device / file.restoredAt), file.contents) << file.path;
  }
  EXPECT_EQ(result.files, files);
  EXPECT_EQ(result.bytes, bytes);
  // planned is called once, before the first file, with the same totals the restore ends with.
  ASSERT_EQ(planned.size(), 1u);
  EXPECT_EQ(planned[0], std::make_pair(files, bytes));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), std::make_pair(files, bytes));

  // Only those files, the folders they need and the system version; no manifest copy.
  std::vector<std::string> everything;
  for (const auto& entry : fs::recursive_directory_iterator(device)) {
    if (entry.is_regular_file()) everything.push_back(fs::relative(entry.path(), device).string());
  }
  // One more than the restored files, for SystemVersion.plist; no manifest copy or other file may
  // appear.
  EXPECT_EQ(everything.size(), static_cast<size_t>(files) + 1);
  auto version =
      ns::PropertyList::parse(slurp(device / "System/Library/CoreServices/SystemVersion.plist"));
  ASSERT_TRUE(version && version->dictionary());
  EXPECT_EQ(*(*version->dictionary())["ProductVersion"].string(), "12.5");
  EXPECT_EQ(*(*version->dictionary())["ProductBuildVersion"].string(), "16H20");

  // The encrypted form stores no file as it is.
  if (encrypted()) {
    // The encrypted backup must not store the plain bytes.
    EXPECT_NE(slurp(stored("HomeDomain", "Library/SMS/sms.db")).substr(0, 100),
              contents[0].contents.substr(0, 100));
  }
}

TEST_P(RestoreTest, FilesMissingOrCutShortAreListedAndTheRestIsRestored) {
  writeBackup(writer());
  // The stored attachment is removed, so it is reported missing.
  fs::remove(stored("MediaDomain", "Library/SMS/Attachments/ab/01/IMG_0001.JPG"));
  // An empty file is restored whether or not the backup stores anything for it.
  fs::remove(stored("MediaDomain", "Library/SMS/Attachments/ab/01/empty.txt"));
  const fs::path wal = stored("HomeDomain", "Library/SMS/sms.db-wal");
  // The plain form loses one byte. The encrypted form loses one whole 16-byte block, so what is
  // left still decrypts but gives fewer bytes than recorded.
  fs::resize_file(wal, fs::file_size(wal) - (encrypted() ? 16 : 1));

  RestoreResult result = restore();
  ASSERT_TRUE(result.restored) << result.error;
  EXPECT_EQ(
      result.missing,
      (std::vector<std::string>{
          "var/mobile/Library/SMS/sms.db-wal (shorter in the backup than its recorded size)",
          "var/mobile/Library/SMS/Attachments/ab/01/IMG_0001.JPG (missing from the backup)"}));
  EXPECT_FALSE(fs::exists(device / "var/mobile/Library/SMS/sms.db-wal"));
  EXPECT_EQ(slurp(device / "var/mobile/Library/SMS/sms.db"), contents[0].contents);
  EXPECT_TRUE(fs::is_regular_file(device / "var/mobile/Library/SMS/Attachments/ab/01/empty.txt"));
  // The eight restorable files less the short wal and the missing attachment: 6.
  EXPECT_EQ(result.files, 6);
}

TEST_P(RestoreTest, ARestoreEndedHalfWayLeavesNoDeviceAndNoTemporaryFolder) {
  writeBackup(writer());
  ns::FaultInjectingFileSystem full(ns::posixFileSystem());
  // Writes fail with ENOSPC after 1 MiB, so the 3 MiB attachment cannot be written whole.
  full.failWritesAfter(1 << 20, ENOSPC);
  RestoreOptions fullDisk;
  fullDisk.fileSystem = &full;
  RestoreOptions interrupted;
  int64_t restored = 0;
  interrupted.progress = [&](int64_t files, int64_t) { restored = files; };
  // restored becomes 1 only when the first file is finished, and cancelled is asked before the
  // next one.
  interrupted.cancelled = [&] { return restored > 0; };
  struct {
    const char* name;
    // Refers to the option objects above, which outlive the loop.
    const RestoreOptions& options;
    const char* expected;
  } cases[] = {
      {"a full disk", fullDisk, "No space left on device"},
      {"an interrupt after the first file", interrupted,
       "the restore was interrupted; nothing was restored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreResult result = restore(c.options);
    EXPECT_FALSE(result.restored);
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    expectNothingWritten();
  }
}

struct BadInput {
  const char* name;
  bool encryptedOnly;
  // beforeWriting changes what the writer writes, and afterWriting damages the written backup or
  // the destination; either may be null.
  std::function<void(RestoreTest&, backup_test::BackupWriter&)> beforeWriting;
  std::function<void(RestoreTest&)> afterWriting;
  const char* expected;
};

TEST_P(RestoreTest, BadInputGetsOneClearLineAndWritesNothing) {
  const std::vector<BadInput> cases = {
      {"not a backup", false, nullptr,
       [](RestoreTest& t) {
         fs::remove_all(t.backupFolder);
         // A folder holding no Manifest.plist.
         fs::create_directories(t.backupFolder / "photos");
       },
       "is not a phone backup (it has no Manifest.plist)"},
      {"the older layout", false, nullptr,
       [](RestoreTest& t) {
         fs::remove(t.backupFolder / "Manifest.db");
         // A Manifest.mbdb takes the place of Manifest.db.
         spit(t.backupFolder / "Manifest.mbdb", "mbdb\5\0");
       },
       "older layout (Manifest.mbdb, systems before 10)"},
      {"an unfinished backup", false, nullptr,
       [](RestoreTest& t) {
         editPlist(t.backupFolder / "Status.plist",
                   [](ns::Dictionary& s) { s.set("SnapshotState", "uploading"); });
       },
       "the backup is not finished"},
      {"an absolute path", false,
       [](RestoreTest&, backup_test::BackupWriter& w) {
         // climbsOut refuses the leading slash before any table lookup.
         w.addFile("HomeDomain", "/etc/passwd", "root");
       },
       nullptr, "the backup lists a file outside its folder: HomeDomain-/etc/passwd"},
      {"a path that climbs out", false,
       [](RestoreTest&, backup_test::BackupWriter& w) {
         // The prefix would match the attachments entry, but the ".." components refuse the whole
         // backup first.
         w.addFile("MediaDomain", "Library/SMS/Attachments/../../../../../x", "x");
       },
       nullptr, "the backup lists a file outside its folder"},
      {"a destination that is not empty", false, nullptr,
       [](RestoreTest& t) {
         fs::create_directories(t.device);
         // A file the refused restore must leave untouched.
         spit(t.device / "keep.txt", "mine");
       },
       "is not empty; restore into a new folder"},
      {"a backup without messages", false,
       [](RestoreTest& t, backup_test::BackupWriter& w) {
         // A fresh writer whose only file no entry restores, so the plan is empty.
         w = backup_test::BackupWriter(backup_test::WriterOptions{
             "14.4", "", "Phone",
             t.encrypted() ? std::optional<std::string>(kPassword) : std::nullopt});
         w.addFile("HomeDomain", "Library/Notes/notes.sqlite", "notes");
       },
       nullptr, "the backup holds no messages, address book or call history"},
      {"a keybag cut short", true, nullptr,
       [](RestoreTest& t) {
         // Three bytes short, so the last block's length now runs past the end.
         editKeybag(t.backupFolder, [](std::string& b) { b.resize(b.size() - 3); });
       },
       "the backup's keybag is damaged (a block runs past its end)"},
      {"a tampered round count", true, nullptr,
       [](RestoreTest& t) {
         editKeybag(t.backupFolder, [](std::string& b) {
           // Sets DPIC to the largest 32-bit count, above kMaxPasswordRounds.
           b.replace(lastValueOf(b, "DPIC"), 4, "\xff\xff\xff\xff");
         });
       },
       "the backup's keybag is damaged (round count out of range)"},
      {"a tampered class key", true, nullptr,
       [](RestoreTest& t) {
         // The +5 lands inside the last class key's wrapped bytes, so that key fails its integrity
         // check.
         editKeybag(t.backupFolder, [](std::string& b) { b[lastValueOf(b, "WPKY") + 5] ^= 1; });
       },
       "the backup's keybag is damaged (its class keys do not unwrap alike)"},
      {"an encrypted manifest cut short", true, nullptr,
       [](RestoreTest& t) {
         // Five bytes short leaves a partial block, which finish() refuses.
         fs::resize_file(t.backupFolder / "Manifest.db",
                         fs::file_size(t.backupFolder / "Manifest.db") - 5);
       },
       "the backup's Manifest.db does not decrypt: it is damaged"},
      {"a tampered manifest key", true, nullptr,
       [](RestoreTest& t) {
         // Flips one byte of the manifest key.
         editKeybag(
             t.backupFolder, [](std::string& b) { b[20] ^= 1; }, "ManifestKey");
       },
       "the backup's manifest key is damaged"},
  };
  for (const BadInput& bad : cases) {
    // The keybag and manifest cases have nothing to damage in a plain backup.
    if (bad.encryptedOnly && !encrypted()) continue;
    SCOPED_TRACE(bad.name);
    // Each case starts from an empty scratch folder and a freshly written backup.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    backup_test::BackupWriter out = writer();
    if (bad.beforeWriting) bad.beforeWriting(*this, out);
    writeBackup(out);
    if (bad.afterWriting) bad.afterWriting(*this);
    // Only the not-empty destination case makes a device folder. Its file must survive, and the
    // folder is removed before expectNothingWritten.
    const bool hadDevice = fs::exists(device);
    RestoreResult result = restore();
    EXPECT_FALSE(result.restored);
    EXPECT_NE(result.error.find(bad.expected), std::string::npos) << result.error;
    if (hadDevice) {
      EXPECT_EQ(slurp(device / "keep.txt"), "mine");
      fs::remove_all(device);
    }
    expectNothingWritten();
  }
}

// Names the two runs Plain and Encrypted.
INSTANTIATE_TEST_SUITE_P(Forms, RestoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Encrypted" : "Plain"; });

// A fixture of its own for a case that only exists encrypted; it writes its own one-file backup
// instead of calling writer().
class EncryptedRestoreTest : public RestoreTest {};

TEST_F(EncryptedRestoreTest, AWrongPasswordIsToldApart) {
  backup_test::WriterOptions options;
  options.password = kPassword;
  backup_test::BackupWriter out(options);
  out.addFile("HomeDomain", "Library/SMS/sms.db", "messages");
  writeBackup(out);
  std::string error;
  auto backup = Backup::open(backupFolder, &error);
  ASSERT_TRUE(backup) << error;
  // No class key unwraps with another password's key, which unlock reports as WrongPassword.
  EXPECT_EQ(backup->unlock("incorrect horse", &error), Keybag::Unlock::WrongPassword);
  EXPECT_EQ(error, "wrong password for this backup");
  EXPECT_FALSE(backup->unlocked());
}

}  // namespace
}  // namespace backup

/*
 * Builds a test backup that Backup::open and parseArchivedFile can read. addFile, addFolder and
 * addDevice only collect entries. write then lays out everything: each file under XX/<fileID>, a
 * Files row with a keyed-archive record per entry, and Manifest.plist, Info.plist and
 * Status.plist. With a password, makeKeys derives a key from it and wraps fresh class keys into a
 * keybag. Each file gets a random key wrapped by its class key. Manifest.db is first written
 * plain, then encrypted with a random manifest key wrapped by class 4.
 */
#include "platform/backup/BackupWriter.h"

#include <openssl/evp.h>
#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/backup/Crypto.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sqlite/Database.h"

namespace backup_test {

namespace {

namespace fs = std::filesystem;

// Values of the Files table's flags column.
constexpr int kFlagFile = 1, kFlagFolder = 2;

bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// An unreadable file gives an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates any existing file. The result is the stream's state after flushing, so a failed open
// or write gives false.
bool spit(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// Example: 3 gives the bytes 00 00 00 03.
std::string bigEndian(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string littleEndian(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A keybag element is the tag, then the value's length as 4 big-endian bytes, then the value.
// Example: block("VERS", bigEndian(3)) is "VERS" 00 00 00 04 00 00 00 03, 12 bytes in all.
std::string block(std::string_view tag, std::string_view value) {
  return std::string(tag) + bigEndian(static_cast<uint32_t>(value.size())) + std::string(value);
}

// AES-256-CBC with padding. A key that is not 32 bytes leaves the cipher unusable, and the result
// is empty.
std::string encrypted(std::string_view key, std::string_view plain) {
  backup::CbcCipher cipher(backup::CbcCipher::Direction::Encrypt, key, true);
  std::string out;
  cipher.update(plain, &out);
  cipher.finish(&out);
  return out;
}

// A class description that "$class" references point at, the name followed by its class chain.
plist_t classObject(const char* name, std::initializer_list<const char*> classes) {
  plist_t object = plist_new_dict();
  plist_dict_set_item(object, "$classname", plist_new_string(name));
  plist_t list = plist_new_array();
  for (const char* c : classes) plist_array_append_item(list, plist_new_string(c));
  plist_dict_set_item(object, "$classes", list);
  return object;
}

// The keyed archive of a file's record, as the phone's backup service writes it.
std::string archivedFile(std::string_view relativePath, int64_t size, bool folder,
                         uint32_t protectionClass, const std::string& encryptionKey) {
  // Object indexes are what the UIDs refer to: 0 "$null", 1 the file, 2 the path. With a key, the
  // data object is 3 and its class 4. MBFile's class comes next, at 3 without a key or 5 with one,
  // as tracked by next.
  plist_t objects = plist_new_array();
  plist_array_append_item(objects, plist_new_string("$null"));
  plist_t file = plist_new_dict();
  plist_array_append_item(objects, file);
  plist_array_append_item(objects, plist_new_string(std::string(relativePath).c_str()));
  plist_dict_set_item(file, "RelativePath", plist_new_uid(2));
  uint64_t next = 3;
  if (!encryptionKey.empty()) {
    plist_t data = plist_new_dict();
    plist_dict_set_item(data, "NS.data",
                        plist_new_data(encryptionKey.data(), encryptionKey.size()));
    plist_dict_set_item(data, "$class", plist_new_uid(next + 1));
    plist_array_append_item(objects, data);
    plist_array_append_item(objects,
                            classObject("NSMutableData", {"NSMutableData", "NSData", "NSObject"}));
    plist_dict_set_item(file, "EncryptionKey", plist_new_uid(next));
    next += 2;
  }
  plist_array_append_item(objects, classObject("MBFile", {"MBFile", "NSObject"}));
  plist_dict_set_item(file, "$class", plist_new_uid(next));
  plist_dict_set_item(file, "Size", plist_new_uint(static_cast<uint64_t>(size)));
  plist_dict_set_item(file, "ProtectionClass", plist_new_uint(protectionClass));
  plist_dict_set_item(file, "Mode", plist_new_uint(folder ? 040755 : 0100644));
  plist_dict_set_item(file, "UserID", plist_new_uint(501));
  plist_dict_set_item(file, "GroupID", plist_new_uint(501));
  plist_dict_set_item(file, "LastModified", plist_new_uint(1609459200));
  plist_dict_set_item(file, "Birth", plist_new_uint(1609459200));
  plist_dict_set_item(file, "Flags", plist_new_uint(0));

  plist_t archive = plist_new_dict();
  plist_dict_set_item(archive, "$version", plist_new_uint(100000));
  plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
  plist_t top = plist_new_dict();
  // The root refers to index 1, the file dictionary, which parseArchivedFile resolves through
  // "$top".
  plist_dict_set_item(top, "root", plist_new_uid(1));
  plist_dict_set_item(archive, "$top", top);
  plist_dict_set_item(archive, "$objects", objects);
  char* bytes = nullptr;
  uint32_t length = 0;
  // The tree is serialized into a buffer libplist allocates. Freeing archive also frees objects
  // and top, which were set into it.
  plist_to_bin(archive, &bytes, &length);
  std::string out(bytes, length);
  plist_to_bin_free(bytes);
  plist_free(archive);
  return out;
}

// The class keys of an encrypted backup and the keybag that holds them wrapped.
struct Keys {
  // Class number to its raw 32-byte key.
  std::map<uint32_t, std::string> classKeys;
  std::string keybag;
};

Keys makeKeys(const WriterOptions& options) {
  Keys keys;
  // The password key comes from two steps: PBKDF2-SHA256 over the password with passwordSalt and
  // passwordRounds, then PBKDF2-SHA1 over that result with salt and keyRounds.
  const std::string salt = backup::randomBytes(20), passwordSalt = backup::randomBytes(20);
  auto first = backup::pbkdf2(backup::Digest::SHA256, *options.password, passwordSalt,
                              options.passwordRounds, 32);
  auto passwordKey =
      backup::pbkdf2(backup::Digest::SHA1, first.value_or(""), salt, options.keyRounds, 32);
  // DPSL and DPIC record the first step's salt and rounds, and SALT and ITER the second's, so a
  // reader can repeat the derivation.
  keys.keybag = block("VERS", bigEndian(3)) + block("TYPE", bigEndian(1)) +
                block("UUID", backup::randomBytes(16)) + block("HMCK", backup::randomBytes(40)) +
                block("WRAP", bigEndian(0)) + block("SALT", salt) +
                block("ITER", bigEndian(options.keyRounds)) + block("DPWT", bigEndian(1)) +
                block("DPIC", bigEndian(options.passwordRounds)) + block("DPSL", passwordSalt);
  // Classes 1 to 11 except 5, ten keys in all. Each is wrapped with the password key into a
  // 40-byte WPKY after its own UUID, CLAS, WRAP and KTYP blocks.
  for (uint32_t cls = 1; cls <= 11; ++cls) {
    if (cls == 5) continue;  // no key for that class in a backup's bag
    keys.classKeys[cls] = backup::randomBytes(32);
    keys.keybag +=
        block("UUID", backup::randomBytes(16)) + block("CLAS", bigEndian(cls)) +
        block("WRAP", bigEndian(2)) + block("KTYP", bigEndian(0)) +
        block("WPKY", backup::wrapKey(passwordKey.value_or(""), keys.classKeys[cls]).value_or(""));
  }
  return keys;
}

}  // namespace

BackupWriter::BackupWriter(WriterOptions options) : options_(std::move(options)) {}

std::string BackupWriter::fileID(std::string_view domain, std::string_view relativePath) {
  const std::string name = std::string(domain) + "-" + std::string(relativePath);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(name.data(), name.size(), digest, &length, EVP_sha1(), nullptr);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

void BackupWriter::addFile(std::string domain, std::string relativePath, std::string contents,
                           uint32_t protectionClass) {
  // Entries keep the order they were added in. Adding the same domain and path twice gives the
  // same fileID, and the second insert then fails on the primary key.
  entries_.push_back(
      {std::move(domain), std::move(relativePath), std::move(contents), false, protectionClass});
}

void BackupWriter::addFolder(std::string domain, std::string relativePath) {
  // Folders carry no contents and always class 3.
  entries_.push_back({std::move(domain), std::move(relativePath), {}, true, 3});
}

bool BackupWriter::addDevice(const std::string& hostFolder, std::string* error) {
  struct Root {
    const char* folder;
    const char* domain;
  };
  // A root missing from the host folder is skipped. Each present one becomes its domain with an
  // empty relative path.
  for (const Root& root :
       {Root{"var/mobile", "HomeDomain"}, Root{"var/wireless", "WirelessDomain"}}) {
    const fs::path base = fs::path(hostFolder) / root.folder;
    std::error_code ec;
    if (!fs::is_directory(base, ec)) continue;
    addFolder(root.domain, "");
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      const std::string relative = fs::relative(it->path(), base).string();
      // Only a "Containers" directly under the root matches, since relative is the whole relative
      // path. Its subtree is not entered.
      if (relative == "Containers") {
        it.disable_recursion_pending();
        continue;
      }
      // A prefix match, so the Attachments folder itself and everything beneath it go to
      // MediaDomain, with class 4 for files.
      const bool media = relative.starts_with("Library/SMS/Attachments");
      const std::string domain = media ? "MediaDomain" : root.domain;
      // Checked before is_directory, which follows links, so a link to a folder is not added as
      // one.
      if (it->is_symlink()) continue;
      if (it->is_directory()) {
        addFolder(domain, relative);
      } else if (it->is_regular_file()) {
        addFile(domain, relative, slurp(it->path()), media ? 4 : 3);
      }
    }
    // An iteration error ends the loop and fails the whole call.
    if (ec) return fail(error, "cannot read " + base.string() + ": " + ec.message());
  }
  return true;
}

bool BackupWriter::write(const std::string& folder, std::string* error) const {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(error, "cannot create " + folder + ": " + ec.message());
  const bool encrypt = options_.password.has_value();
  Keys keys;
  if (encrypt) keys = makeKeys(options_);

  // When encrypting, the database is built under a temporary name, encrypted into Manifest.db
  // later, and then removed.
  const std::string plainManifest = folder + (encrypt ? "/Manifest.plain.db" : "/Manifest.db");
  std::string failure;
  auto db = sqlite::Database::open(plainManifest, sqlite::Database::Mode::ReadWriteCreate, 2000,
                                   &failure);
  // The schema goes first. BEGIN then puts all inserts in one transaction, committed after the
  // loop.
  if (!db || !db->exec("CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, "
                       "relativePath TEXT, flags INTEGER, file BLOB);"
                       "CREATE INDEX FilesDomainIdx ON Files(domain);"
                       "CREATE INDEX FilesRelativePathIdx ON Files(relativePath);"
                       "CREATE INDEX FilesFlagsIdx ON Files(flags);"
                       "CREATE TABLE Properties (key TEXT PRIMARY KEY, value BLOB);"
                       "BEGIN")) {
    return fail(error, "cannot create the manifest: " + (db ? db->errorMessage() : failure));
  }
  sqlite::Statement insert(*db, "INSERT INTO Files VALUES (?, ?, ?, ?, ?)");
  for (const Entry& entry : entries_) {
    const std::string id = fileID(entry.domain, entry.relativePath);
    std::string key;
    if (!entry.folder) {
      // The key written to the record is the 4-byte little-endian class plus the 40-byte wrapped
      // file key, 44 bytes, the length parseArchivedFile requires.
      std::string stored = entry.contents;
      if (encrypt) {
        const std::string fileKey = backup::randomBytes(32);
        key = littleEndian(entry.protectionClass) +
              backup::wrapKey(keys.classKeys[entry.protectionClass], fileKey).value_or("");
        stored = encrypted(fileKey, entry.contents);
      }
      // A folder that could not be created shows up as spit's failure below.
      fs::create_directories(fs::path(folder) / id.substr(0, 2), ec);
      if (!spit(fs::path(folder) / id.substr(0, 2) / id, stored)) {
        return fail(error, "cannot write the backup's file " + id);
      }
    }
    // Size is always the plain contents' length, even when the stored file is encrypted.
    const std::string record =
        archivedFile(entry.relativePath, static_cast<int64_t>(entry.contents.size()), entry.folder,
                     entry.protectionClass, key);
    // One prepared statement serves every row. reset clears the previous step before binding.
    insert.reset();
    if (!insert.bind(1, id) || !insert.bind(2, entry.domain) ||
        !insert.bind(3, entry.relativePath) ||
        !insert.bind(4, int64_t{entry.folder ? kFlagFolder : kFlagFile}) ||
        !insert.bindBlob(5, {reinterpret_cast<const uint8_t*>(record.data()), record.size()}) ||
        insert.step() != sqlite::Statement::Step::Done) {
      return fail(error, "cannot write the manifest: " + db->errorMessage());
    }
  }
  if (!db->exec("COMMIT")) return fail(error, "cannot write the manifest: " + db->errorMessage());
  // The database is closed here so its file is complete before it is read back for encryption.
  db.reset();

  ns::Dictionary lockdown{{"ProductVersion", options_.productVersion},
                          {"BuildVersion", options_.buildVersion},
                          {"DeviceName", options_.deviceName},
                          {"ProductType", "iPhone12,1"},
                          {"UniqueDeviceID", "00008030-001A2B3C4D5E6F70"}};
  ns::Dictionary manifest{{"Version", "10.0"},
                          {"IsEncrypted", encrypt},
                          {"Date", ns::Date::now()},
                          {"SystemDomainsVersion", "24.0"},
                          {"WasPasscodeSet", false},
                          {"Lockdown", lockdown},
                          {"Applications", ns::Dictionary{}}};
  if (encrypt) {
    const std::string manifestKey = backup::randomBytes(32);
    manifest.set("BackupKeyBag", ns::Data{keys.keybag});
    // Wrapped by class 4, with that class as the little-endian prefix, since Backup::unlock reads
    // the class from the first 4 bytes.
    manifest.set(
        "ManifestKey",
        ns::Data{littleEndian(4) + backup::wrapKey(keys.classKeys[4], manifestKey).value_or("")});
    const bool written =
        spit(folder + "/Manifest.db", encrypted(manifestKey, slurp(plainManifest)));
    // The plain copy is removed whether or not the write succeeded.
    fs::remove(plainManifest, ec);
    if (!written) return fail(error, "cannot write the encrypted manifest");
  }
  ns::Dictionary info{{"Device Name", options_.deviceName},
                      {"Display Name", options_.deviceName},
                      {"Product Version", options_.productVersion},
                      {"Build Version", options_.buildVersion},
                      {"Product Type", "iPhone12,1"},
                      {"Target Type", "Device"},
                      {"Last Backup Date", ns::Date::now()}};
  ns::Dictionary status{{"Version", "3.3"},
                        {"BackupState", "new"},
                        {"IsFullBackup", false},
                        {"SnapshotState", "finished"},
                        {"Date", ns::Date::now()}};
  using ns::PropertyList::Format;
  // Manifest.plist and Status.plist are binary and Info.plist is XML. Status says "finished",
  // which Backup::open requires when SnapshotState is present.
  for (const auto& [name, contents, format] :
       {std::tuple{"Manifest.plist", manifest, Format::Binary},
        std::tuple{"Info.plist", info, Format::XML},
        std::tuple{"Status.plist", status, Format::Binary}}) {
    auto bytes = ns::PropertyList::serialize(contents, format);
    if (!bytes || !spit(fs::path(folder) / name, *bytes)) {
      return fail(error, std::string("cannot write ") + name);
    }
  }
  return true;
}

}  // namespace backup_test

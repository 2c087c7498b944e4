/*
 * Restores a backup into a device folder in fixed steps run by Restorer::run(). It checks the
 * destination and that an encrypted backup is unlocked, then makes a temporary folder beside the
 * destination. It reads the manifest into a plan, decrypting a copy when there is a manifest key,
 * and copies and decrypts each planned file in 1 MiB pieces. Finally it writes SystemVersion.plist
 * and renames the temporary folder into place. A failing step records its line in failure_ and
 * returns false, which stops the chain and removes the temporary folder; files the backup cannot
 * give whole are listed in missing instead.
 */
#include "platform/backup/Restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/backup/ArchivedFile.h"
#include "platform/backup/Crypto.h"
#include "platform/backup/DevicePaths.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sqlite/Database.h"

namespace backup {

namespace {

// One read from a backup file: 1 MiB.
constexpr size_t kChunk = size_t{1} << 20;
constexpr const char* kManifestCopy = ".Manifest.db";
// The manifest's flags value for a file; rows with any other value are skipped.
constexpr int kFlagFile = 1;

// Drops trailing slashes so "a/b//" becomes "a/b" and parent_path works on it; "/" stays "/".
std::string trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// A bare name such as "phone" has an empty parent, which becomes "." so the temporary folder goes
// into the working folder.
std::string parentOf(const std::string& folder) {
  std::string parent = std::filesystem::path(folder).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Everything before the last slash; a target always has one, since temporary_ is a parent, a slash
// and a name.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// A path of the backup's manifest that leaves its domain's folder.
bool climbsOut(std::string_view path) {
  if (path.starts_with('/')) return true;
  size_t start = 0;
  // Walks each component, including an empty last one; after the last slash start passes size and
  // the loop ends. "a/../b" climbs out, "a/..b" does not.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(start, slash - start) == "..") return true;
    start = slash + 1;
  }
  return false;
}

// A file of the backup opened for reading; links and other non-files are refused.
class Source {
 public:
  // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps the open of a
  // FIFO from waiting for a writer. fstat then refuses anything that is not a regular file.
  explicit Source(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
    struct stat info;
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Source() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // The next piece; empty at the end. False on a read error.
  bool read(std::string* piece) {
    // Grows the buffer to a whole chunk for read, then shrinks it to what arrived, so 0 bytes
    // leaves it empty as the end mark; a read cut by a signal is retried.
    piece->resize(kChunk);
    for (;;) {
      ssize_t n = ::read(fd_, piece->data(), kChunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      piece->resize(static_cast<size_t>(n));
      return true;
    }
  }

 private:
  int fd_;
};

struct Planned {
  std::string fileID, devicePath;
  ArchivedFile file;
};

class Restorer {
 public:
  // With no injected file system the host's POSIX one is used. The destination is trimmed once so
  // every later path is built from the same form.
  Restorer(const Backup& backup, std::string destination, const RestoreOptions& options)
      : backup_(backup),
        destination_(trimmed(std::move(destination))),
        options_(options),
        fs_(options.fileSystem ? *options.fileSystem : ns::posixFileSystem()) {}

  RestoreResult run() {
    // The destination and the lock are checked before anything is created, so these failures leave
    // nothing to remove.
    if (auto problem = destinationProblem(destination_)) return failed(*problem);
    if (backup_.encrypted() && !backup_.unlocked()) return failed("the backup is locked");
    // The temporary folder is made in the destination's parent folder, where placeFolder renames
    // it.
    temporary_ = parentOf(destination_) + "/" + ns::temporaryFileName();
    ns::Error error;
    if (!fs_.createDirectories(temporary_, &error)) {
      return failed("cannot create a folder beside " + destination_ + ": " + reason(error));
    }
    // The steps run in this order and the first false stops the rest; each sets failure_ before
    // returning false.
    if (!plan() || !restoreFiles() || !writeSystemVersion() || !placeFolder()) {
      fs_.remove(temporary_, nullptr);
      return failed(failure_);
    }
    result_.restored = true;
    return result_;
  }

 private:
  // Prefers the localized message and falls back to the plain description when it is empty.
  static std::string reason(const ns::Error& error) {
    std::string message = error.localizedDescription();
    return message.empty() ? error.description() : message;
  }
  RestoreResult failed(std::string message) {
    RestoreResult result;
    result.error = std::move(message);
    return result;
  }
  bool stop(std::string message) {
    failure_ = std::move(message);
    return false;
  }
  std::nullopt_t stopWithNothing(std::string message) {
    failure_ = std::move(message);
    return std::nullopt;
  }

  // The manifest as a database on the host: the backup's own, or a decrypted copy in the
  // temporary folder.
  std::optional<std::string> manifestDatabase() {
    const std::string stored = backup_.folder() + "/Manifest.db";
    // Without a manifest key the backup's own Manifest.db is opened in place, read only.
    if (!backup_.manifestKey()) return stored;
    // The copy goes into the temporary folder, so a failed restore removes it with the rest, and
    // restoreFiles removes it before the folder is placed.
    const std::string copy = temporary_ + "/" + kManifestCopy;
    Source source(stored);
    if (!source.ok()) return stopWithNothing("cannot read the backup's Manifest.db");
    ns::Error error;
    auto out = fs_.openWritable(copy, ns::FileSystem::OpenMode::CreateNew, &error);
    if (!out) return stopWithNothing("cannot write " + copy + ": " + reason(error));
    CbcCipher cipher(CbcCipher::Direction::Decrypt, *backup_.manifestKey(), true);
    std::string piece, plain;
    for (;;) {
      if (!source.read(&piece)) return stopWithNothing("cannot read the backup's Manifest.db");
      plain.clear();
      // An empty piece is the end of the file. finish() then checks and drops the padding, and a
      // file that is not whole blocks fails there.
      const bool last = piece.empty();
      if (!(last ? cipher.finish(&plain) : cipher.update(piece, &plain))) {
        return stopWithNothing("the backup's Manifest.db does not decrypt: it is damaged");
      }
      if (!out->append(plain, &error)) {
        return stopWithNothing("cannot write " + copy + ": " + reason(error));
      }
      if (last) break;
    }
    if (!out->close(&error)) return stopWithNothing("cannot write " + copy + ": " + reason(error));
    return copy;
  }

  // Reads the manifest: the files to restore, and a refusal of the whole backup when a path
  // would leave its folder.
  bool plan() {
    // Every row's path is checked, even rows that will not be restored, so one bad path refuses
    // the whole backup.
    auto path = manifestDatabase();
    if (!path) return false;
    std::string error;
    auto db = sqlite::Database::open(*path, sqlite::Database::Mode::ReadOnly, 2000, &error);
    if (!db) return stop("cannot open the backup's Manifest.db: " + error);
    sqlite::Statement rows(*db, "SELECT fileID, domain, relativePath, flags, file FROM Files");
    if (!rows.ok()) return stop("the backup's Manifest.db is damaged: " + db->errorMessage());
    int64_t bytes = 0;
    for (;;) {
      const auto step = rows.step();
      if (step == sqlite::Statement::Step::Done) break;
      if (step == sqlite::Statement::Step::Error) {
        return stop("the backup's Manifest.db is damaged: " + db->errorMessage());
      }
      const std::string domain(rows.text(1).value_or(""));
      const std::string relative(rows.text(2).value_or(""));
      if (climbsOut(relative)) {
        return stop("the backup lists a file outside its folder: " + domain + "-" + relative);
      }
      auto devicePath = devicePathFor(domain, relative);
      // Skips files that no entry restores and rows whose flags are not those of a file.
      if (!devicePath || rows.int64(3) != kFlagFile) continue;
      auto blob = rows.blob(4);
      std::optional<ArchivedFile> file =
          blob ? parseArchivedFile(
                     std::string_view(reinterpret_cast<const char*>(blob->data()), blob->size()))
               : std::nullopt;
      const std::string fileID(rows.text(0).value_or(""));
      // A record whose file blob does not parse, or whose fileID gives no stored path, is listed
      // as missing rather than planned.
      if (!file || !backup_.storedPath(fileID)) {
        result_.missing.push_back(*devicePath + " (its record in the manifest is damaged)");
        continue;
      }
      // The planned byte total is the sum of the recorded sizes, which the progress counts reach
      // at the end.
      bytes += file->size;
      planned_.push_back({fileID, *devicePath, *file});
    }
    // Fails only when nothing at all was found; damaged records alone still let the restore go on
    // and report them.
    if (planned_.empty() && result_.missing.empty()) {
      return stop("the backup holds no messages, address book or call history");
    }
    if (options_.planned) options_.planned(static_cast<int64_t>(planned_.size()), bytes);
    return true;
  }

  bool restoreFiles() {
    for (const Planned& entry : planned_) {
      // Cancellation is checked here between files, and inside restoreFile between pieces.
      if (options_.cancelled && options_.cancelled()) {
        return stop("the restore was interrupted; nothing was restored");
      }
      std::string why;
      const int64_t before = result_.bytes;
      if (!restoreFile(entry, &why)) {
        // restoreFile sets failure_ for read and write errors, which end the restore. Otherwise
        // the file is listed as missing and the bytes counted for it are taken back.
        if (!failure_.empty()) return false;
        result_.missing.push_back(entry.devicePath + " (" + why + ")");
        result_.bytes = before;
      } else {
        ++result_.files;
      }
      // Counts the recorded size whether or not the file arrived, so the last progress call
      // reports the planned totals.
      doneBytes_ = before + entry.file.size;
      if (options_.progress) options_.progress(++doneFiles_, doneBytes_);
    }
    // Removed here so the decrypted manifest never lands in the device folder; no error is asked
    // for.
    fs_.remove(temporary_ + "/" + kManifestCopy, nullptr);
    return true;
  }

  // One file, decrypted when the backup is encrypted and cut to its recorded size. False with
  // *why for a file the backup cannot give whole (the output is removed); false with failure_
  // set when writing fails, which ends the restore.
  bool restoreFile(const Planned& entry, std::string* why) {
    std::optional<CbcCipher> cipher;
    // An empty file needs no key, so one without a wrapped key still restores.
    if (backup_.encrypted() && entry.file.size > 0) {
      std::optional<std::string> key =
          entry.file.wrappedKey.empty() || !entry.file.protectionClass
              ? std::nullopt
              : backup_.keybag()->unwrap(*entry.file.protectionClass, entry.file.wrappedKey);
      // A missing wrapped key or class, a class not unlocked and a failed integrity check all end
      // here.
      if (!key) return *why = "its key does not unwrap", false;
      // No padding here: the output is cut to the recorded size instead, which also drops the last
      // block's padding bytes.
      cipher.emplace(CbcCipher::Direction::Decrypt, *key, false);
    }
    // An empty file needs nothing from the backup, which may store nothing for it.
    Source source(*backup_.storedPath(entry.fileID));
    // plan() checked that a planned file has a stored path; only whether it opens is open here.
    if (!source.ok() && entry.file.size > 0) return *why = "missing from the backup", false;

    const std::string target = temporary_ + "/" + entry.devicePath;
    ns::Error error;
    const std::string folder = folderOf(target);
    // Consecutive files in one folder create it once; the folder is created again whenever it
    // changes.
    if (folder != lastFolder_) {
      if (!fs_.createDirectories(folder, &error)) {
        return stop("cannot create " + entry.devicePath + ": " + reason(error));
      }
      lastFolder_ = folder;
    }
    auto out = fs_.openWritable(target, ns::FileSystem::OpenMode::CreateNew, &error);
    if (!out) return stop("cannot write " + entry.devicePath + ": " + reason(error));
    int64_t remaining = entry.file.size;
    std::string piece, plain;
    while (remaining > 0) {
      if (options_.cancelled && options_.cancelled()) {
        return stop("the restore was interrupted; nothing was restored");
      }
      if (!source.read(&piece))
        return stop("cannot read the backup's file for " + entry.devicePath);
      // A source that ends early leaves remaining above zero, which is handled after the loop.
      if (piece.empty()) break;
      std::string_view data = piece;
      if (cipher) {
        plain.clear();
        // Whole blocks only: a cut-short file leaves a partial block, found at the end.
        if (!cipher->update(piece, &plain)) break;
        data = plain;
      }
      // Cuts the output at the recorded size. For example a 17-byte file decrypted as 32 bytes
      // writes 17, and the 15 left over are padding.
      data = data.substr(0, static_cast<size_t>(std::min<int64_t>(remaining, data.size())));
      if (!out->append(data, &error)) {
        return stop("cannot write " + entry.devicePath + ": " + reason(error));
      }
      remaining -= static_cast<int64_t>(data.size());
      result_.bytes += static_cast<int64_t>(data.size());
      if (options_.progress)
        options_.progress(doneFiles_, doneBytes_ + (entry.file.size - remaining));
    }
    // The output is closed before a short file is removed, so a failed close ends the restore
    // rather than being listed.
    if (!out->close(&error)) return stop("cannot write " + entry.devicePath + ": " + reason(error));
    // For example a 17-byte file whose stored form yields only 16 bytes leaves remaining at 1. The
    // partial output is removed and the file is reported short.
    if (remaining > 0) {
      fs_.removeFile(target, nullptr);
      return *why = "shorter in the backup than its recorded size", false;
    }
    return true;
  }

  bool writeSystemVersion() {
    // Without a product version no system version file is written.
    if (backup_.productVersion().empty()) return true;
    ns::Dictionary version;
    if (!backup_.buildVersion().empty()) version.set("ProductBuildVersion", backup_.buildVersion());
    version.set("ProductName", "iPhone OS");
    version.set("ProductVersion", backup_.productVersion());
    auto bytes = ns::PropertyList::serialize(version, ns::PropertyList::Format::XML);
    const std::string folder = temporary_ + "/System/Library/CoreServices";
    ns::Error error;
    std::unique_ptr<ns::WritableFile> out;
    if (!bytes || !fs_.createDirectories(folder, &error) ||
        !(out = fs_.openWritable(folder + "/SystemVersion.plist",
                                 ns::FileSystem::OpenMode::CreateNew, &error)) ||
        !out->append(*bytes, &error) || !out->close(&error)) {
      return stop("cannot write the system version: " + reason(error));
    }
    return true;
  }

  bool placeFolder() {
    struct stat info;
    // rename is told whether something is at the destination, which destinationProblem found to be
    // either nothing or an empty folder.
    const bool emptyFolderThere = ::lstat(destination_.c_str(), &info) == 0;
    ns::Error error;
    if (!fs_.rename(temporary_, destination_, emptyFolderThere, &error)) {
      return stop("cannot put the device folder at " + destination_ + ": " + reason(error));
    }
    return true;
  }

  // backup_ and options_ are references, so the caller's objects must outlive run(); restoreBackup
  // holds them for its whole call.
  const Backup& backup_;
  const std::string destination_;
  const RestoreOptions& options_;
  ns::FileSystem& fs_;
  std::string temporary_;
  std::string failure_;
  std::string lastFolder_;
  std::vector<Planned> planned_;
  int64_t doneFiles_ = 0, doneBytes_ = 0;
  RestoreResult result_;
};

}  // namespace

std::optional<std::string> destinationProblem(const std::string& deviceFolder) {
  const std::string folder = trimmed(deviceFolder);
  struct stat info;
  // lstat makes a symbolic link at the destination count as not a folder; an existing folder is
  // accepted only when it is empty.
  if (::lstat(folder.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return "'" + folder + "' exists and is not a folder";
    auto names = ns::posixFileSystem().listDirectory(folder, nullptr);
    if (!names) return "cannot read the folder '" + folder + "'";
    if (!names->empty()) return "'" + folder + "' is not empty; restore into a new folder";
    return std::nullopt;
  }
  // When nothing is there, the parent must be an existing folder; stat follows links here.
  const std::string parent = parentOf(folder);
  if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return "the folder '" + parent + "' does not exist";
  }
  return std::nullopt;
}

RestoreResult restoreBackup(const Backup& backup, const std::string& deviceFolder,
                            const RestoreOptions& options) {
  // Each call builds a fresh Restorer, so no state carries from one restore into another.
  return Restorer(backup, deviceFolder, options).run();
}

}  // namespace backup

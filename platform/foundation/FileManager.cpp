/*
 * Maps device paths onto host paths under root_ and forwards each file operation to a replaceable
 * FileSystem. Temporary files are named with a leading dot, a marker and the writer's pid, so a
 * later writer can remove the ones whose process is gone. AtomicFileWriter writes into such a file
 * beside the target, then renames it over the target on commit. Before that, the target is
 * untouched.
 */
#include "platform/foundation/FileManager.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "platform/foundation/Format.h"

namespace ns {

namespace {
constexpr std::string_view kTemporaryMarker = ".vxtmp-";

// Earlier versions named temporary files ".<target>.vxtmp-<pid>-..."; those count too.
std::string_view afterMarker(std::string_view name) {
  // Names that lack a leading dot are never treated as temporary. rfind takes the last marker, so
  // ".notes.txt.vxtmp-77-…" yields "77-…".
  if (name.empty() || name.front() != '.') return {};
  size_t at = name.rfind(kTemporaryMarker);
  return at == std::string_view::npos ? std::string_view{}
                                      : name.substr(at + kTemporaryMarker.size());
}

bool isRunning(long pid) {
  // kill with signal 0 only probes. It fails with EPERM for a process that exists but belongs to
  // another user, and that counts as running. errno is read only after kill has failed.
  return pid == static_cast<long>(getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
         errno == EPERM;
}
}  // namespace

std::string temporaryFileName(std::string_view extension) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  char name[64];
  // Marker, pid, '-', counter in hex, then 6 random hex digits. pid 4321, counter 0 and random
  // 0xabcd give ".vxtmp-4321-000abcd".
  snprintf(name, sizeof name, "%s%d-%llx%06llx", std::string(kTemporaryMarker).c_str(),
           static_cast<int>(getpid()), static_cast<unsigned long long>(counter++),
           static_cast<unsigned long long>(random() & 0xffffff));
  std::string out = name;
  if (!extension.empty()) out = appendingPathExtension(out, extension);
  return out;
}

bool isTemporaryFileName(std::string_view name) {
  return !name.empty() && name.front() == '.' &&
         name.find(kTemporaryMarker) != std::string_view::npos;
}

std::optional<long> temporaryFileOwner(std::string_view name) {
  std::string_view rest = afterMarker(name);
  size_t digits = 0;
  while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9')
    ++digits;
  // Needs 1 to 10 digits followed by '-'. "1234-5abc" gives 1234, while "1234" alone and "-5" give
  // nothing.
  if (digits == 0 || digits == rest.size() || rest[digits] != '-') return std::nullopt;
  return std::stol(std::string(rest.substr(0, digits)));
}

FileManager& FileManager::defaultManager() {
  // Never deleted, so it stays usable while static objects are destroyed.
  static FileManager* manager = new FileManager;
  return *manager;
}

FileManager::FileManager() : fileSystem_(&posixFileSystem()) {}

void FileManager::setRoot(std::string hostRoot) {
  while (hostRoot.size() > 1 && hostRoot.back() == '/') hostRoot.pop_back();
  root_ = std::move(hostRoot);
  confinePosixFileSystem(root_);
}

void FileManager::setFileSystem(FileSystem* fileSystem) {
  // Passing null restores the POSIX file system.
  fileSystem_ = fileSystem ? fileSystem : &posixFileSystem();
}

// "/a/../../b/./c" under root "/data" gives "/data/b/c". Extra ".." parts stop at the root, so a
// path can't climb above root_. With an empty root and no parts the result is "/".
std::string FileManager::hostPath(std::string_view devicePath) const {
  // Normalise lexically so that ".." stops at the device's root.
  std::vector<std::string_view> parts;
  size_t i = 0;
  // The `<=` lets the last part, after the final slash, be handled; then i passes the size and the
  // loop ends.
  while (i <= devicePath.size()) {
    size_t slash = devicePath.find('/', i);
    if (slash == std::string_view::npos) slash = devicePath.size();
    std::string_view part = devicePath.substr(i, slash - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = slash + 1;
  }
  std::string out = root_;
  for (auto part : parts) {
    out += '/';
    out += part;
  }
  if (out.empty()) return std::string(1, '/');
  return out;
}

bool FileManager::fileExists(std::string_view path) const {
  return fileSystem_->attributes(hostPath(path)).has_value();
}

bool FileManager::isDirectory(std::string_view path) const {
  auto a = fileSystem_->attributes(hostPath(path));
  return a && a->isDirectory;
}

bool FileManager::createDirectory(std::string_view path, Error* error) const {
  return fileSystem_->createDirectories(hostPath(path), error);
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(std::string_view path,
                                                                         Error* error) const {
  return fileSystem_->listDirectory(hostPath(path), error);
}

std::optional<FileAttributes> FileManager::attributesOfItem(std::string_view path) const {
  return fileSystem_->attributes(hostPath(path));
}

std::optional<std::string> FileManager::contentsAtPath(std::string_view path, Error* error) const {
  return fileSystem_->readFile(hostPath(path), error);
}

bool FileManager::moveItem(std::string_view from, std::string_view to, Error* error) const {
  return fileSystem_->rename(hostPath(from), hostPath(to), false, error);
}

bool FileManager::copyItem(std::string_view from, std::string_view to, Error* error) const {
  return fileSystem_->copyFile(hostPath(from), hostPath(to), error);
}

bool FileManager::removeItem(std::string_view path, Error* error) const {
  return fileSystem_->remove(hostPath(path), error);
}

bool FileManager::removeFile(std::string_view path, Error* error) const {
  return fileSystem_->removeFile(hostPath(path), error);
}

bool FileManager::placeItem(std::string_view from, std::string_view to, bool replace,
                            Error* error) const {
  return fileSystem_->rename(hostPath(from), hostPath(to), replace, error);
}

std::optional<std::string> FileManager::resolvedHostPath(std::string_view path,
                                                         Error* error) const {
  return fileSystem_->resolvedPath(hostPath(path), error);
}

std::unique_ptr<FileLock> FileManager::lockFile(std::string_view path, Error* error) const {
  return fileSystem_->lockFile(hostPath(path), error);
}

void FileManager::removeStaleTemporaryFiles(std::string_view folder) const {
  const std::string host = hostPath(folder);
  auto names = fileSystem_->listDirectory(host, nullptr);
  if (!names) return;
  for (const std::string& name : *names) {
    auto owner = temporaryFileOwner(name);
    // Only names with an owner pid that is no longer running are removed; errors are ignored.
    if (owner && !isRunning(*owner))
      fileSystem_->removeFile(appendingPathComponent(host, name), nullptr);
  }
}

bool FileManager::writeAtomically(std::string_view path, std::string_view contents,
                                  Error* error) const {
  // The writer resolves paths and files through defaultManager(), not through this manager.
  AtomicFileWriter writer{std::string(path)};
  if (writer.append(contents) && writer.commit()) return true;
  if (error) *error = writer.error();
  return false;
}

// ---- AtomicFileWriter ----

AtomicFileWriter::AtomicFileWriter(std::string devicePath) {
  FileManager& manager = FileManager::defaultManager();
  // Stale files are looked for in the target's folder, by device path.
  targetHostPath_ = manager.hostPath(devicePath);
  // Whoever writes a folder clears what killed writers left in it.
  manager.removeStaleTemporaryFiles(deletingLastPathComponent(devicePath));
  // The temporary file sits in the target's own folder, so the final rename stays within one
  // directory.
  tempHostPath_ =
      appendingPathComponent(deletingLastPathComponent(targetHostPath_), temporaryFileName());
  Error error;
  file_ = manager.fileSystem().openWritable(tempHostPath_, FileSystem::OpenMode::CreateNew, &error);
  if (!file_) {
    // Cleared so that the destructor can't remove a file this writer didn't create. With failed_
    // set, append never touches the null file_.
    tempHostPath_.clear();  // nothing was created
    fail(std::move(error));
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (committed_) return;
  // The handle is closed before the file is removed.
  file_.reset();
  if (!tempHostPath_.empty())
    FileManager::defaultManager().fileSystem().removeFile(tempHostPath_, nullptr);
}

void AtomicFileWriter::fail(Error error) {
  // Only the first error is kept.
  if (failed_) return;
  failed_ = true;
  error_ = std::move(error);
}

bool AtomicFileWriter::append(std::string_view data) {
  if (failed_) return false;
  Error error;
  if (!file_->append(data, &error)) {
    fail(std::move(error));
    return false;
  }
  return true;
}

bool AtomicFileWriter::commit() {
  // Returns false after any failure and true after an earlier commit, doing nothing either way.
  if (failed_ || committed_) return !failed_ && committed_;
  Error error;
  FileSystem& fs = FileManager::defaultManager().fileSystem();
  if (!file_->close(&error)) {
    fail(std::move(error));
    return false;
  }
  file_.reset();
  // The rename replaces an existing target. If close or rename fails, the temporary file stays
  // until the destructor removes it.
  if (!fs.rename(tempHostPath_, targetHostPath_, true, &error)) {
    fail(std::move(error));
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace ns

#include "platform/foundation/FileManager.h"

#include <unistd.h>

#include <atomic>
#include <random>

#include "platform/foundation/Format.h"

namespace ns {

namespace {
constexpr std::string_view kTemporaryMarker = ".vxtmp-";

// A name beside the target that no report or listing uses: ".<name>.vxtmp-<random>".
std::string temporaryPathFor(const std::string& hostPath) {
  static std::atomic<uint64_t> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string folder = deletingLastPathComponent(hostPath);
  std::string name = lastPathComponent(hostPath);
  char suffix[40];
  snprintf(suffix, sizeof suffix, "%d-%llu-%llx", static_cast<int>(getpid()),
           static_cast<unsigned long long>(counter++),
           static_cast<unsigned long long>(random() & 0xffffff));
  return appendingPathComponent(folder, "." + name + std::string(kTemporaryMarker) + suffix);
}
}  // namespace

bool isTemporaryFileName(std::string_view name) {
  return !name.empty() && name.front() == '.' &&
         name.find(kTemporaryMarker) != std::string_view::npos;
}

FileManager& FileManager::defaultManager() {
  static FileManager* manager = new FileManager;
  return *manager;
}

FileManager::FileManager() : fileSystem_(&posixFileSystem()) {}

void FileManager::setRoot(std::string hostRoot) {
  while (hostRoot.size() > 1 && hostRoot.back() == '/') hostRoot.pop_back();
  root_ = std::move(hostRoot);
}

void FileManager::setFileSystem(FileSystem* fileSystem) {
  fileSystem_ = fileSystem ? fileSystem : &posixFileSystem();
}

std::string FileManager::hostPath(std::string_view devicePath) const {
  // Normalise lexically so that ".." stops at the device's root.
  std::vector<std::string_view> parts;
  size_t i = 0;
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
  if (out.empty()) out = "/";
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

bool FileManager::writeAtomically(std::string_view path, std::string_view contents,
                                  Error* error) const {
  AtomicFileWriter writer{std::string(path)};
  if (writer.append(contents) && writer.commit()) return true;
  if (error) *error = writer.error();
  return false;
}

// ---- AtomicFileWriter ----

AtomicFileWriter::AtomicFileWriter(std::string devicePath) {
  FileManager& manager = FileManager::defaultManager();
  targetHostPath_ = manager.hostPath(devicePath);
  tempHostPath_ = temporaryPathFor(targetHostPath_);
  Error error;
  file_ = manager.fileSystem().openWritable(tempHostPath_, FileSystem::OpenMode::CreateNew, &error);
  if (!file_) {
    tempHostPath_.clear();  // nothing was created
    fail(std::move(error));
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (committed_) return;
  file_.reset();
  if (!tempHostPath_.empty())
    FileManager::defaultManager().fileSystem().remove(tempHostPath_, nullptr);
}

void AtomicFileWriter::fail(Error error) {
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
  if (failed_ || committed_) return !failed_ && committed_;
  Error error;
  FileSystem& fs = FileManager::defaultManager().fileSystem();
  if (!file_->close(&error)) {
    fail(std::move(error));
    return false;
  }
  file_.reset();
  if (!fs.rename(tempHostPath_, targetHostPath_, true, &error)) {
    fail(std::move(error));
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace ns

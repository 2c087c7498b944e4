// Report names and putting a generated report in place.
#include <cerrno>

#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UTF8.h"

namespace VexloUtils {

namespace {

// A match needs at least one character before the dot, so ".txt" with extension "txt" fails and
// gets a second extension. Characters are compared without regard to case, through unsigned char
// so that bytes above 127 stay valid input for tolower.
bool endsWithExtension(const std::string& name, const std::string& extension) {
  if (name.size() <= extension.size() + 1) return false;
  const size_t dot = name.size() - extension.size() - 1;
  if (name[dot] != '.') return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[dot + 1 + i])) !=
        std::tolower(static_cast<unsigned char>(extension[i])))
      return false;
  }
  return true;
}

// This keeps the POSIX EEXIST code for callers that test it, and sets a readable description that
// names the report file.
ns::Error alreadyExists(const std::string& fileName, const std::string& path) {
  ns::Error error = ns::Error::posix(EEXIST, path);
  error.userInfo.set(ns::NSLocalizedDescriptionKey,
                     "A report named '" + fileName + "' already exists.");
  return error;
}

}  // namespace

std::string reportFileName(const std::string& name, FileFormat fileFormat) {
  // Listings show names as valid UTF-8; a file named with other bytes could not be found by the
  // name shown, so the name is made valid before it becomes a file.
  const std::string valid = ns::validUTF8(name);
  const std::string extension = VXFileExtensionForFormat(fileFormat);
  if (endsWithExtension(valid, extension)) return valid;
  return valid + "." + extension;
}

std::string baseNameForFormat(const std::string& name, FileFormat fileFormat) {
  const std::string extension = VXFileExtensionForFormat(fileFormat);
  if (endsWithExtension(name, extension)) return name.substr(0, name.size() - extension.size() - 1);
  return name;
}

void saveReport(const ReportRequest& request, ReportSaving saving, const ReportSuccess& success,
                const ReportFailure& failure, const ReportWriter& write) {
  const FileFormat fileFormat = request.fileFormat;
  // Without a name in the request, the generator's default name for the format is used.
  const std::string name = request.fileName
                               ? *request.fileName
                               : VXReportsGenerator::getDefaultFileName(std::nullopt, fileFormat);
  const std::string fileName = reportFileName(name, fileFormat);
  // The raw name and the final file name are checked before anything is written. Empty, dot and
  // dot-dot names, names with a slash or NUL, and names that would look like temporary files are
  // all refused.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || ns::isTemporaryFileName(fileName)) {
    VXLogError("Invalid file name '%@' encountered.", name);
    if (failure) failure(ns::Error::withMessage(VXErrorInvalidFileName, "Invalid file name."));
    return;
  }

  // The engine writes the report under a temporary name of its own, which keeps the format's
  // extension so that none is added.
  ReportRequest staged = request;
  // A copy of the request gets a fresh temporary name, so the caller's request is left untouched.
  staged.fileName = ns::temporaryFileName(VXFileExtensionForFormat(fileFormat));
  std::string written;
  ns::Error error;
  bool failed = false;
  // The callbacks capture locals by reference, and those locals are read as soon as write or
  // generateReport returns.
  const ReportSuccess wrote = [&](const std::string& path) { written = path; };
  const ReportFailure refused = [&](const ns::Error& e) { error = e, failed = true; };
  if (write) {
    write(staged, wrote, refused);
  } else {
    VXReportsGenerator::sharedInstance().generateReport(staged, wrote, refused);
  }
  // A writer that neither fails nor reports a path is treated as a failure to generate.
  if (failed || written.empty()) {
    if (!failed) error = ns::Error::withMessage(VXErrorUnableToCreate, "Unable to generate.");
    if (failure) failure(error);
    return;
  }

  // The final path is in the same folder as the temporary file, so placing it is a rename within
  // one folder.
  const std::string path =
      ns::appendingPathComponent(ns::deletingLastPathComponent(written), fileName);
  const ns::FileManager& files = ns::FileManager::defaultManager();
  // Whether an existing report may be replaced comes from the saving mode. On failure the
  // temporary file is removed, so no partial report is left behind.
  if (!files.placeItem(written, path, saving == ReportSaving::Replace, &error)) {
    files.removeFile(written);
    // A name clash gets the message that names the report, and its code stays EEXIST.
    if (error.code == EEXIST) error = alreadyExists(fileName, path);
    VXLogError("Unable to put the report in place at %@. Error: %@", path,
               error.localizedDescription());
    if (failure) failure(error);
    return;
  }
  if (success) success(path);
}

}  // namespace VexloUtils

/*
 * Copies one built file into the device folder by content. The file is read whole from the host
 * and compared with what the device path already holds. It is written atomically, through the
 * device's file layer after making its parent folder, only when the bytes differ.
 */
#include "tools/vexlo/InstallFile.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

namespace vexlo_cli {

bool installFile(const std::filesystem::path& built, const std::string& deviceDestination,
                 std::string* error) {
  std::ifstream in(built, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened inserts nothing and fails the stream, giving "cannot read".
  if (!(bytes << in.rdbuf())) {
    *error = "cannot read " + built.string();
    return false;
  }
  const std::string contents = std::move(bytes).str();
  ns::FileManager& files = ns::FileManager::defaultManager();
  // Equal bytes return at once, so an unchanged file is never rewritten.
  if (files.contentsAtPath(deviceDestination) == contents) return true;
  ns::Error failure;
  // The write is skipped when the folder cannot be made, and failure then holds the folder's
  // error.
  if (!files.createDirectory(ns::deletingLastPathComponent(deviceDestination), &failure) ||
      !files.writeAtomically(deviceDestination, contents, &failure)) {
    *error = "cannot install " + built.filename().string() +
             " into the device: " + failure.localizedDescription();
    return false;
  }
  return true;
}

}  // namespace vexlo_cli

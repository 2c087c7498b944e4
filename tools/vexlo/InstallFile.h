// Puts one file of this installation into the device folder.
#pragma once

#include <filesystem>
#include <string>

namespace vexlo_cli {

// Makes the file at the device path hold exactly the bytes of the installation's file `built`:
// nothing is written when it already does (compared by content, not by size or date), else it is
// replaced whole, through the device folder's file layer (links resolved inside the folder). False
// with *error (one line) on failure.
bool installFile(const std::filesystem::path& built, const std::string& deviceDestination,
                 std::string* error);

}  // namespace vexlo_cli

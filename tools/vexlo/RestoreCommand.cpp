// vexlo restore: a phone's computer backup made into a device folder, as restoring it onto the
// phone would. The backup layer reads and checks the backup; this plays the user: the password,
// the progress and the summary.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "platform/backup/Backup.h"
#include "platform/backup/Restore.h"
#include "tools/vexlo/Commands.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/Progress.h"
#include "tools/vexlo/TerminalText.h"

namespace vexlo_cli {

namespace {

// A password is a line; anything longer than this is not one.
constexpr size_t kMaxPasswordBytes = 4096;

std::optional<std::string> passwordFromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line.size() > kMaxPasswordBytes) {
    *error = in ? "the password file '" + path + "' holds no password on its first line"
                : "cannot read the password file '" + path + "'";
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) {
    *error = "the password file '" + path + "' holds no password on its first line";
    return std::nullopt;
  }
  return line;
}

// Asks on the terminal with the echo off, and puts the echo back whatever happens.
std::optional<std::string> passwordFromTerminal() {
  std::fputs("Password of the backup: ", stderr);
  std::fflush(stderr);
  termios saved{};
  const bool quiet = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (quiet) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fputs("\n", stderr);
  if (!read || line.empty()) return std::nullopt;
  return line;
}

std::string sizeText(int64_t bytes) {
  char text[32];
  if (bytes < 1000 * 1000) {
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

std::string filesText(int64_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

int runRestore(const std::string& folder, const std::string& backupFolder,
               const std::optional<std::string>& passwordFile) {
  std::string error;
  auto backup = backup::Backup::open(backupFolder, &error);
  if (!backup) return fail(error);
  if (auto problem = backup::destinationProblem(folder)) return fail(*problem);

  Progress progress;
  if (backup->encrypted()) {
    std::optional<std::string> password;
    if (passwordFile) {
      password = passwordFromFile(*passwordFile, &error);
      if (!password) return fail(error);
    } else if (isatty(STDIN_FILENO) == 1) {
      password = passwordFromTerminal();
      if (!password) return fail("no password given");
    } else {
      return fail("the backup is encrypted: give its password with --password-file FILE");
    }
    // A phone's backup derives its key in millions of rounds: seconds of silence otherwise.
    progress.step("Unlocking the backup...");
    const auto unlocked = backup->unlock(*password, &error);
    progress.done();
    if (unlocked != backup::Keybag::Unlock::Unlocked) return fail(error);
  }

  backup::RestoreOptions options;
  options.planned = [&](int64_t files, int64_t bytes) {
    progress.step("Restoring " + filesText(files) + " (" + sizeText(bytes) + ")", bytes);
  };
  options.progress = [&](int64_t, int64_t bytes) { progress.advance(bytes); };
  const backup::RestoreResult result = backup::restoreBackup(*backup, folder, options);
  progress.done();
  if (!result.restored) return fail(result.error);

  std::string from = "the backup";
  if (!backup->deviceName().empty()) from += " of \"" + backup->deviceName() + "\"";
  if (!backup->productVersion().empty()) from += " (system " + backup->productVersion() + ")";
  std::printf("%s\n", terminalSafe("Restored " + filesText(result.files) + " (" +
                                   sizeText(result.bytes) + ") from " + from + " into " + folder)
                          .c_str());
  std::fflush(stdout);
  for (const std::string& missing : result.missing) fail("not restored: " + missing);
  return result.missing.empty() ? kExitSuccess : kExitFailure;
}

}  // namespace vexlo_cli

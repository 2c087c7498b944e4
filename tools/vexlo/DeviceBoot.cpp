#include "tools/vexlo/DeviceBoot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/foundation/FileManager.h"

extern char** environ;

namespace vexlo_cli {

namespace {

// Runs `vexlo springboard` on the folder; its exit status (-1 when it could not be started) and
// what it wrote on standard error. Its standard output is dropped: the command that asked keeps
// its own output to itself.
int runSpringBoardProcess(const std::string& folder, std::string* errors) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> arguments = {"/proc/self/exe", "springboard", "--device", folder};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return -1;
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) errors->append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's one line without its "vexlo: " and line end.
std::string firstLine(std::string text) {
  if (auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  constexpr std::string_view prefix = "vexlo: ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

}  // namespace

bool bootDeviceOnce(const std::string& folder, std::string* error) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  if (files.fileExists(kBootedMarker)) return true;
  ns::Error failure;
  const auto lock = files.lockFile(kBootLock, &failure);
  if (!lock) {
    *error =
        "cannot lock the device for SpringBoard's start-up work: " + failure.localizedDescription();
    return false;
  }
  // Another command may have done it while this one waited for the lock.
  if (files.fileExists(kBootedMarker)) return true;
  std::string errors;
  const int status = runSpringBoardProcess(folder, &errors);
  if (status != 0 || !files.fileExists(kBootedMarker)) {
    *error = "SpringBoard's start-up work failed on the device" +
             (errors.empty() ? std::string() : ": " + firstLine(errors));
    return false;
  }
  return true;
}

bool recordDeviceBooted(std::string* error) {
  ns::Error failure;
  if (ns::FileManager::defaultManager().writeAtomically(
          kBootedMarker, "SpringBoard's start-up work was done on this device.\n", &failure))
    return true;
  *error =
      "cannot record SpringBoard's start-up work on the device: " + failure.localizedDescription();
  return false;
}

}  // namespace vexlo_cli

/*
 * Runs this program again through /proc/self/exe with posix_spawn and routes one chosen output
 * descriptor of the child into a pipe. It reads that pipe to end-of-file into the caller's string,
 * then reaps the child and maps its wait status to an exit code.
 */
#include "tools/vexlo/RunSelf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace vexlo_cli {

int runSelf(const std::vector<std::string>& arguments, int captured, std::string* text,
            bool dropOutput) {
  int pipeFds[2];
  // O_CLOEXEC keeps both ends out of the child; the only exception is the copy that dup2 places on
  // `captured`, which does not inherit the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> all = {"/proc/self/exe"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Skipped when standard output is the captured stream, since the dup2 below replaces it anyway.
  if (dropOutput && captured != STDOUT_FILENO)
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], captured);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read sees end-of-file once every process holding the
  // other copy has closed it.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return -1;
  }
  char buffer[4096];
  ssize_t n;
  // Retries reads that a signal interrupted, and stops at end-of-file or on any other error.
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text->append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by SIGKILL (9), for example, answers 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vexlo_cli

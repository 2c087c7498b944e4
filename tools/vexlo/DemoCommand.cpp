// `vexlo demo`: the built-in demo device, its start-up work and three exports, each played by its
// own process of the phone, as on a real device.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tools/vexlo/Commands.h"
#include "tools/vexlo/DemoDevice.h"
#include "tools/vexlo/Failure.h"

extern char** environ;

namespace vexlo_cli {

namespace {

// Runs this program with the arguments and returns its exit status and standard output.
int runSelf(const std::vector<std::string>& arguments, std::string* output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  std::vector<std::string> all = {"/proc/self/exe"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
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
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    output->append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int runDemo(const std::string& folder, int64_t generatedMessages) {
  demo::Options options;
  options.generatedMessages = generatedMessages;
  bool created = false;
  std::string error;
  if (!demo::buildDemoDevice(folder, options, &created, &error)) return fail(error);
  if (!created && generatedMessages > 0) {
    std::fprintf(stderr, "vexlo: '%s' already holds a device; --messages adds nothing to it\n",
                 folder.c_str());
  }
  const std::string absolute = std::filesystem::absolute(folder).lexically_normal().string();

  std::string ignored;
  if (int status = runSelf({"springboard", "--device", absolute}, &ignored); status != 0) {
    return fail("the start-up work failed (exit status " + std::to_string(status) + ")");
  }
  for (const char* format : {"text", "csv", "pdf"}) {
    std::string path;
    const int status = runSelf(
        {"export", demo::firstConversationGuid(), "--format", format, "--device", absolute}, &path);
    if (status != 0)
      return fail(std::string("the ") + format + " export failed (exit status " +
                  std::to_string(status) + ")");
    std::fputs(path.c_str(), stdout);
  }
  return kExitSuccess;
}

}  // namespace vexlo_cli

// `vexlo demo`: the built-in demo device, its start-up work and three exports, each played by its
// own process of the phone, as on a real device.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tools/vexlo/Commands.h"
#include "tools/vexlo/DemoDevice.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/RunSelf.h"

namespace vexlo_cli {

int runDemo(const std::string& folder, int64_t generatedMessages) {
  demo::Options options;
  options.generatedMessages = generatedMessages;
  bool created = false;
  std::string error;
  if (!demo::buildDemoDevice(folder, options, &created, &error)) return fail(error);
  // An existing device is used as it is; the count of generated messages only triggers a warning.
  if (!created && generatedMessages > 0) {
    std::fprintf(stderr, "vexlo: '%s' already holds a device; --messages adds nothing to it\n",
                 folder.c_str());
  }
  const std::string absolute = std::filesystem::absolute(folder).lexically_normal().string();

  std::string ignored;
  // The start-up work (report migration, settings provisioning) runs in its own process before any
  // export, and its captured text is discarded.
  if (int status = runSelf({"springboard", "--device", absolute}, STDOUT_FILENO, &ignored);
      status != 0) {
    return fail("the start-up work failed (exit status " + std::to_string(status) + ")");
  }
  for (const char* format : {"text", "csv", "pdf"}) {
    std::string path;
    // Each export names the demo's first conversation by its chat GUID. The path that the child
    // prints is captured and echoed to stdout.
    const int status =
        runSelf({"export", demo::firstConversationGuid(), "--format", format, "--device", absolute},
                STDOUT_FILENO, &path);
    // The first export that fails stops the demo; the formats after it are not exported.
    if (status != 0)
      return fail(std::string("the ") + format + " export failed (exit status " +
                  std::to_string(status) + ")");
    std::fputs(path.c_str(), stdout);
  }
  return kExitSuccess;
}

}  // namespace vexlo_cli

// Running the built vexlo command from tests: one scratch folder per test, a device folder in
// it, and each run's status, standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexlo_cli::testing {

struct Outcome {
  int status = -1;  // the exit status, or -1 when the command did not exit by itself
  std::string out, err;
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string shellQuoted(const std::string& argument) {
  std::string out = "'";
  for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

class CommandTest : public ::testing::Test {
 protected:
  std::filesystem::path scratch = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vexlo-command-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  std::filesystem::path device = scratch / "phone";
  ~CommandTest() override { std::filesystem::remove_all(scratch); }

  // The shell command line of one run, its output going to files named after `tag`. A run that
  // takes longer than a minute is stopped: a hang fails the test instead of holding it up. The
  // command runs on virtual time: a `wait 1.2` or a one-second alert costs nothing.
  std::string commandLine(const std::vector<std::string>& arguments, const std::string& tag) {
    std::string command = "VEXLO_VIRTUAL_CLOCK=1 timeout -s KILL 60 " + std::string(VEXLO_COMMAND);
    for (const auto& a : arguments) command += " " + shellQuoted(a);
    command += " --device " + shellQuoted(device.string());
    command += " > " + shellQuoted((scratch / (tag + ".out")).string()) + " 2> " +
               shellQuoted((scratch / (tag + ".err")).string());
    return command;
  }
  Outcome collect(int status, const std::string& tag) {
    Outcome run;
    run.status = WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
    run.out = slurp(scratch / (tag + ".out"));
    run.err = slurp(scratch / (tag + ".err"));
    return run;
  }
  Outcome vexlo(const std::vector<std::string>& arguments) {
    return collect(std::system(commandLine(arguments, "run").c_str()), "run");
  }

  // `vexlo demo` on this test's device: a copy of the demo device that the test run built once
  // (the CTest fixture "demo_device"), with the demo's printed report paths moved to this
  // device; when the test binary runs without that fixture, the demo itself.
  Outcome demoDevice() {
    namespace fs = std::filesystem;
    const fs::path built = VEXLO_DEMO_FIXTURE;
    if (!fs::is_directory(built / "phone")) return vexlo({"demo"});
    const std::string copy = "mkdir -p " + shellQuoted(device.string()) + " && cp -a " +
                             shellQuoted((built / "phone").string() + "/.") + " " +
                             shellQuoted(device.string());
    if (std::system(copy.c_str()) != 0) return Outcome{1, "", "cannot copy the demo device"};
    Outcome demo{0, slurp(built / "demo.out"), ""};
    const std::string from = (built / "phone").string();
    for (size_t at = demo.out.find(from); at != std::string::npos;
         at = demo.out.find(from, at + device.string().size())) {
      demo.out.replace(at, from.size(), device.string());
    }
    return demo;
  }
};

}  // namespace vexlo_cli::testing

// Runs the built vexlo command on a scratch device folder, as a person would.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexlo_testing {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string quoted(const std::string& argument) {
  std::string out = "'";
  for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class VexloCommandTest : public ::testing::Test {
 protected:
  fs::path scratch = [] {
    std::string pattern = (fs::temp_directory_path() / "vexlo-e2e-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  fs::path device = scratch / "phone";
  ~VexloCommandTest() override { fs::remove_all(scratch); }

  Outcome vexlo(const std::vector<std::string>& arguments, bool withDevice = true) {
    std::string command = VEXLO_COMMAND;
    for (const auto& a : arguments) command += " " + quoted(a);
    if (withDevice) command += " --device " + quoted(device.string());
    command +=
        " > " + quoted((scratch / "out").string()) + " 2> " + quoted((scratch / "err").string());
    Outcome run;
    int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(scratch / "out");
    run.err = slurp(scratch / "err");
    return run;
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
  }
};

}  // namespace vexlo_testing

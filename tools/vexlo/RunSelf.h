// Another process of this program, as the phone runs each of its apps in a process of its own.
#pragma once

#include <string>
#include <vector>

namespace vexlo_cli {

// Runs this program with the arguments and waits for it. What it writes on `captured`
// (STDOUT_FILENO or STDERR_FILENO) is appended to *text; with dropOutput its standard output goes
// to /dev/null. Answers its exit status, 128 + the signal's number when a signal ended it, or -1
// when it could not be started.
int runSelf(const std::vector<std::string>& arguments, int captured, std::string* text,
            bool dropOutput = false);

}  // namespace vexlo_cli

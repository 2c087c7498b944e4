// The list of the driver's actions, with what each does and one example: printed by the `help`
// action and kept in the README.
#pragma once

#include <string>
#include <vector>

namespace vexlo_cli {

struct ActionHelp {
  std::string name;     // the action's first word
  std::string usage;    // its forms
  std::string does;     // what it does, in one line
  std::string example;  // one script line
};

const std::vector<ActionHelp>& actionHelp();

// The list as `help` prints it: one block per action.
std::string actionHelpText();

}  // namespace vexlo_cli

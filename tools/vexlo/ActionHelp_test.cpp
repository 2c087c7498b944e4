// The action list of `help` and the README against the actions the driver really has.
#include "tools/vexlo/ActionHelp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "tools/vexlo/AppActions.h"
#include "tools/vexlo/MessagesActions.h"
#include "tools/vexlo/ReportAction.h"
#include "tools/vexlo/ScreenActions.h"

namespace vexlo_cli {
namespace {

TEST(ActionHelp, ListsEveryActionOnceAndTheReadmeListsEachWithItsExample) {
  registerScreenActions();
  registerMessagesActions();
  registerReportAction();
  std::set<std::string> documented;
  for (const auto& action : actionHelp()) {
    EXPECT_TRUE(documented.insert(action.name).second) << action.name << " twice";
    // Every example is a line that names its own action.
    auto line = parseScriptLine(action.example);
    ASSERT_TRUE(line.has_value()) << action.example;
    EXPECT_EQ(line->name, action.name);
  }
  for (const auto& name : appActionNames()) EXPECT_TRUE(documented.count(name)) << name;

  std::ifstream readme(std::string(VEXLO_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << readme.rdbuf();
  for (const auto& action : actionHelp()) {
    EXPECT_NE(text.str().find("`" + action.example + "`"), std::string::npos) << action.name;
  }
}

}  // namespace
}  // namespace vexlo_cli

// The report screen reached with `report CONVERSATION` in real `vexlo app messages` processes on
// the demo device, whose export left "Ann Example" as Text, CSV and PDF reports.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/vexlo/VexloCommandTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

class VexloReportScreenTest : public CommandTest {
 protected:
  void SetUp() override {
    Outcome demo = demoDevice();
    ASSERT_EQ(demo.status, 0) << demo.err;
  }

  Outcome messages(const std::string& script) {
    const fs::path file = scratch / "script";
    std::ofstream(file) << script;
    return vexlo({"app", "messages", "--script", file.string()});
  }
  // The one JSON screen a script ending in `screen --json` printed last.
  static nlohmann::json lastScreen(const std::string& out) {
    return nlohmann::json::parse(out.substr(out.rfind("\n{\n") + 1));
  }
  // The report names of the `reports` listing.
  std::vector<std::string> reportNames() {
    Outcome listed = vexlo({"reports", "--json"});
    std::vector<std::string> names;
    for (const auto& line : lines(listed.out)) {
      for (const char* name : {"Ann Example.txt", "Ann Example - 1.txt", "Ann Example - 1.csv"}) {
        if (line.find(std::string("\"") + name + "\"") != std::string::npos) names.push_back(name);
      }
    }
    return names;
  }
};

TEST_F(VexloReportScreenTest, ComposeWarnGenerateAndReplace) {
  Outcome run = messages(
      "report \"Ann Example\"\n"
      "tap File Format\ntap CSV\n"
      "screen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  auto screen = lastScreen(run.out);
  EXPECT_EQ(screen["navigation"]["title"], "Generate Report");
  const auto& criteria = screen["sections"][0];
  ASSERT_EQ(criteria["rows"].size(), 3u);
  EXPECT_EQ(criteria["rows"][0]["text"], "Name");
  EXPECT_EQ(criteria["rows"][2]["detail"], "CSV");
  EXPECT_EQ(criteria["footer"], "You have selected 20 records.");
  EXPECT_EQ(screen["textFields"][0]["text"], "Ann Example - 1");
  EXPECT_EQ(screen["sections"][1]["header"], "Messages");
  EXPECT_EQ(screen["sections"][1]["rows"].size(), 3u);

  // An empty name disables Generate: the tap cannot be done.
  run = messages("report \"Ann Example\"\ntype \"\"\ntap Generate\n");
  EXPECT_EQ(run.status, 1);

  // The conversation has attachments: Text warns with TXT; Cancel writes nothing, Continue does.
  run = messages(
      "report \"Ann Example\"\ntap Generate\nscreen --json\ntap Cancel\n"
      "tap Generate\ntap Continue\nscreen --json\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string first = run.out.substr(0, run.out.find("\n}\n") + 3);
  EXPECT_EQ(nlohmann::json::parse(first)["alert"]["title"],
            "Your selection may contains image/audio/video files, which cannot be imported to "
            "'TXT' file format. Do you want to continue?");
  screen = lastScreen(run.out);
  EXPECT_FALSE(screen.contains("alert"));
  EXPECT_FALSE(screen.contains("hud"));
  EXPECT_EQ(screen["sections"][1]["rows"][0]["text"], "Ann Example - 1");
  EXPECT_EQ(screen["textFields"][0]["text"], "Ann Example - 2");

  // Replacing asks with the exact text and leaves one report of the name.
  run = messages(
      "report \"Ann Example\"\ntype Ann Example\ntap Generate\ntap Continue\nscreen --json\n"
      "tap Replace\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lastScreen(run.out)["alert"]["title"],
            "'Ann Example.txt' already exists. Do you want to replace it?");
  EXPECT_EQ(reportNames(), (std::vector<std::string>{"Ann Example.txt", "Ann Example - 1.txt"}));
}

}  // namespace

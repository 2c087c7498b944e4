// A report deleted in the Settings app's reports manager leaves the report screen that a running
// Messages app has open: two real processes, the deletion announced system-wide between them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/notify/NotifyTestSupport.h"
#include "tools/vexlo/VexloCommandTestSupport.h"

namespace {

using namespace vexlo_cli::testing;
namespace fs = std::filesystem;

class VexloReportDeletionTest : public CommandTest {
 protected:
  void SetUp() override {
    Outcome demo = demoDevice();  // "Ann Example" as Text, CSV and PDF
    ASSERT_EQ(demo.status, 0) << demo.err;
    Outcome trip = vexlo({"export", "Ann Example", "--name", "Trip", "--format", "csv"});
    ASSERT_EQ(trip.status, 0) << trip.err;
  }

  // The next JSON screen the process prints (a `screen --json` document ends with "}" alone).
  static nlohmann::json nextScreen(notify::testing::Peer& process) {
    std::string document;
    while (auto line = process.readLine(30)) {
      if (document.empty() && *line != "{") continue;
      document += *line + "\n";
      if (*line == "}") return nlohmann::json::parse(document);
    }
    return nullptr;
  }
  static std::vector<std::string> earlierReports(const nlohmann::json& screen) {
    std::vector<std::string> names;
    if (screen.is_object() && screen.contains("sections") && screen["sections"].size() > 1) {
      for (const auto& row : screen["sections"][1]["rows"]) names.push_back(row["text"]);
    }
    return names;
  }
};

TEST_F(VexloReportDeletionTest, TheMessagesReportScreenDropsAReportTheManagerDeleted) {
  // Messages reads its actions from a pipe, so the test decides when each comes.
  const fs::path actions = scratch / "actions";
  ASSERT_EQ(mkfifo(actions.c_str(), 0600), 0);
  auto messages = notify::testing::Peer::start(
      {"/bin/sh", "-c",
       "VEXLO_VIRTUAL_CLOCK=1 exec " + shellQuoted(VEXLO_COMMAND) + " app messages --device " +
           shellQuoted(device.string()) + " < " + shellQuoted(actions.string())});
  ASSERT_TRUE(messages);
  FILE* input = std::fopen(actions.c_str(), "w");
  ASSERT_TRUE(input);
  std::fputs("report \"Ann Example\"\nscreen --json\n", input);
  std::fflush(input);
  const nlohmann::json before = nextScreen(*messages);
  EXPECT_EQ(earlierReports(before),
            (std::vector<std::string>{"Trip", "Ann Example", "Ann Example", "Ann Example"}))
      << before.dump();

  // Settings: the reports manager deletes "Trip" while the report screen is open.
  const fs::path script = scratch / "settings";
  std::ofstream(script) << "open Vexlo\ntap Reports Manager\nscreen\nwait 1.2\n"
                           "swipe-delete Trip\nscreen --json\n";
  Outcome settings = vexlo({"app", "preferences", "--script", script.string()});
  ASSERT_EQ(settings.status, 0) << settings.err;
  const auto manager = nlohmann::json::parse(settings.out.substr(settings.out.rfind("\n{\n") + 1));
  EXPECT_EQ(manager["sections"][0]["footer"], "3 Report(s) found.") << manager.dump();

  // The deletion was posted before Settings ended: once Messages has settled it has seen it.
  std::fputs("wait\nscreen --json\nlog\n", input);
  std::fclose(input);  // the end of its actions: Messages ends after them
  const nlohmann::json after = nextScreen(*messages);
  EXPECT_EQ(earlierReports(after),
            (std::vector<std::string>{"Ann Example", "Ann Example", "Ann Example"}))
      << after.dump();
  std::string log;
  while (auto line = messages->readLine()) log += *line + "\n";
  EXPECT_NE(log.find("com.kelbrin.VexloReportFileDeletedNotification"), std::string::npos) << log;
  EXPECT_EQ(messages->waitForExit(), 0);
}

}  // namespace

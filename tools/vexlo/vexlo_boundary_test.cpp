// The vexlo command against a hostile device folder and against itself: processes racing for one
// report name or one settings file, links that point out of the device folder, attachments that
// are not pictures, and names that would garble a terminal. Every case ends with status 0 or 1
// and at most one clear line, never a signal or a hang.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "tools/vexlo/VexloCommandTestSupport.h"

namespace {

namespace fs = std::filesystem;
using vexlo_cli::testing::lines;
using vexlo_cli::testing::Outcome;
using vexlo_cli::testing::slurp;

class BoundaryTest : public vexlo_cli::testing::CommandTest {
 protected:
  // The demo device, and the Messages report folder it exported into.
  fs::path reportFolder;
  void SetUp() override {
    Outcome demo = demoDevice();
    ASSERT_EQ(demo.status, 0) << demo.err;
    reportFolder = fs::path(lines(demo.out).at(0)).parent_path();
  }

  // Runs the argument lists at the same moment, each in its own process.
  std::vector<Outcome> together(const std::vector<std::vector<std::string>>& runs) {
    std::vector<int> statuses(runs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < runs.size(); ++i) {
      threads.emplace_back([&, i] {
        statuses[i] = std::system(commandLine(runs[i], "together" + std::to_string(i)).c_str());
      });
    }
    for (auto& t : threads) t.join();
    std::vector<Outcome> outcomes;
    for (size_t i = 0; i < runs.size(); ++i)
      outcomes.push_back(collect(statuses[i], "together" + std::to_string(i)));
    return outcomes;
  }

  std::vector<std::string> sockets() {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(device / "var/run/vexlo-notify", ec)) {
      if (e.is_socket()) names.push_back(e.path().filename());
    }
    return names;
  }
};

TEST_F(BoundaryTest, TwoExportsToOneNameLeaveOneReportAndOneClearRefusal) {
  for (int round = 0; round < 3; ++round) {
    const std::string name = "Race " + std::to_string(round);
    auto outcomes = together({{"export", "Ann Example", "--format", "text", "--name", name},
                              {"export", "Weekend Plans", "--format", "text", "--name", name}});
    int won = 0;
    for (const Outcome& o : outcomes) {
      if (o.status == 0) {
        ++won;
        continue;
      }
      EXPECT_EQ(o.status, 1) << o.err;
      EXPECT_NE(o.err.find("'" + name + ".txt' already exists"), std::string::npos) << o.err;
      EXPECT_EQ(lines(o.err).size(), 1u) << o.err;
    }
    EXPECT_EQ(won, 1) << "round " << round;
    EXPECT_TRUE(fs::is_regular_file(reportFolder / (name + ".txt")));
  }
  // Only the reports are left: no temporary file of either process.
  for (auto& e : fs::directory_iterator(reportFolder)) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

TEST_F(BoundaryTest, ANameWithADotGetsEachFormatsExtension) {
  for (const char* format : {"text", "csv", "pdf"}) {
    Outcome o = vexlo({"export", "Ann Example", "--format", format, "--name", "Alice St. Clair"});
    EXPECT_EQ(o.status, 0) << o.err;
  }
  EXPECT_TRUE(fs::exists(reportFolder / "Alice St. Clair.txt"));
  EXPECT_TRUE(fs::exists(reportFolder / "Alice St. Clair.csv"));
  EXPECT_EQ(slurp(reportFolder / "Alice St. Clair.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_FALSE(fs::exists(reportFolder / "Alice St. Clair"));

  Outcome pdf = vexlo({"export", "Ann Example", "--format", "pdf", "--name", "foo.csv"});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(fs::path(lines(pdf.out).at(0)).filename(), "foo.csv.pdf");
  EXPECT_FALSE(fs::exists(reportFolder / "foo.csv"));
}

TEST_F(BoundaryTest, SettingsChangedAtOnceByTwoProcessesAllSurvive) {
  for (int round = 0; round < 4; ++round) {
    ASSERT_EQ(vexlo({"settings", "set", "enabled", "on"}).status, 0);
    ASSERT_EQ(vexlo({"settings", "set", "order", "newest"}).status, 0);
    auto outcomes = together({{"settings", "set", "enabled", "off"},
                              {"settings", "set", "order", "oldest"},
                              {"settings", "set", "format", "pdf"}});
    for (const Outcome& o : outcomes) ASSERT_EQ(o.status, 0) << o.err;
    Outcome now = vexlo({"settings", "--json"});
    ASSERT_EQ(now.status, 0);
    auto settings = nlohmann::json::parse(now.out);
    EXPECT_EQ(settings["enabled"], false) << "round " << round;
    EXPECT_EQ(settings["order"], "oldest") << "round " << round;
    EXPECT_EQ(settings["format"], "pdf") << "round " << round;
  }
  // Every process took its notification socket with it.
  EXPECT_TRUE(sockets().empty()) << ::testing::PrintToString(sockets());
}

TEST_F(BoundaryTest, DeletingAFolderNamedLikeAReportDeletesNothing) {
  fs::create_directories(reportFolder / "Trip.pdf");
  std::ofstream(reportFolder / "Trip.pdf" / "inside.txt") << "kept";
  Outcome o = vexlo({"reports", "delete", "Trip.pdf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(lines(o.err).size(), 1u) << o.err;
  EXPECT_NE(o.err.find("not a report"), std::string::npos) << o.err;
  EXPECT_EQ(slurp(reportFolder / "Trip.pdf" / "inside.txt"), "kept");
}

TEST_F(BoundaryTest, DeviceTextIsPrintedSafely) {
  std::ofstream(reportFolder / "bad\xff name.txt") << "x";
  std::ofstream(reportFolder / "clear\x1b[2J\nscreen.txt") << "x";
  const std::string database = (device / "var/mobile/Library/SMS/sms.db").string();
  ASSERT_EQ(std::system(("sqlite3 " + vexlo_cli::testing::shellQuoted(database) +
                         " \"UPDATE chat SET display_name = CAST(X'5765656bff1b5b324a0a656e64' AS "
                         "TEXT) WHERE display_name = 'Weekend Plans'\"")
                            .c_str()),
            0);

  for (const char* command : {"reports", "conversations"}) {
    SCOPED_TRACE(command);
    Outcome json = vexlo({command, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(nlohmann::json::accept(json.out)) << json.out;
    Outcome text = vexlo({command});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << "an escape reached the terminal";
    EXPECT_NE(text.out.find("\\x1b[2J"), std::string::npos);
  }
  // One line per report: the line feed in a name is shown, not obeyed.
  Outcome text = vexlo({"reports"});
  size_t reportLines = 0;
  for (const std::string& line : lines(text.out)) reportLines += line.rfind("  ", 0) == 0;
  EXPECT_EQ(reportLines, 5u) << text.out;
  EXPECT_NE(text.out.find("clear\\x1b[2J\\nscreen.txt"), std::string::npos);
  EXPECT_NE(text.out.find("bad\xEF\xBF\xBD name.txt"), std::string::npos);

  // Messages lists that conversation; its screen in JSON replaces the invalid byte too.
  std::ofstream(scratch / "script") << "screen --json\nscreen\n";
  Outcome screen = vexlo({"app", "messages", "--script", (scratch / "script").string()});
  ASSERT_EQ(screen.status, 0) << screen.err;
  const std::string json = screen.out.substr(0, screen.out.find("\n}\n") + 2);
  EXPECT_TRUE(nlohmann::json::accept(json)) << json;
  EXPECT_NE(json.find("Week\xEF\xBF\xBD"), std::string::npos) << json;
}

TEST_F(BoundaryTest, AttachmentsThatAreNotPicturesLeaveEmptyCells) {
  // An outside picture, which a link must not bring in.
  const fs::path outside = scratch / "outside.png";
  fs::copy_file(device / "System/Library/PreferenceBundles/VexloSettings.bundle/Vexlo.png",
                outside);
  std::vector<fs::path> attachments;
  bool truncatedHEIC = false;
  for (auto& e : fs::recursive_directory_iterator(device / "var/mobile/Library/SMS/Attachments")) {
    const std::string extension = e.path().extension().string();
    if (extension == ".HEIC" && !truncatedHEIC) {
      // A damaged picture: the image library complains about it, in the log only.
      fs::resize_file(e.path(), 3000);
      truncatedHEIC = true;
    } else if (e.is_regular_file() && extension != ".caf" && extension != ".mov") {
      attachments.push_back(e.path());
    }
  }
  ASSERT_TRUE(truncatedHEIC);
  ASSERT_GE(attachments.size(), 2u);
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    for (const fs::path& path : attachments) {
      fs::remove(path);
      switch (kind) {
        case 0:
          ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);  // would block a reader forever
          break;
        case 1:
          fs::create_symlink("/dev/zero", path);  // would never end
          break;
        case 2:
          fs::create_symlink(outside, path);  // leads out of the device folder
          break;
        case 3: {
          int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);  // 300 MB, sparse
          ASSERT_GE(fd, 0);
          ASSERT_EQ(ftruncate(fd, off_t{300} << 20), 0);
          ::close(fd);
          break;
        }
      }
    }
    for (const char* conversation : {"Ann Example", "Weekend Plans"}) {
      Outcome o = vexlo({"export", conversation, "--format", "pdf"});
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_TRUE(o.err.empty()) << o.err;
    }
  }
  const std::string log = slurp(device / "tmp/Vexlo.log");
  EXPECT_NE(log.find("is not a regular file"), std::string::npos);
  EXPECT_NE(log.find("File too large"), std::string::npos);
  EXPECT_NE(log.find("GLib: "), std::string::npos);
}

TEST_F(BoundaryTest, LinksInTheDeviceFolderNeverLeadOutOfIt) {
  // The phone's own absolute link still works: "/var/mobile" is the device's.
  fs::remove(device / "User");
  fs::create_directory_symlink("/var/mobile", device / "User");
  ASSERT_EQ(vexlo({"settings", "set", "format", "pdf"}).status, 0);
  Outcome settings = vexlo({"settings", "--json"});
  ASSERT_EQ(settings.status, 0);
  EXPECT_EQ(nlohmann::json::parse(settings.out)["format"], "pdf");

  // The log and the report folder pointed outside: nothing lands there.
  const fs::path outside = scratch / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "log.txt") << "";
  fs::remove(device / "tmp/Vexlo.log");
  fs::create_symlink(outside / "log.txt", device / "tmp/Vexlo.log");
  fs::rename(reportFolder, scratch / "reports-moved-away");
  fs::create_directory_symlink(outside, reportFolder);

  Outcome o = vexlo({"export", "Ann Example", "--format", "text", "--name", "Out"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(lines(o.err).size(), 1u) << o.err;
  EXPECT_EQ(slurp(outside / "log.txt"), "");
  EXPECT_FALSE(fs::exists(outside / "Out.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator{}), 1);
}

TEST_F(BoundaryTest, APDFThatCannotBeWrittenSaysWhy) {
  // Something that is not a folder where the report folder should be.
  fs::remove_all(reportFolder);
  std::ofstream(reportFolder) << "in the way";
  Outcome o = vexlo({"export", "Ann Example", "--format", "pdf"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(lines(o.err).size(), 1u) << o.err;
  EXPECT_NE(o.err.find("Unable to generate. (Not a directory)"), std::string::npos) << o.err;
  EXPECT_EQ(slurp(reportFolder), "in the way");
}

// A process killed while it writes leaves its temporary file; the next process that writes to the
// folder removes it, and keeps the temporary files of processes that still run.
class KilledExport : public vexlo_cli::testing::CommandTest {};

TEST_F(KilledExport, ItsTemporaryFileGoesWithTheNextWrite) {
  Outcome demo = vexlo({"demo", "--messages", "5000"});
  ASSERT_EQ(demo.status, 0) << demo.err;
  const fs::path folder = fs::path(lines(demo.out).at(0)).parent_path();
  auto temporaryFiles = [&] {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder)) {
      if (e.path().filename().string().rfind(".vxtmp-", 0) == 0) names.push_back(e.path());
    }
    return names;
  };

  const std::string deviceFolder = device.string();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2);
    execl(VEXLO_COMMAND, VEXLO_COMMAND, "export", "Generated", "--format", "pdf", "--device",
          deviceFolder.c_str(), nullptr);
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (temporaryFiles().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  const auto left = temporaryFiles();
  ASSERT_FALSE(left.empty()) << "the export ended before it could be killed";
  // One of a process that still runs (this one) stays.
  const fs::path living = folder / (".vxtmp-" + std::to_string(getpid()) + "-1.txt");
  std::ofstream(living) << "being written";

  Outcome next = vexlo({"export", "Ann Example", "--format", "text", "--name", "Next"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{living.string()});
  fs::remove(living);
}

}  // namespace

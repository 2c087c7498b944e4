// Reading actions: bounded lines, and nothing read before it is asked for.
#include "tools/vexlo/ScriptSource.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vexlo_cli {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void write(const std::string& data) {
    ASSERT_EQ(::write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
  }
  void closeWriter() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int unread() const {
    int bytes = 0;
    EXPECT_EQ(::ioctl(fds[0], FIONREAD, &bytes), 0);
    return bytes;
  }
};

TEST(LineReader, GivesBoundedLines) {
  using Result = LineReader::Result;
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    Result last;
  } cases[] = {
      {"a\nbc\n", {"a", "bc"}, Result::End},
      {"a\n\nlast without a line feed", {"a", "", "last without a line feed"}, Result::End},
      {std::string(kMaxScriptLine, 'x') + "\n", {std::string(kMaxScriptLine, 'x')}, Result::End},
      {"ok\n" + std::string(kMaxScriptLine + 1, 'x') + "\nnever read\n", {"ok"}, Result::TooLong},
      {std::string(3 * kMaxScriptLine, '\0'), {}, Result::TooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 30));
    Pipe pipe;
    pipe.write(c.input);
    pipe.closeWriter();
    LineReader reader(pipe.fds[0]);
    std::string line;
    for (const std::string& expected : c.lines) {
      ASSERT_EQ(reader.next(&line), Result::Line);
      EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(reader.next(&line), c.last);
    EXPECT_TRUE(line.empty());
  }
}

TEST(ScriptSource, ReadsTheNextLineOnlyWhenAskedForIt) {
  Pipe pipe;
  std::string rest;
  for (int i = 0; i < 500; ++i) rest += "hooks " + std::string(90, 'x') + "\n";
  pipe.write("first\n" + rest);
  // Its thread outlives the test, waiting to be asked again: kept reachable from a static, as
  // the tool keeps its own, so the leak checker sees it held.
  static ScriptSource* source = nullptr;
  source = new ScriptSource(pipe.fds[0]);
  std::string error;
  EXPECT_EQ(source->next(&error), "first");
  EXPECT_EQ(error, "");
  // What is not asked for stays in the pipe, but for one read's worth of buffer.
  EXPECT_GE(pipe.unread(), static_cast<int>(rest.size()) - 4096);
  EXPECT_EQ(source->next(&error), "hooks " + std::string(90, 'x'));
  pipe.closeWriter();
  for (int i = 1; i < 500; ++i) ASSERT_TRUE(source->next(&error).has_value());
  EXPECT_EQ(source->next(&error), std::nullopt);
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace vexlo_cli

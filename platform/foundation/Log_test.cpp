/*
 * Checks the default and installed formats of located lines, and that a LogCapture receives every
 * line whole when several threads write at once.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/LogCapture.h"

namespace {

// A LineFormat whose layout differs from the default, so its use shows in the output.
std::string bracketed(ns::log::Level level, std::string_view function, int line,
                      std::string_view message) {
  return "[" + std::string(ns::log::levelName(level)) + "|" + std::string(function) + "|" +
         std::to_string(line) + "] " + std::string(message);
}

TEST(Log, LocatedLinesUseTheInstalledFormatAndTheDefaultWithoutOne) {
  ns::log::LogCapture capture;
  // Clears any installed format so that the default is tested; it is restored after the calls.
  ns::log::LineFormat previous = ns::log::setLineFormat(nullptr);
  ns::log::located(ns::log::Level::Warning, "f()", 7, "low on %@", std::string("space"));
  ns::log::setLineFormat(&bracketed);
  ns::log::located(ns::log::Level::Error, "g()", 9, "gone");
  ns::log::setLineFormat(previous);

  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Warning: f() [Line 7] low on space");
  EXPECT_EQ(lines[1], "[Error|g()|9] gone");
}

TEST(Log, CaptureTakesWholeLinesFromManyThreads) {
  ns::log::LogCapture capture;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 200; ++i) ns::log::plain("writer %d line %d", t, i);
    });
  }
  for (auto& writer : writers) writer.join();
  // 4 writers times 200 lines gives 800.
  EXPECT_EQ(capture.lines().size(), 800u);
  // The last line of the last writer.
  EXPECT_TRUE(capture.contains("writer 3 line 199"));
}

}  // namespace

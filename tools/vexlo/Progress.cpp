/*
 * Draws a one-line progress display. The constructor starts a ticker thread only when stderr is a
 * terminal, and that thread redraws the active step about every 200 ms. step, advance and done
 * change the shared state under mutex_, and draw only runs with that mutex held. done prints the
 * finished line with its newline. The destructor finishes the step, sets stopping_ and joins the
 * ticker.
 */
#include "tools/vexlo/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace vexlo_cli {

Progress::Progress() : enabled_(isatty(STDERR_FILENO) == 1) {
  if (!enabled_) return;
  ticker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // Returns on the destructor's notify or after 200 ms, whichever comes first; stopping_ is
      // checked again so no redraw follows the shutdown.
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      if (active_ && !stopping_) draw(false);
    }
  });
}

Progress::~Progress() {
  if (!enabled_) return;
  done();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  ticker_.join();
}

void Progress::step(const std::string& text, int64_t total) {
  if (!enabled_) return;
  // Called before taking the lock, because done takes mutex_ itself and std::mutex is not
  // recursive.
  done();
  std::lock_guard lock(mutex_);
  text_ = text;
  total_ = total;
  done_ = 0;
  started_ = std::chrono::steady_clock::now();
  active_ = true;
  draw(false);
}

void Progress::advance(int64_t done) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  done_ = done;
}

void Progress::done(const std::string& remark) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (!active_) return;
  if (!remark.empty()) text_ += ": " + remark;
  done_ = total_;
  draw(true);
  active_ = false;
}

void Progress::draw(bool final) {
  static const char* kSpinner = "|/-\\";
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // The spinner moves five frames a second: at 1.3 s, 6 % 4 picks '-'.
  const char mark = final ? '*' : kSpinner[static_cast<int>(seconds * 5) % 4];
  std::string bar;
  if (total_ > 0) {
    constexpr int kWidth = 24;
    const double fraction = std::min(1.0, static_cast<double>(done_) / static_cast<double>(total_));
    // For example, 3 of 8 done gives a fraction of 0.375, 9 of 24 cells filled, and 37%.
    const int filled = static_cast<int>(fraction * kWidth);
    bar = "[" + std::string(filled, '#') + std::string(kWidth - filled, '-') + "] " +
          std::to_string(static_cast<int>(fraction * 100)) + "% ";
  }
  // "\r\033[K" returns to the start of the line and clears it, so each redraw replaces the
  // previous one.
  std::fprintf(stderr, "\r\033[K%c %s%s (%.1f s)%s", mark, bar.c_str(), text_.c_str(), seconds,
               final ? "\n" : "");
  std::fflush(stderr);
}

}  // namespace vexlo_cli

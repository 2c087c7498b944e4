#include "tools/vexlo/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace vexlo_cli {

Progress::Progress() : enabled_(isatty(STDERR_FILENO) == 1) {
  if (!enabled_) return;
  ticker_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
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

void Progress::step(const std::string& text) {
  if (!enabled_) return;
  done();
  std::lock_guard lock(mutex_);
  text_ = text;
  started_ = std::chrono::steady_clock::now();
  active_ = true;
  draw(false);
}

void Progress::done(const std::string& remark) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (!active_) return;
  if (!remark.empty()) text_ += ": " + remark;
  draw(true);
  active_ = false;
}

void Progress::draw(bool final) {
  static const char* kSpinner = "|/-\\";
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  const char mark = final ? '*' : kSpinner[static_cast<int>(seconds * 5) % 4];
  std::fprintf(stderr, "\r\033[K%c %s (%.1f s)%s", mark, text_.c_str(), seconds, final ? "\n" : "");
  std::fflush(stderr);
}

}  // namespace vexlo_cli

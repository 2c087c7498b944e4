// A once-only guard, usable as a static:
//
//   static dispatch::Once once;
//   once.run([] { ... });
//
// The first call runs the block; concurrent first callers wait until it has finished, and
// every later call returns at once.
#pragma once

#include <functional>
#include <mutex>

namespace dispatch {

class Once {
 public:
  constexpr Once() = default;
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;

  void run(const std::function<void()>& block) { std::call_once(flag_, block); }

 private:
  std::once_flag flag_;
};

}  // namespace dispatch

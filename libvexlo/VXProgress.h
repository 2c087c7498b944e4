// Progress of a long operation on the calling thread, for whoever shows it (a progress bar).
// Operations report how many of their items are done every so often; with no observer installed
// on the thread a report costs a test of one pointer.
#pragma once

#include <cstdint>
#include <functional>

class VXProgress {
 public:
  using Observer = std::function<void(int64_t done)>;

  // Observes the reports made on this thread while the scope lasts.
  class Scope {
   public:
    explicit Scope(Observer observer);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Observer observer_;
    Observer* previous_;
  };

  // How often operations report: every this many items.
  static constexpr int64_t kInterval = 4096;

  static void report(int64_t done);
  // Reports when done is a multiple of kInterval.
  static void tick(int64_t done) {
    if (done % kInterval == 0) report(done);
  }
};

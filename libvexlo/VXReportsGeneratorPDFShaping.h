// The rows of a PDF report shaped on worker threads and handed back in order to the one thread
// that draws the pages. Shaping (measuring and wrapping the texts) is most of a report's work;
// drawing must keep the rows' order. The thread that adds rows also draws them: after each row
// it draws every row whose batch is shaped, and it waits for the oldest batch only while too many
// are on their way, so memory stays flat however many rows the report has.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "libvexlo/VXReportsGeneratorPDFCells.h"

class VXPDFShaping {
 public:
  using Row = std::vector<VXPDFCellContent>;
  using Draw = std::function<void(Row& row)>;

  // Shapes with maker.shape() on `workers` threads (at least one).
  VXPDFShaping(const VXPDFCellMaker& maker, size_t workers);
  // Stops the workers; rows not yet drawn are dropped.
  ~VXPDFShaping();
  VXPDFShaping(const VXPDFShaping&) = delete;
  VXPDFShaping& operator=(const VXPDFShaping&) = delete;

  // Adds a row, then draws the rows that are ready, in order.
  void add(Row row, const Draw& draw);
  // Draws every row added, in order, waiting for their shaping.
  void finish(const Draw& draw);

  static constexpr size_t kBatchRows = 128;
  static constexpr size_t kBatchesInFlight = 16;

 private:
  struct Batch {
    std::vector<Row> rows;
    bool claimed = false;  // guarded by mutex_
    bool shaped = false;   // guarded by mutex_
  };
  void work();
  void submit();
  // Draws the shaped batches at the front; with `wait`, first waits for the oldest to be shaped.
  void drawReady(const Draw& draw, bool wait);

  const VXPDFCellMaker& maker_;
  std::unique_ptr<Batch> filling_;  // only the drawing thread touches it
  std::mutex mutex_;
  std::condition_variable work_, shaped_;
  std::deque<std::shared_ptr<Batch>> batches_;  // guarded by mutex_; in row order
  bool stopping_ = false;                       // guarded by mutex_
  std::vector<std::thread> workers_;
};

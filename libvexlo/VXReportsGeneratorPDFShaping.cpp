/*
 * Runs VXPDFCellMaker::shape on worker threads while the caller draws rows in order. add gathers
 * rows into batches of kBatchRows and submit queues each full batch. Workers claim the oldest
 * unclaimed batch, shape it outside the lock, and mark it shaped. drawReady passes the shaped
 * batches at the front of the queue to draw on the calling thread, so rows come out in the order
 * added. When kBatchesInFlight batches are queued, add waits for the front one. finish submits the
 * partial batch and drains the queue; the destructor stops and joins the workers.
 */
#include "libvexlo/VXReportsGeneratorPDFShaping.h"

VXPDFShaping::VXPDFShaping(const VXPDFCellMaker& maker, size_t workers) : maker_(maker) {
  // At least one worker, even when 0 is asked for.
  for (size_t i = 0; i < std::max<size_t>(1, workers); ++i)
    workers_.emplace_back([this] { work(); });
}

VXPDFShaping::~VXPDFShaping() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void VXPDFShaping::work() {
  for (;;) {
    std::shared_ptr<Batch> batch;
    {
      std::unique_lock lock(mutex_);
      // Stopping is checked first, so a worker leaves even when unclaimed batches remain.
      work_.wait(lock, [&] {
        if (stopping_) return true;
        for (const auto& b : batches_)
          if (!b->claimed) return true;
        return false;
      });
      if (stopping_) return;
      for (const auto& b : batches_) {
        if (!b->claimed) {
          b->claimed = true;
          batch = b;
          break;
        }
      }
    }
    // The rows belong to this thread until the batch is marked shaped.
    for (Row& row : batch->rows) {
      for (VXPDFCellContent& content : row) maker_.shape(content);
    }
    {
      std::lock_guard lock(mutex_);
      batch->shaped = true;
    }
    shaped_.notify_all();
  }
}

void VXPDFShaping::submit() {
  if (!filling_ || filling_->rows.empty()) return;
  {
    std::lock_guard lock(mutex_);
    // The batch becomes shared, so the worker and the drawing thread can both hold it.
    batches_.push_back(std::shared_ptr<Batch>(std::move(filling_)));
  }
  work_.notify_one();
}

void VXPDFShaping::add(Row row, const Draw& draw) {
  if (!filling_) {
    filling_ = std::make_unique<Batch>();
    filling_->rows.reserve(kBatchRows);
  }
  filling_->rows.push_back(std::move(row));
  if (filling_->rows.size() < kBatchRows) return;
  submit();
  size_t inFlight;
  {
    std::lock_guard lock(mutex_);
    inFlight = batches_.size();
  }
  drawReady(draw, inFlight >= kBatchesInFlight);
}

void VXPDFShaping::finish(const Draw& draw) {
  submit();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (batches_.empty()) return;
    }
    drawReady(draw, true);
  }
}

void VXPDFShaping::drawReady(const Draw& draw, bool wait) {
  for (;;) {
    std::shared_ptr<Batch> batch;
    {
      std::unique_lock lock(mutex_);
      // Only the front batch is waited for: a later batch that is already shaped waits its turn,
      // which keeps rows in order.
      if (wait) shaped_.wait(lock, [&] { return batches_.empty() || batches_.front()->shaped; });
      if (batches_.empty() || !batches_.front()->shaped) return;
      batch = std::move(batches_.front());
      batches_.pop_front();
    }
    // After the first batch, the loop only drains batches that are already shaped, without
    // blocking again.
    wait = false;
    // Drawing happens outside the lock, so the workers keep shaping meanwhile.
    for (Row& row : batch->rows) draw(row);
  }
}

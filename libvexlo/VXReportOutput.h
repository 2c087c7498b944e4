// The output of a Text or CSV writer: text collected in a buffer and handed to an atomic file
// writer in large pieces, so memory stays bounded whatever the report's size and the file appears
// only when complete.
#pragma once

#include <string>

#include "platform/foundation/FileManager.h"

class VXReportOutput {
 public:
  explicit VXReportOutput(const std::string& path) : file_(path) { buffer_.reserve(kChunk + 4096); }

  bool ok() const { return file_.ok(); }
  const ns::Error& error() const { return file_.error(); }
  std::string& buffer() { return buffer_; }

  // Hands the buffer to the file once it is large; false after a failed write.
  bool flushIfFull() { return buffer_.size() < kChunk || flush(); }
  // Writes what is left and puts the file in place.
  bool commit() { return flush() && file_.commit(); }

 private:
  static constexpr size_t kChunk = 1 << 20;
  bool flush() {
    bool written = file_.append(buffer_);
    buffer_.clear();
    return written;
  }
  ns::AtomicFileWriter file_;
  std::string buffer_;
};

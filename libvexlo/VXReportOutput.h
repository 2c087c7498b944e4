// The output of a Text or CSV writer: text collected in a buffer and handed to an atomic file
// writer in large pieces, so memory stays bounded whatever the report's size and the file appears
// only when complete.
#pragma once

#include <string>
#include <vector>

#include "libvexlo/NSStringArrayFormat.h"
#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportFormat.h"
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

// Writes one line per record: the format's line template filled with the texts that
// `fieldText(field, value, text)` gives for each field present in the record (absent fields stay
// empty), then a line feed. Stops at the first failed write; the output keeps its error.
template <typename FieldText>
void VXWriteRecordLines(VXReportOutput& output, const VXReportFormat& format,
                        const ns::Value& records, FieldText fieldText) {
  const ns::Array* rows = records.array();
  if (!rows || !output.ok()) return;
  const VXLineTemplate line(format.lineTemplate);
  const auto& fields = format.fields;
  std::vector<std::string> texts(fields.size());
  int64_t written = 0;
  for (const ns::Value& row : *rows) {
    const ns::Dictionary* record = row.dictionary();
    for (size_t i = 0; i < fields.size(); ++i) {
      texts[i].clear();
      const ns::Value* value = record ? record->get(fields[i]) : nullptr;
      if (value && !value->isNull()) fieldText(fields[i], *value, texts[i]);
    }
    line.appendFilled(texts, output.buffer());
    output.buffer() += '\n';
    if (!output.flushIfFull()) return;
    VXProgress::tick(++written);
  }
}

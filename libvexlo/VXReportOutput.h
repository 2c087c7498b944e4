// The output of a Text or CSV writer: text collected in a buffer and handed to an atomic file
// writer in large pieces, so memory stays bounded whatever the report's size and the file appears
// only when complete.
#pragma once

#include <string>
#include <vector>

#include "libvexlo/NSStringArrayFormat.h"
#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportsRecordSource.h"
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
// `fieldText(record, field, value, text)` gives for each field present in the record (absent
// fields stay empty), then a line feed. Records come from an array or a record source. False when
// a write failed (the output keeps its error) or the records could not all be read (*readError).
template <typename FieldText>
bool VXWriteRecordLines(VXReportOutput& output, const VXReportFormat& format,
                        const ns::Value& records, ns::Error* readError, FieldText fieldText) {
  if (!output.ok()) return false;
  const VXLineTemplate line(format.lineTemplate);
  const auto& fields = format.fields;
  std::vector<std::string> texts(fields.size());
  int64_t written = 0;
  bool writeFailed = false;
  bool read = VXForEachRecord(
      records,
      [&](const ns::Dictionary& record) {
        for (size_t i = 0; i < fields.size(); ++i) {
          texts[i].clear();
          const ns::Value* value = record.get(fields[i]);
          if (value && !value->isNull()) fieldText(record, fields[i], *value, texts[i]);
        }
        line.appendFilled(texts, output.buffer());
        output.buffer() += '\n';
        if (!output.flushIfFull()) {
          writeFailed = true;
          return false;
        }
        VXProgress::tick(++written);
        return true;
      },
      readError);
  return read && !writeFailed;
}

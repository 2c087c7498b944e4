// The Text writer: one line per record, the line template filled with the record's field texts.
#include "libvexlo/NSStringArrayFormat.h"
#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportOutput.h"
#include "libvexlo/VXReportsGenerator.h"
#include "platform/foundation/Log.h"

std::optional<ns::Error> VXReportsGenerator::generateTextReport(const std::string& path,
                                                                const ns::Value& format,
                                                                const ns::Value& /*columns*/,
                                                                const ns::Value& records) {
  ns::Error error;
  auto reportFormat = VXReportFormat::parse(format, &error);
  if (!reportFormat) return error;
  const VXLineTemplate line(reportFormat->lineTemplate);
  const auto& fields = reportFormat->fields;
  VXReportDateText dates;

  VXLogInfo("Writing data to file %@", path);
  VXReportOutput output(path);
  std::vector<std::string> texts(fields.size());
  if (const ns::Array* rows = records.array(); rows && output.ok()) {
    int64_t written = 0;
    for (const ns::Value& row : *rows) {
      const ns::Dictionary* record = row.dictionary();
      for (size_t i = 0; i < fields.size(); ++i) {
        texts[i].clear();
        const ns::Value* value = record ? record->get(fields[i]) : nullptr;
        if (!value) continue;
        if (fields[i] == kVXDateField) {
          texts[i] = dates.text(*value);
        } else if (const std::string* text = value->string(); text && !VXIsImageAttachment(*text)) {
          texts[i] = *text;
        }
      }
      line.appendFilled(texts, output.buffer());
      output.buffer() += '\n';
      if (!output.flushIfFull()) break;
      VXProgress::tick(++written);
    }
  }
  if (!output.commit()) {
    VXLogError("Error while writing to file. Error: %@", output.error().localizedDescription());
    return output.error();
  }
  VXLogInfo("File %@ successfully written.", path);
  return std::nullopt;
}

// The CSV writer: a header row of the column headings, then one row per record with each present
// value quoted where a CSV reader needs it.
#include "libvexlo/NSStringArrayFormat.h"
#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportOutput.h"
#include "libvexlo/VXReportsGenerator.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace {

// Doubles every double quote, then encloses the value in double quotes when it holds a comma, a
// double quote, a line feed or a carriage return (which readers take as a row break too).
void appendQuoted(const std::string& value, std::string& out) {
  if (value.find_first_of(",\"\n\r") == std::string::npos) {
    out += value;
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string headerRow(const ns::Value& columns) {
  std::string header;
  const ns::Array* headings = columns.array();
  if (!headings) return header;
  for (size_t i = 0; i < headings->size(); ++i) {
    if (i > 0) header += ',';
    header += (*headings)[i].description();
  }
  return header + '\n';
}

}  // namespace

std::optional<ns::Error> VXReportsGenerator::generateCSVReport(const std::string& path,
                                                               const ns::Value& format,
                                                               const ns::Value& columns,
                                                               const ns::Value& records) {
  ns::Error error;
  auto reportFormat = VXReportFormat::parse(format, &error);
  if (!reportFormat) return error;
  const VXLineTemplate line(reportFormat->lineTemplate);
  const auto& fields = reportFormat->fields;

  VXReportOutput output(path);
  if (!output.ok()) {
    VXLogError("Unable to create handle for file at path %@", path);
    return ns::Error::withMessage(VXErrorUnableToCreate, ns::Bundle::mainBundle().localizedString(
                                                             "Unable to create handle."));
  }
  output.buffer() += headerRow(columns);

  VXReportDateText dates;
  VXLogInfo("Writing data to file %@", path);
  std::vector<std::string> texts(fields.size());
  if (const ns::Array* rows = records.array()) {
    int64_t written = 0;
    for (const ns::Value& row : *rows) {
      const ns::Dictionary* record = row.dictionary();
      for (size_t i = 0; i < fields.size(); ++i) {
        texts[i].clear();
        const ns::Value* value = record ? record->get(fields[i]) : nullptr;
        if (!value || value->isNull()) continue;
        if (fields[i] == kVXDateField) {
          appendQuoted(dates.text(*value), texts[i]);
        } else if (const std::string* text = value->string()) {
          if (!VXIsImageAttachment(*text)) appendQuoted(*text, texts[i]);
        } else {
          appendQuoted(value->description(), texts[i]);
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
  return std::nullopt;
}

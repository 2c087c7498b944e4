// The CSV writer: a header row of the column headings, then one row per record with each present
// value quoted where a CSV reader needs it.
#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportOutput.h"
#include "libvexlo/VXReportsGenerator.h"
#include "platform/foundation/Bundle.h"

namespace {

// Doubles every double quote, then encloses the value in double quotes when it holds a comma, a
// double quote, a line feed or a carriage return (which readers take as a row break too).
bool needsQuotes(const std::string& value) {
  // One pass over the bytes: find_first_of looks each byte up in the set with a call of its own.
  for (const char c : value) {
    if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
  }
  return false;
}

void appendQuoted(const std::string& value, std::string& out) {
  if (!needsQuotes(value)) {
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
  VXReportOutput output(path);
  if (!output.ok()) {
    VXLogError("Unable to create handle for file at path %@", path);
    return ns::Error::withMessage(VXErrorUnableToCreate, ns::Bundle::mainBundle().localizedString(
                                                             "Unable to create handle."));
  }
  output.buffer() += headerRow(columns);

  VXReportDateText dates;
  VXLogInfo("Writing data to file %@", path);
  ns::Error readError;
  const bool complete =
      VXWriteRecordLines(output, *reportFormat, records, &readError,
                         [&](const ns::Dictionary& record, const std::string& field,
                             const ns::Value& value, std::string& text) {
                           if (field == kVXDateField) {
                             appendQuoted(dates.text(value), text);
                           } else if (const std::string* plain = value.string()) {
                             if (!VXIsImageAttachment(&record, value)) appendQuoted(*plain, text);
                           } else {
                             appendQuoted(value.description(), text);
                           }
                         });
  if (!complete && output.ok()) {
    VXLogError("Error while reading the records. Error: %@", readError.underlyingMessage());
    return readError;
  }
  if (!complete || !output.commit()) {
    VXLogError("Error while writing to file. Error: %@", output.error().localizedDescription());
    return output.error();
  }
  return std::nullopt;
}

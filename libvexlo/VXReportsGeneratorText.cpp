// The Text writer: one line per record, the line template filled with the record's field texts.
#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportOutput.h"
#include "libvexlo/VXReportsGenerator.h"

std::optional<ns::Error> VXReportsGenerator::generateTextReport(const std::string& path,
                                                                const ns::Value& format,
                                                                const ns::Value& /*columns*/,
                                                                const ns::Value& records) {
  ns::Error error;
  auto reportFormat = VXReportFormat::parse(format, &error);
  if (!reportFormat) return error;
  // Every record's date goes through this one object for the whole report, never through the
  // process-wide formatter.
  VXReportDateText dates;

  VXLogInfo("Writing data to file %@", path);
  VXReportOutput output(path);
  ns::Error readError;
  const bool complete =
      VXWriteRecordLines(output, *reportFormat, records, &readError,
                         [&](const ns::Dictionary& record, const std::string& field,
                             const ns::Value& value, std::string& text) {
                           // A Date value becomes date text; a string that is not an image
                           // attachment of this record is copied; any other value leaves text as
                           // it was handed in.
                           if (field == kVXDateField) {
                             text = dates.text(value);
                           } else if (const std::string* plain = value.string();
                                      plain && !VXIsImageAttachment(&record, value)) {
                             text = *plain;
                           }
                         });
  // An incomplete walk while the output still works means the records could not all be read, so
  // the read error is returned.
  if (!complete && output.ok()) {
    VXLogError("Error while reading the records. Error: %@", readError.underlyingMessage());
    return readError;
  }
  // commit runs only after a complete walk, so a failed read or write never commits and returns
  // the output's error instead.
  if (!complete || !output.commit()) {
    VXLogError("Error while writing to file. Error: %@", output.error().localizedDescription());
    return output.error();
  }
  VXLogInfo("File %@ successfully written.", path);
  return std::nullopt;
}

/*
 * Walks or counts a request's records, whether they come as an array or as a record source object.
 * A non-dictionary array element is visited as one shared empty dictionary, and stopping an array
 * walk early still counts as success.
 */
#include "libvexlo/VXReportsRecordSource.h"

bool VXForEachRecord(const ns::Value& records, const VXRecordSource::Visitor& visit,
                     ns::Error* error) {
  if (const ns::Array* rows = records.array()) {
    static const ns::Dictionary kEmpty;
    for (const ns::Value& row : *rows) {
      const ns::Dictionary* record = row.dictionary();
      if (!visit(record ? *record : kEmpty)) break;
    }
    return true;
  }
  if (auto source = records.objectAs<VXRecordSource>()) return source->forEachRecord(visit, error);
  return true;
}

int64_t VXRecordCount(const ns::Value& records) {
  if (const ns::Array* rows = records.array()) return static_cast<int64_t>(rows->size());
  if (auto source = records.objectAs<VXCountedRecordSource>()) return source->recordCount();
  return 0;
}

// Records handed to the report engine one at a time.
//
// A request's records are either an array of records (what the report screen holds) or a record
// source carried as an object value: the whole-conversation road hands the engine a source that
// reads the message database row by row, so a conversation of a million messages never sits in
// memory at once and the first lines are written while the database is still being read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

class VXRecordSource : public ns::Object {
 public:
  // Called once per record, in output order; the record is valid only during the call. Return
  // false to stop early.
  using Visitor = std::function<bool(const ns::Dictionary& record)>;

  // Hands every record to visit. False, with *error set, when the records could not all be read
  // (an unreadable database, a corrupt page): the report must then not be written, since it
  // would silently lack messages. Stopping early through the visitor is not a failure.
  virtual bool forEachRecord(const Visitor& visit, ns::Error* error) = 0;
};

// Records counted before they are read, which can be read in either date order: what the report
// screen holds for a whole conversation instead of every record (a million records would take
// most of a gigabyte), so its footer tells the count and its sort choice still applies.
class VXCountedRecordSource : public VXRecordSource {
 public:
  virtual int64_t recordCount() const = 0;
  // The same records, newest first or oldest first.
  virtual std::shared_ptr<VXRecordSource> inDateOrder(bool newestFirst) const = 0;
};

// How many records a request's records value holds: an array's length or a counted source's count;
// 0 for anything else.
int64_t VXRecordCount(const ns::Value& records);

// Visits the records of a request's records value: each element of an array that is a
// dictionary (anything else in an array is visited as an empty record), or every record of a
// source. Null or any other value visits nothing and succeeds.
bool VXForEachRecord(const ns::Value& records, const VXRecordSource::Visitor& visit,
                     ns::Error* error);

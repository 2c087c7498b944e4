// The report screen's rules that need no screen: what a typed report name may be, the name
// proposed after a save, and the order the records reach the engine in.
#pragma once

#include <optional>
#include <string>

#include "libvexlo/VXReportRequest.h"
#include "platform/foundation/Value.h"

// The name with white space trimmed from both ends.
std::string VXTrimmedReportName(const std::string& name);

// Why a (trimmed) name cannot name a report file, as the alert tells it; nothing when it can.
// A name must stay inside the report folder: no "/", no NUL, not "." or "..", no leading dot
// (which would also hide the file), and not empty.
std::optional<std::string> VXReportNameProblem(const std::string& name);

// The base of the next proposed name after a report of this name was saved: the name without a
// trailing " - N" (so "Chat - 2" gives "Chat", and "Mother-in-law - 2" gives "Mother-in-law"),
// trimmed.
std::string VXNextReportBaseName(const std::string& name);

// The records in the order the report wants.
// Records arrive ordered by date one way or the other: when the end records are in the wrong
// order the array is reversed, else it is handed back unchanged. Records that are not ordered
// either way are sorted by date (stable) when every record has a date. Without dates (or with
// fewer than two records) nothing changes.
ns::Array VXRecordsInDateOrder(const ns::Array& records, SortOrder order);

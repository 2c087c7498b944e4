// Property lists, read and written in XML and binary form (through libplist).
//
// Reading never fails loudly: a missing, damaged or truncated file reads as absent. Writing is
// atomic (temporary file and rename), so a reader sees the old file or the new one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace ns::PropertyList {

enum class Format { XML, Binary };

// Parses XML or binary property-list bytes; nothing when they are not a whole property list.
std::optional<Value> parse(std::string_view bytes);
std::optional<std::string> serialize(const Value& value, Format format);

// By device path (see FileManager).
std::optional<Value> read(std::string_view path);
bool write(std::string_view path, const Value& value, Format format, Error* error = nullptr);

// A dictionary stored at the path, or nothing when the file is missing, damaged or not a
// dictionary.
std::optional<Dictionary> readDictionary(std::string_view path);

}  // namespace ns::PropertyList

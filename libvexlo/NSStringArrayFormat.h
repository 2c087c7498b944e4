// Filling a line template with an array of values: each "%@" takes the next value's text, "%%"
// is a percent sign, every other character is copied. Values beyond the last placeholder are
// ignored; a placeholder without a value is left empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

// A template parsed once and filled many times (one line per record).
class VXLineTemplate {
 public:
  explicit VXLineTemplate(std::string_view format);
  // Appends the filled template to `out`.
  void appendFilled(const std::vector<std::string>& values, std::string& out) const;
  size_t placeholderCount() const { return literals_.size() - 1; }

 private:
  // literals_[0] %@ literals_[1] %@ ... literals_[n]
  std::vector<std::string> literals_;
};

std::string stringWithFormat(std::string_view format, const std::vector<std::string>& values);
// The values' texts as "%@" shows them.
std::string stringWithFormat(std::string_view format, const ns::Array& values);

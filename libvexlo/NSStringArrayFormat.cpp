/*
 * Parses the template once into the literal runs between "%@" placeholders, then fills them on
 * each call. Example: "a%@b%%c%@" parses to "a", "b%c" and "", which is two placeholders. Filling
 * it with {"X"} gives "aXb%c", and the second placeholder is left empty.
 */
#include "libvexlo/NSStringArrayFormat.h"

VXLineTemplate::VXLineTemplate(std::string_view format) {
  literals_.emplace_back();
  for (size_t i = 0; i < format.size(); ++i) {
    // A "%" in last position, or followed by any other character, is copied as it stands, so "50%"
    // and "%d" pass through unchanged.
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '@') {
        literals_.emplace_back();
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        literals_.back() += '%';
        ++i;
        continue;
      }
    }
    literals_.back() += format[i];
  }
}

void VXLineTemplate::appendFilled(const std::vector<std::string>& values, std::string& out) const {
  out += literals_[0];
  for (size_t i = 1; i < literals_.size(); ++i) {
    if (i - 1 < values.size()) out += values[i - 1];
    out += literals_[i];
  }
}

std::string stringWithFormat(std::string_view format, const std::vector<std::string>& values) {
  std::string out;
  VXLineTemplate(format).appendFilled(values, out);
  return out;
}

// Each value's description() is the text its placeholder takes.
std::string stringWithFormat(std::string_view format, const ns::Array& values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const ns::Value& v : values) texts.push_back(v.description());
  return stringWithFormat(format, texts);
}

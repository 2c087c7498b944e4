// A system version text ("9.3", "10.3.1", "13"), read in one place.
#pragma once

#include <charconv>
#include <string_view>

namespace device {

struct SystemVersion {
  // The leading decimal number, as a float parser reads it (after leading white space):
  // "10.3.1" is 10.3, "11" is 11; text that does not start with one is 0.
  double number = 0;
  // Its whole part: 10 for "10.3.1".
  int major = 0;

  static SystemVersion parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
      text.remove_prefix(1);
    SystemVersion version;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(),
                                                version.number, std::chars_format::fixed);
    if (failure != std::errc() || end == text.data()) return {};
    if (version.number > 1e6 || version.number < -1e6) return {};
    version.major = static_cast<int>(version.number);
    return version;
  }
};

}  // namespace device

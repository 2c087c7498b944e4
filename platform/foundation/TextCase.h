// Letter case of ASCII text (file extensions, e-mail addresses, labels): other bytes, UTF-8
// sequences among them, stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace ns {

inline std::string lowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace ns

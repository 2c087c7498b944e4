// The "%@"-style string formatting of the product's texts.
//
// Conversions: "%@" the argument's description, "%d" "%i" "%ld" "%lld" "%u" "%lu" "%zu" an
// integer, "%s" a string, "%f" / "%.Nf" a real, "%%" a percent sign. A conversion without an
// argument left is written as nothing; arguments beyond the last conversion are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace ns {

std::string formatWithArguments(std::string_view format, const std::vector<Value>& arguments);

template <typename... Args>
std::string stringWithFormat(std::string_view format, Args&&... args) {
  return formatWithArguments(format, std::vector<Value>{Value(std::forward<Args>(args))...});
}

// Path helpers in the platform's manner (forward slashes, no normalisation beyond joining).
std::string appendingPathComponent(std::string_view path, std::string_view component);
std::string lastPathComponent(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
// The text after the last "." of the last path component, or empty.
std::string pathExtension(std::string_view path);
std::string deletingPathExtension(std::string_view path);
std::string appendingPathExtension(std::string_view path, std::string_view extension);

}  // namespace ns

/*
 * Expands printf-like conversions against a list of Values and offers path helpers that work on
 * plain strings. formatWithArguments scans the format once, hands out arguments in order through
 * takeArgument, and writes any text it does not recognise as it stands. The path helpers treat
 * trailing slashes alike: lastPathComponent and deletingLastPathComponent drop them but keep a
 * lone "/", and pathExtension and deletingPathExtension build on lastPathComponent.
 */
#include "platform/foundation/Format.h"

#include <cstdio>

namespace ns {

std::string formatWithArguments(std::string_view format, const std::vector<Value>& arguments) {
  std::string out;
  // Only a capacity hint, assuming about 16 characters per argument; the output may grow past it.
  out.reserve(format.size() + 16 * arguments.size());
  size_t next = 0;
  auto takeArgument = [&]() -> const Value* {
    return next < arguments.size() ? &arguments[next++] : nullptr;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A '%' that ends the format is copied as it is, so "50%" stays "50%".
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    size_t j = i + 1;
    if (format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    // Precision for reals ("%.2f").
    int precision = -1;
    // For "%.2f", j starts on '.', the digits give p = 2 and j moves to 'f'; "%.f" gives precision
    // 0.
    if (format[j] == '.') {
      size_t k = j + 1;
      int p = 0;
      while (k < format.size() && format[k] >= '0' && format[k] <= '9')
        p = p * 10 + (format[k++] - '0');
      precision = p;
      j = k;
    }
    // Length modifiers carry no meaning here: every integer is 64-bit.
    while (j < format.size() && (format[j] == 'l' || format[j] == 'z' || format[j] == 'h' ||
                                 format[j] == 'q' || format[j] == 'j' || format[j] == 't')) {
      ++j;
    }
    // The specification ran off the end (for example a trailing "%l"), so the rest from '%' is
    // copied as it is and the scan stops.
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    char conversion = format[j];
    switch (conversion) {
      case '@': {
        // Once the arguments run out, takeArgument returns null and the conversion writes nothing,
        // though its text is still consumed.
        if (const Value* v = takeArgument()) out += v->description();
        break;
      }
      case 'd':
      case 'i': {
        if (const Value* v = takeArgument()) out += std::to_string(v->integerValue());
        break;
      }
      case 'u': {
        if (const Value* v = takeArgument())
          out += std::to_string(static_cast<uint64_t>(v->integerValue()));
        break;
      }
      case 's': {
        // A Value with no string falls back to its description.
        if (const Value* v = takeArgument()) out += v->string() ? *v->string() : v->description();
        break;
      }
      case 'f':
      case 'g': {
        if (const Value* v = takeArgument()) {
          char buffer[64];
          std::string conversionText =
              "%." + std::to_string(precision < 0 ? 6 : precision) + conversion;
          snprintf(buffer, sizeof buffer, conversionText.c_str(), v->doubleValue());
          out += buffer;
        }
        break;
      }
      default:
        // Not a conversion we know: keep the text as written.
        out.append(format.substr(i, j - i + 1));
        break;
    }
    // The loop's ++i then resumes just after the conversion character.
    i = j;
  }
  return out;
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
  std::string out(path);
  while (!component.empty() && component.front() == '/') component.remove_prefix(1);
  if (out.empty()) return std::string(component);
  if (component.empty()) return out;
  if (out.back() != '/') out += '/';
  out += component;
  return out;
}

std::string lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  // A lone "/" and a path without a slash are returned whole; "a/b/" gives "b".
  if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  // "usr" has no parent and gives an empty string, while "/usr" gives "/" below.
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string pathExtension(std::string_view path) {
  std::string last = lastPathComponent(path);
  size_t dot = last.rfind('.');
  // A leading dot does not start an extension, so ".profile" has none.
  if (dot == std::string::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

std::string deletingPathExtension(std::string_view path) {
  std::string ext = pathExtension(path);
  if (ext.empty()) {
    return std::string(path);
  }
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // "a/b.txt/" loses its slash to become "a/b.txt", then the extension and its dot (3 + 1
  // characters), giving "a/b".
  return p.substr(0, p.size() - ext.size() - 1);
}

std::string appendingPathExtension(std::string_view path, std::string_view extension) {
  return std::string(path) + "." + std::string(extension);
}

}  // namespace ns

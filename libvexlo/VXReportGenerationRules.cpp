/*
 * Pure rules behind the report screen, with no UI state. Names are trimmed of ASCII white space,
 * then checked in a fixed order so the first rule broken gives the message. The next proposed name
 * strips a trailing " - N". Record ordering reverses or leaves the array when its dates run one
 * way, and sorts indices stably only when every record has a date and they are mixed.
 */
#include "libvexlo/VXReportGenerationRules.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// The six C-locale white space characters, tested directly so the result never depends on the
// current locale.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<ns::Date> dateOf(const ns::Value& record) {
  const ns::Dictionary* fields = record.dictionary();
  if (!fields) return std::nullopt;
  const ns::Value* date = fields->get("Date");
  return date ? date->date() : std::nullopt;
}

}  // namespace

std::string VXTrimmedReportName(const std::string& name) {
  size_t begin = 0;
  size_t end = name.size();
  while (begin < end && isBlank(name[begin])) ++begin;
  while (end > begin && isBlank(name[end - 1])) --end;
  return name.substr(begin, end - begin);
}

std::optional<std::string> VXReportNameProblem(const std::string& name) {
  // Emptiness is checked first, which also makes name.front() below valid.
  if (name.empty()) return "Please enter a name for the report.";
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) {
    return "A report name cannot contain \"/\".";
  }
  // "." and ".." are caught before the leading-dot rule so they get their own message.
  if (name == "." || name == "..") return "A report name cannot be \".\" or \"..\".";
  if (name.front() == '.') return "A report name cannot start with \".\".";
  return std::nullopt;
}

std::string VXNextReportBaseName(const std::string& name) {
  std::string base = VXTrimmedReportName(name);
  size_t digits = base.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(base[digits - 1]))) --digits;
  constexpr std::string_view kSeparator = " - ";
  // At least one digit must follow the separator and at least one byte must precede it: "2019"
  // (digits = 0) and "- 2" stay unchanged.
  if (digits < base.size() && digits >= kSeparator.size() + 1 &&
      std::string_view(base).substr(digits - kSeparator.size(), kSeparator.size()) == kSeparator) {
    base = VXTrimmedReportName(base.substr(0, digits - kSeparator.size()));
  }
  return base;
}

ns::Array VXRecordsInDateOrder(const ns::Array& records, SortOrder sortOrder) {
  if (records.size() < 2) return records;
  const bool newestFirst = sortOrder == SortOrder::NewestFirst;
  std::vector<ns::Date> dates;
  dates.reserve(records.size());
  for (const ns::Value& record : records) {
    auto date = dateOf(record);
    // Collection stops at the first record without a date, so a shorter list means at least one
    // date is missing.
    if (!date) break;
    dates.push_back(*date);
  }
  if (dates.size() != records.size()) {
    // Only the ends can be compared: the order the records came in decides.
    auto first = dateOf(records[0]);
    auto last = dateOf(records[records.size() - 1]);
    if (!first || !last) return records;
    if (newestFirst ? *first < *last : *first > *last) {
      std::vector<ns::Value> reversed(records.begin(), records.end());
      std::reverse(reversed.begin(), reversed.end());
      return ns::Array(std::move(reversed));
    }
    return records;
  }
  // Both tests are true when all dates are equal; then front equals back, nothing counts as the
  // wrong way, and the array comes back as it is.
  const bool ascending = std::is_sorted(dates.begin(), dates.end());
  const bool descending = std::is_sorted(dates.rbegin(), dates.rend());
  if (ascending || descending) {
    const bool wrongWay = newestFirst ? dates.front() < dates.back() : dates.front() > dates.back();
    if (!wrongWay) return records;
    std::vector<ns::Value> reversed(records.begin(), records.end());
    std::reverse(reversed.begin(), reversed.end());
    return ns::Array(std::move(reversed));
  }
  // Sorting indices keeps equal dates in their arrival order. Dates [3, 1, 2] oldest first give
  // order [1, 2, 0].
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return newestFirst ? dates[a] > dates[b] : dates[a] < dates[b];
  });
  std::vector<ns::Value> sorted;
  sorted.reserve(order.size());
  for (size_t index : order) sorted.push_back(records[index]);
  return ns::Array(std::move(sorted));
}

// Index paths of table rows and collection items: a section and a row (or item).
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/TypedMethod.h"

namespace uikit {

struct IndexPath {
  int64_t section = 0;
  int64_t row = 0;
  auto operator<=>(const IndexPath&) const = default;
};

// The runtime object that travels in messages ("tableView:cellForRowAtIndexPath:").
class NSIndexPath : public objc::Object {
 public:
  static objc::Class* staticClass();
  explicit NSIndexPath(IndexPath path);
  static ns::Value make(int64_t row, int64_t section) {
    return objc::box(std::make_shared<NSIndexPath>(IndexPath{section, row}));
  }
  int64_t section() const { return path_.section; }
  int64_t row() const { return path_.row; }
  int64_t item() const { return path_.row; }
  IndexPath path() const { return path_; }
  std::string description() const override;

 private:
  IndexPath path_;
};

inline ns::Value box(IndexPath path) { return NSIndexPath::make(path.row, path.section); }
// The path a message argument carries, or nothing.
std::optional<IndexPath> indexPathIn(const ns::Value& value);

}  // namespace uikit

// Runtime methods read an index path argument as an IndexPath.
template <>
struct objc::ArgumentType<uikit::IndexPath> {
  static constexpr const char* encoding = "@";
  static constexpr const char* expected = "an index path";
  static std::optional<uikit::IndexPath> read(const ns::Value& value) {
    return uikit::indexPathIn(value);
  }
};

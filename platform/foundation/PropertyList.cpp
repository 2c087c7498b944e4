/*
 * Converts between property-list bytes and Value through libplist. Before libplist builds a tree,
 * parse rejects input of an unusable size, XML without its closing tag, and documents whose
 * nesting or copied-tree size exceed the limits measured by the non-recursive scans. toValue then
 * copies the tree into Values with its own depth cap. serialize goes the other way through
 * fromValue. read, readDictionary and write add the default FileManager around these.
 */
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListNesting.h"

namespace ns::PropertyList {

namespace {

// Lets PlistPtr free a whole libplist tree on every return path.
struct PlistDeleter {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Used in two places: parse passes it to the byte scans, and toValue checks it again while
// converting.
constexpr int kMaxDepth = 256;  // deeper nesting is treated as damage

// libplist copies an object shared by several references once per reference; a few shared
// containers could make a small file into a huge tree. Real files share strings and numbers, so
// their trees have about as many nodes as the file has references.
constexpr size_t kMaxNodesPerByte = 2;
// The node budget for a binary list is this plus two per byte. A 1000-byte file, for example, may
// make at most 65536 + 2000 = 67536 nodes.
constexpr size_t kFreeNodes = 1 << 16;

// Returns nothing for a null node, a depth past kMaxDepth, an unknown node type, or any element
// that fails, so one bad element discards the whole document. The root is at depth 0.
std::optional<Value> toValue(plist_t node, int depth) {
  if (!node || depth > kMaxDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // libplist keeps negative integers as their two's complement.
      return Value(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING:
    // Strings and dictionary keys share this path. libplist hands back a malloc'd copy, which is
    // copied into a std::string and then freed.
    case PLIST_KEY: {
      char* s = nullptr;
      if (plist_get_node_type(node) == PLIST_STRING) {
        plist_get_string_val(node, &s);
      } else {
        plist_get_key_val(node, &s);
      }
      if (!s) return std::nullopt;
      std::string text(s);
      free(s);
      return Value(std::move(text));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Microseconds are divided in floating point, so sec 10 and usec 500000 give 10.5 seconds.
      return Value(Date::fromReferenceDate(sec + usec / 1e6));
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      Data data;
      // When libplist returns no buffer, the Data stays empty.
      if (bytes) data.bytes.assign(bytes, length);
      free(bytes);
      return Value(std::move(data));
    }
    case PLIST_UID: {
      uint64_t u = 0;
      plist_get_uid_val(node, &u);
      // A UID comes back as a plain integer, so writing it again stores an integer rather than a
      // UID.
      return Value(static_cast<int64_t>(u));
    }
    case PLIST_ARRAY: {
      Array array;
      uint32_t n = plist_array_get_size(node);
      array.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        auto v = toValue(plist_array_get_item(node, i), depth + 1);
        if (!v) return std::nullopt;
        array.push_back(std::move(*v));
      }
      return Value(std::move(array));
    }
    case PLIST_DICT: {
      Dictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return Value(std::move(dict));
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          free(key);
          break;
        }
        auto v = toValue(item, depth + 1);
        // A missing key or a failed value abandons the dictionary; the key and the iterator are
        // freed before returning.
        if (!v || !key) {
          free(key);
          free(it);
          return std::nullopt;
        }
        dict.set(key, std::move(*v));
        free(key);
      }
      free(it);
      return Value(std::move(dict));
    }
    default:
      return std::nullopt;
  }
}

// Returns a new tree that the caller owns, or nullptr for Null and Object. At the top level, that
// makes serialize return nothing. Inside a container, the element is skipped, so Array{1, null, 2}
// is written as [1, 2].
plist_t fromValue(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return nullptr;  // property lists have no null
    case Value::Type::Boolean:
      return plist_new_bool(*value.boolean() ? 1 : 0);
    case Value::Type::Integer:
      return plist_new_uint(static_cast<uint64_t>(*value.integer()));
    case Value::Type::Real:
      return plist_new_real(*value.real());
    case Value::Type::String:
      return plist_new_string(value.string()->c_str());
    case Value::Type::Date: {
      double since2001 = value.date()->timeIntervalSinceReferenceDate();
      // Taking the floor keeps the microseconds non-negative for dates before the reference date:
      // -1.25 gives sec -2 and usec 750000.
      double sec = std::floor(since2001);
      return plist_new_date(static_cast<int32_t>(sec),
                            static_cast<int32_t>((since2001 - sec) * 1e6));
    }
    case Value::Type::Data:
      return plist_new_data(value.data()->bytes.data(), value.data()->bytes.size());
    case Value::Type::Array: {
      plist_t array = plist_new_array();
      for (const Value& item : *value.array()) {
        if (plist_t p = fromValue(item)) plist_array_append_item(array, p);
      }
      return array;
    }
    case Value::Type::Dictionary: {
      plist_t dict = plist_new_dict();
      for (const auto& [key, item] : *value.dictionary()) {
        if (plist_t p = fromValue(item)) plist_dict_set_item(dict, key.c_str(), p);
      }
      return dict;
    }
    case Value::Type::Object:
      return nullptr;
  }
  return nullptr;
}

// libplist's XML reader accepts some truncated documents; a whole one ends with its closing tag.
bool looksCompleteXML(std::string_view bytes) {
  // Trailing whitespace and NUL bytes are trimmed first, so a file padded after its closing tag
  // still counts as whole.
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' ' ||
                            bytes.back() == '\t' || bytes.back() == '\0')) {
    bytes.remove_suffix(1);
  }
  constexpr std::string_view kClose = "</plist>";
  return bytes.size() >= kClose.size() && bytes.substr(bytes.size() - kClose.size()) == kClose;
}

}  // namespace

std::optional<Value> parse(std::string_view bytes) {
  // Fewer than 8 bytes cannot hold a header, and libplist takes 32-bit lengths.
  if (bytes.size() < 8 || bytes.size() > UINT32_MAX) return std::nullopt;
  bool binary = plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!binary && !looksCompleteXML(bytes)) return std::nullopt;
  // libplist recurses as deep as the document nests, so the nesting is measured first.
  if (binary ? !binaryNestsWithin(bytes, kMaxDepth, kFreeNodes + kMaxNodesPerByte * bytes.size())
             : !xmlNestsWithin(bytes, kMaxDepth + 1)) {  // + 1: the <plist> element
    // Binary lists also get a node budget, because their shared objects are copied at each
    // reference.
    return std::nullopt;
  }
  plist_t root = nullptr;
  if (binary) {
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  } else {
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  }
  // The owner frees the tree once toValue has copied it into Values.
  PlistPtr owner(root);
  if (!root) return std::nullopt;
  return toValue(root, 0);
}

// Returns nothing when the top value is Null or Object, or when libplist produces no output.
std::optional<std::string> serialize(const Value& value, Format format) {
  PlistPtr root(fromValue(value));
  if (!root) return std::nullopt;
  char* out = nullptr;
  uint32_t length = 0;
  if (format == Format::XML) {
    plist_to_xml(root.get(), &out, &length);
  } else {
    plist_to_bin(root.get(), &out, &length);
  }
  if (!out) return std::nullopt;
  std::string bytes(out, length);
  // libplist's output buffer is malloc'd, so it is copied and then freed.
  free(out);
  return bytes;
}

std::optional<Value> read(std::string_view path) {
  auto bytes = FileManager::defaultManager().contentsAtPath(path);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

std::optional<Dictionary> readDictionary(std::string_view path) {
  auto value = read(path);
  // A whole list whose top is not a dictionary passes read but returns nothing here.
  if (!value || !value->dictionary()) return std::nullopt;
  return *value->dictionary();
}

bool write(std::string_view path, const Value& value, Format format, Error* error) {
  auto bytes = serialize(value, format);
  if (!bytes) {
    // Nothing is written when serialization fails, so any existing file stays as it was.
    if (error) *error = Error::withMessage(3851, "Property list invalid for format.");
    return false;
  }
  // File errors reach the caller through the same error pointer.
  return FileManager::defaultManager().writeAtomically(path, *bytes, error);
}

}  // namespace ns::PropertyList

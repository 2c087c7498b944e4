// The dynamic value model: requests, records, settings and listings are dictionaries of Values.
//
// A Value is null, a boolean, an integer, a real, a UTF-8 string, a date, data, an array, a
// dictionary (string keys in insertion order) or a handle to a host object (an image, say).
// Values are values: arrays and dictionaries share their storage between copies and copy it on
// the first write, so copying a large record array is cheap and never lets two owners see each
// other's edits. Nothing here throws on a type mismatch: typed accessors return an optional or
// a null pointer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ns {

class Value;

// A point in time, as seconds since 1970-01-01 00:00 UTC (sub-second precision kept).
struct Date {
  double secondsSince1970 = 0;

  static Date now();
  // Seconds since 2001-01-01 00:00 UTC, the reference date of the phone's databases.
  static constexpr double kReferenceDateOffset = 978307200.0;
  static Date fromReferenceDate(double secondsSince2001) {
    return Date{secondsSince2001 + kReferenceDateOffset};
  }
  double timeIntervalSinceReferenceDate() const { return secondsSince1970 - kReferenceDateOffset; }
  auto operator<=>(const Date&) const = default;
};

// Base of host objects a Value can carry (images, conversations, ...). Compared by identity.
class Object {
 public:
  virtual ~Object() = default;
  // Text for descriptions and "%@" formatting.
  virtual std::string description() const;
};

// Raw bytes.
struct Data {
  std::string bytes;
  bool operator==(const Data&) const = default;
};

// An ordered list of Values with copy-on-write storage.
class Array {
 public:
  Array() = default;
  Array(std::initializer_list<Value> values);
  explicit Array(std::vector<Value> values);

  size_t size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  const Value& operator[](size_t index) const;
  const Value* get(size_t index) const;  // null when out of range

  void push_back(Value value);
  void reserve(size_t count);
  void clear();
  // Mutable access detaches shared storage first.
  Value& at(size_t index);
  std::vector<Value>& mutableItems();

  using const_iterator = std::vector<Value>::const_iterator;
  const_iterator begin() const;
  const_iterator end() const;

  bool operator==(const Array& other) const;

 private:
  void detach();
  std::shared_ptr<std::vector<Value>> items_;
};

// A dictionary with string keys that keeps its keys in insertion order, so "the first key" and
// the enumeration order are well defined. Copy-on-write like Array.
class Dictionary {
 public:
  using Entry = std::pair<std::string, Value>;

  Dictionary() = default;
  Dictionary(std::initializer_list<Entry> entries);

  size_t size() const;
  bool empty() const { return size() == 0; }
  bool contains(std::string_view key) const { return get(key) != nullptr; }
  const Value* get(std::string_view key) const;  // null when absent
  // The value under key, or a null Value when absent.
  const Value& operator[](std::string_view key) const;

  // Replaces the value of an existing key in place (its position stays) or appends a new key.
  void set(std::string key, Value value);
  // Room for that many entries, so building a record of known shape allocates once.
  void reserve(size_t count);
  bool remove(std::string_view key);
  void clear();

  const Entry* first() const;  // the first entry in enumeration order, or null
  std::vector<std::string> keys() const;

  using const_iterator = std::vector<Entry>::const_iterator;
  const_iterator begin() const;
  const_iterator end() const;

  bool operator==(const Dictionary& other) const;

 private:
  struct Storage;
  void detach();
  std::shared_ptr<Storage> storage_;
};

class Value {
 public:
  enum class Type { Null, Boolean, Integer, Real, String, Date, Data, Array, Dictionary, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned i) : v_(static_cast<int64_t>(i)) {}
  Value(long i) : v_(static_cast<int64_t>(i)) {}
  Value(long long i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned long i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned long long i) : v_(static_cast<int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(ns::Date d) : v_(d) {}
  Value(ns::Data d) : v_(std::move(d)) {}
  Value(ns::Array a) : v_(std::move(a)) {}
  Value(ns::Dictionary d) : v_(std::move(d)) {}
  Value(std::shared_ptr<ns::Object> o) : v_(std::move(o)) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isString() const { return type() == Type::String; }
  bool isNumber() const {
    return type() == Type::Integer || type() == Type::Real || type() == Type::Boolean;
  }
  bool isDictionary() const { return type() == Type::Dictionary; }
  bool isArray() const { return type() == Type::Array; }
  bool isDate() const { return type() == Type::Date; }

  // Strict accessors: a value of the named type, else nothing.
  const std::string* string() const { return std::get_if<std::string>(&v_); }
  const ns::Array* array() const { return std::get_if<ns::Array>(&v_); }
  const ns::Dictionary* dictionary() const { return std::get_if<ns::Dictionary>(&v_); }
  const ns::Data* data() const { return std::get_if<ns::Data>(&v_); }
  std::optional<ns::Date> date() const;
  std::shared_ptr<ns::Object> object() const;
  template <typename T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(object());
  }
  // A number (boolean, integer or real), as is.
  std::optional<int64_t> integer() const;
  std::optional<double> real() const;
  std::optional<bool> boolean() const;

  // Mutable access to a contained array or dictionary (copy-on-write), or null.
  ns::Array* mutableArray() { return std::get_if<ns::Array>(&v_); }
  ns::Dictionary* mutableDictionary() { return std::get_if<ns::Dictionary>(&v_); }

  // The platform's lenient conversions (boolValue / integerValue): numbers convert, a numeric
  // string is parsed by its leading number ("2" -> 2, "YES"/"true" -> true), anything else is
  // false or 0.
  bool boolValue() const;
  int64_t integerValue() const;
  double doubleValue() const;

  // The text that "%@" shows: strings as they are, numbers in decimal, other values in the
  // platform's description form (dictionaries as { key = value; }).
  std::string description() const;

  bool operator==(const Value& other) const;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, ns::Date, ns::Data, ns::Array,
               ns::Dictionary, std::shared_ptr<ns::Object>>
      v_;
};

}  // namespace ns

/*
 * Implements the value model: Array and Dictionary keep their contents behind a shared_ptr, and
 * every writing method first calls detach, which allocates storage on the first write or copies it
 * while another copy still shares it. A null pointer stands for empty, so readers fall back to
 * static empty containers or a static null Value and never allocate. Dictionary::Storage keeps
 * entries in insertion order and, from 16 entries on, a hash index of string_views into those
 * entries' keys, which has to be rebuilt whenever the entries vector reallocates or shifts.
 * Value's accessors read the variant strictly, the lenient conversions parse strings by their
 * leading number, and describe renders nested values recursively with four-space indents.
 */
#include "platform/foundation/Value.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace ns {

Date Date::now() {
  using namespace std::chrono;
  auto since = system_clock::now().time_since_epoch();
  return Date{duration_cast<duration<double>>(since).count()};
}

std::string Object::description() const {
  char buffer[64];
  // %p prints the address, so two distinct objects describe differently even when their contents
  // match.
  snprintf(buffer, sizeof buffer, "<Object: %p>", static_cast<const void*>(this));
  return buffer;
}

// ---- Array ----

namespace {
const Value& nullValue() {
  static const Value kNull;
  return kNull;
}
const std::vector<Value>& emptyItems() {
  static const std::vector<Value> kEmpty;
  return kEmpty;
}
}  // namespace

Array::Array(std::initializer_list<Value> values)
    : items_(std::make_shared<std::vector<Value>>(values)) {}

Array::Array(std::vector<Value> values)
    : items_(std::make_shared<std::vector<Value>>(std::move(values))) {}

// An out-of-range index yields a reference to the shared null Value rather than throwing.
const Value& Array::operator[](size_t index) const {
  const Value* v = get(index);
  return v ? *v : nullValue();
}

const Value* Array::get(size_t index) const {
  // A null items_ is an empty array, as after default construction or clear.
  if (!items_ || index >= items_->size()) return nullptr;
  return &(*items_)[index];
}

// Afterwards items_ is non-null and owned by this Array alone; e.g. after second = first,
// first.at(0) copies the vector, so second still holds 1.
void Array::detach() {
  if (!items_) {
    items_ = std::make_shared<std::vector<Value>>();
  } else if (items_.use_count() > 1) {
    items_ = std::make_shared<std::vector<Value>>(*items_);
  }
}

void Array::push_back(Value value) {
  detach();
  items_->push_back(std::move(value));
}

void Array::reserve(size_t count) {
  detach();
  items_->reserve(count);
}

// Drops this Array's reference instead of emptying a vector that other copies may still share.
void Array::clear() { items_.reset(); }

Value& Array::at(size_t index) {
  detach();
  // std::vector::at throws std::out_of_range on a bad index, unlike get, which returns null.
  return items_->at(index);
}

// The returned reference must be used before this Array is copied again, since detach runs only on
// this call and a later copy would share the same vector.
std::vector<Value>& Array::mutableItems() {
  detach();
  return *items_;
}

Array::const_iterator Array::begin() const {
  // Empty arrays iterate over one shared static vector, so begin and end compare equal.
  return items_ ? items_->cbegin() : emptyItems().cbegin();
}
Array::const_iterator Array::end() const { return items_ ? items_->cend() : emptyItems().cend(); }

bool Array::operator==(const Array& other) const {
  // Shared storage, or both empty with null storage, is equal without comparing any elements.
  if (items_ == other.items_) return true;
  if (size() != other.size()) return false;
  for (size_t i = 0; i < size(); ++i) {
    if (!((*this)[i] == other[i])) return false;
  }
  return true;
}

// ---- Dictionary ----

// Entries in insertion order; small dictionaries (records) are searched linearly, larger ones
// get a hash index built on demand.
struct Dictionary::Storage {
  // The order of this vector is the enumeration order.
  std::vector<Entry> entries;
  // Built only for large dictionaries; records stay small and are searched linearly.
  std::unique_ptr<std::unordered_map<std::string_view, size_t>> index;

  static constexpr size_t kIndexThreshold = 16;

  Storage() = default;
  // The copy builds its own index, because the copied string_views would still point into the
  // other Storage's keys.
  Storage(const Storage& other) : entries(other.entries) { rebuildIndex(); }

  void rebuildIndex() {
    // Below the threshold the index is dropped, e.g. when remove takes a 16-entry dictionary down
    // to 15.
    if (entries.size() < kIndexThreshold) {
      index.reset();
      return;
    }
    if (!index) index = std::make_unique<std::unordered_map<std::string_view, size_t>>();
    index->clear();
    // Keys are unique because set replaces an existing key, so each key maps to exactly one
    // position.
    for (size_t i = 0; i < entries.size(); ++i) (*index)[entries[i].first] = i;
  }

  std::optional<size_t> find(std::string_view key) const {
    if (index) {
      auto it = index->find(key);
      if (it == index->end()) return std::nullopt;
      return it->second;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].first == key) return i;
    }
    return std::nullopt;
  }
};

namespace {
const std::vector<Dictionary::Entry>& emptyEntries() {
  static const std::vector<Dictionary::Entry> kEmpty;
  return kEmpty;
}
}  // namespace

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  // A key repeated in the list keeps the position of its first occurrence and takes its last
  // value.
  reserve(entries.size());
  for (const auto& e : entries) set(e.first, e.second);
}

size_t Dictionary::size() const { return storage_ ? storage_->entries.size() : 0; }

const Value* Dictionary::get(std::string_view key) const {
  if (!storage_) return nullptr;
  auto i = storage_->find(key);
  return i ? &storage_->entries[*i].second : nullptr;
}

const Value& Dictionary::operator[](std::string_view key) const {
  const Value* v = get(key);
  return v ? *v : nullValue();
}

void Dictionary::detach() {
  if (!storage_) {
    storage_ = std::make_shared<Storage>();
  } else if (storage_.use_count() > 1) {
    storage_ = std::make_shared<Storage>(*storage_);
  }
}

void Dictionary::set(std::string key, Value value) {
  detach();
  // Replacing only the value leaves the key, and therefore the index, untouched.
  if (auto i = storage_->find(key)) {
    storage_->entries[*i].second = std::move(value);
    return;
  }
  auto& entries = storage_->entries;
  // A reallocation moves the keys the index views: then the index is built again.
  const bool moves = entries.size() == entries.capacity();
  entries.emplace_back(std::move(key), std::move(value));
  // Without a reallocation only the new key needs adding; after one, or on reaching 16 entries,
  // the whole index is rebuilt, e.g. the 16th key gets positions 0 to 15.
  if (storage_->index && !moves) {
    (*storage_->index)[entries.back().first] = entries.size() - 1;
  } else if (entries.size() >= Storage::kIndexThreshold) {
    storage_->rebuildIndex();
  }
}

void Dictionary::reserve(size_t count) {
  detach();
  storage_->entries.reserve(count);
  storage_->rebuildIndex();  // the index views keys that may have moved
}

bool Dictionary::remove(std::string_view key) {
  // Checking first means removing an absent key copies no shared storage.
  if (!get(key)) return false;
  detach();
  auto i = storage_->find(key);
  // Erasing shifts every later entry down by one, which invalidates their indexed positions.
  storage_->entries.erase(storage_->entries.begin() + static_cast<std::ptrdiff_t>(*i));
  storage_->rebuildIndex();
  return true;
}

void Dictionary::clear() { storage_.reset(); }

const Dictionary::Entry* Dictionary::first() const {
  if (!storage_ || storage_->entries.empty()) return nullptr;
  return &storage_->entries.front();
}

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> result;
  for (const auto& e : *this) result.push_back(e.first);
  return result;
}

Dictionary::const_iterator Dictionary::begin() const {
  return storage_ ? storage_->entries.cbegin() : emptyEntries().cbegin();
}
Dictionary::const_iterator Dictionary::end() const {
  return storage_ ? storage_->entries.cend() : emptyEntries().cend();
}

bool Dictionary::operator==(const Dictionary& other) const {
  if (storage_ == other.storage_) return true;
  if (size() != other.size()) return false;
  // Order is ignored here: {a = 1; b = 2} equals {b = 2; a = 1}, because each key is looked up in
  // the other dictionary.
  for (const auto& [key, value] : *this) {
    const Value* theirs = other.get(key);
    if (!theirs || !(*theirs == value)) return false;
  }
  return true;
}

// ---- Value ----

std::optional<Date> Value::date() const {
  if (auto d = std::get_if<Date>(&v_)) return *d;
  return std::nullopt;
}

std::shared_ptr<Object> Value::object() const {
  if (auto o = std::get_if<std::shared_ptr<Object>>(&v_)) return *o;
  return nullptr;
}

std::optional<int64_t> Value::integer() const {
  switch (type()) {
    case Type::Boolean:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::Integer:
      return std::get<int64_t>(v_);
    case Type::Real: {
      double d = std::get<double>(v_);
      // 9.2e18 lies below the int64_t limit of about 9.22e18, so the cast cannot overflow; it
      // truncates toward zero, so 1.9 gives 1 and -1.9 gives -1.
      if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
      return static_cast<int64_t>(d);
    }
    default:
      return std::nullopt;
  }
}

std::optional<double> Value::real() const {
  switch (type()) {
    case Type::Boolean:
      return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Integer:
      // Integers beyond 2^53 lose precision here.
      return static_cast<double>(std::get<int64_t>(v_));
    case Type::Real:
      return std::get<double>(v_);
    default:
      return std::nullopt;
  }
}

std::optional<bool> Value::boolean() const {
  if (type() == Type::Boolean) return std::get<bool>(v_);
  // Reals go through the truncating integer(), so 0.5 becomes 0 and reads as false.
  if (auto i = integer()) return *i != 0;
  return std::nullopt;
}

namespace {
// The leading decimal number of a string, as the platform's string conversions read it:
// leading blanks skipped, optional sign, digits, optional fraction. No number gives 0.
double leadingNumber(const std::string& s) {
  const char* start = s.c_str();
  while (*start == ' ' || *start == '\t' || *start == '\n') ++start;
  char* end = nullptr;
  // strtod also accepts exponents, hexadecimal, "inf" and "nan"; the non-finite results become 0
  // below.
  double d = std::strtod(start, &end);
  // " 12abc" reads as 12, while "abc" gives 0.
  if (end == start || !std::isfinite(d)) return 0;
  return d;
}
}  // namespace

bool Value::boolValue() const {
  if (auto s = string()) {
    // Like -[NSString boolValue]: "Y"/"y"/"T"/"t" or a non-zero leading digit after optional
    // blanks, sign and zeros.
    size_t i = 0;
    while (i < s->size() && ((*s)[i] == ' ' || (*s)[i] == '\t')) ++i;
    // "-3" skips its sign, and "007" skips its zeros to reach 7 and read true.
    if (i < s->size() && ((*s)[i] == '+' || (*s)[i] == '-')) ++i;
    while (i < s->size() && (*s)[i] == '0') ++i;
    // A string made only of blanks, a sign or zeros, such as "000", is false.
    if (i >= s->size()) return false;
    char c = (*s)[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  }
  // Non-strings go through boolean(), so null, arrays and dictionaries read false.
  return boolean().value_or(false);
}

int64_t Value::integerValue() const {
  if (auto s = string()) {
    double d = leadingNumber(*s);
    // Out-of-range text such as "1e19" gives 0 rather than being clamped.
    if (d >= 9.2e18 || d <= -9.2e18) return 0;
    return static_cast<int64_t>(d);
  }
  return integer().value_or(0);
}

double Value::doubleValue() const {
  if (auto s = string()) return leadingNumber(*s);
  return real().value_or(0);
}

namespace {
bool needsQuotes(const std::string& s) {
  if (s.empty()) return true;
  for (unsigned char c : s) {
    // Letters, digits, '_', '.' and UTF-8 bytes print bare; an empty string still gets quotes.
    if (!(isalnum(c) || c == '_' || c == '.' || c >= 0x80)) return true;
  }
  return false;
}

std::string quoted(const std::string& s) {
  if (!needsQuotes(s)) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    // Newlines are escaped; other control characters force quoting but are copied unchanged.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string formatReal(double d) {
  char buffer[64];
  // %.15g prints 2.0 as 2 and 1e20 as 1e+20.
  snprintf(buffer, sizeof buffer, "%.15g", d);
  return buffer;
}

void describe(const Value& v, int depth, std::string& out);

void indent(int depth, std::string& out) { out.append(static_cast<size_t>(depth) * 4, ' '); }

// Nested strings are quoted where needed, while a top-level string prints bare, e.g. ("a", 1)
// gives "(\n    a,\n    1\n)".
void describeNested(const Value& v, int depth, std::string& out) {
  if (auto s = v.string()) {
    out += quoted(*s);
  } else {
    describe(v, depth, out);
  }
}

void describe(const Value& v, int depth, std::string& out) {
  switch (v.type()) {
    case Value::Type::Null:
      out += "<null>";
      break;
    case Value::Type::Boolean:
      // Booleans print as 1 and 0, like numbers.
      out += *v.boolean() ? "1" : "0";
      break;
    case Value::Type::Integer:
      out += std::to_string(*v.integer());
      break;
    case Value::Type::Real:
      out += formatReal(*v.real());
      break;
    case Value::Type::String:
      out += *v.string();
      break;
    case Value::Type::Date: {
      // floor rounds times before 1970 down to the earlier second; gmtime_r is POSIX.
      time_t t = static_cast<time_t>(std::floor(v.date()->secondsSince1970));
      struct tm tm;
      gmtime_r(&t, &tm);
      char buffer[64];
      strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
      out += buffer;
      break;
    }
    case Value::Type::Data:
      // Data shows only its length, never its bytes.
      out += "{length = " + std::to_string(v.data()->bytes.size()) + "}";
      break;
    case Value::Type::Array: {
      out += "(\n";
      const Array& a = *v.array();
      for (size_t i = 0; i < a.size(); ++i) {
        indent(depth + 1, out);
        describeNested(a[i], depth + 1, out);
        // Every element except the last ends with a comma.
        out += i + 1 < a.size() ? ",\n" : "\n";
      }
      // The closing bracket sits at the parent's depth.
      indent(depth, out);
      out += ")";
      break;
    }
    case Value::Type::Dictionary: {
      out += "{\n";
      for (const auto& [key, value] : *v.dictionary()) {
        indent(depth + 1, out);
        // Every entry, the last one included, ends with ";".
        out += quoted(key) + " = ";
        describeNested(value, depth + 1, out);
        out += ";\n";
      }
      indent(depth, out);
      out += "}";
      break;
    }
    case Value::Type::Object: {
      auto o = v.object();
      out += o ? o->description() : "<null>";
      break;
    }
  }
}
}  // namespace

std::string Value::description() const {
  std::string out;
  describe(*this, 0, out);
  return out;
}

// Variant equality needs the same alternative, so integer 1, real 1.0 and true are all unequal,
// and objects compare by pointer.
bool Value::operator==(const Value& other) const { return v_ == other.v_; }

}  // namespace ns

#include "platform/chatkit/AttributedBody.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace ck {
namespace {

// A typedstream opens with the streamer version, an 11-byte signature that also gives the byte
// order, and the system version.
constexpr uint8_t kStreamerVersion = 4;
constexpr std::string_view kLittleEndianSignature = "streamtyped";
constexpr std::string_view kBigEndianSignature = "typedstream";

// Head bytes, read as signed. Bytes outside [kFirstTag, kLastTag] are small integers in
// themselves; a reference to the n-th shared string or object is the integer kFirstReference + n.
constexpr int kTagInt16 = -127;
constexpr int kTagInt32 = -126;
constexpr int kTagFloat = -125;
constexpr int kTagNew = -124;
constexpr int kTagNil = -123;
constexpr int kTagEndOfObject = -122;
constexpr int kFirstTag = -128;
constexpr int kLastTag = -111;
constexpr int kFirstReference = -110;

// Objects inside objects; an attributed string needs three levels, so this only stops abuse.
constexpr int kMaxDepth = 64;

// Values read per byte of input (kAttributedBodyStepsPerByte). Every type but "!" takes at least
// one byte, so a well-formed archive needs at most one step per byte; the budget stops a long type
// string of "!" that is replayed by one-byte references from costing its length times theirs.
constexpr size_t kStepsPerByte = kAttributedBodyStepsPerByte;
constexpr size_t kFreeSteps = kAttributedBodyFreeSteps;

// The length of `in` without a UTF-8 sequence that the end of the data cut short.
size_t wholeCharactersLength(std::string_view in) {
  size_t start = in.size();
  for (size_t back = 1; back <= 3 && back <= in.size(); ++back) {
    const auto byte = static_cast<uint8_t>(in[in.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: keep looking for its lead
    start = in.size() - back;
    break;
  }
  if (start == in.size()) return in.size();
  const auto lead = static_cast<uint8_t>(in[start]);
  const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return in.size() - start < needed ? start : in.size();
}

bool isStringClassName(std::string_view name) {
  return name == "NSString" || name == "NSMutableString";
}

// Copies UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string validUtf8(std::string_view in) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<uint8_t>(in[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    size_t needed = 0;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    }
    size_t taken = 1;
    while (needed > 0 && taken <= needed && i + taken < in.size()) {
      const auto next = static_cast<uint8_t>(in[i + taken]);
      const bool first = taken == 1;
      if (next < (first ? low : 0x80) || next > (first ? high : 0xBF)) break;
      ++taken;
    }
    if (needed > 0 && taken == needed + 1) {
      out.append(in.substr(i, taken));
    } else {
      out += kReplacement;
    }
    i += taken;
  }
  return out;
}

// Walks the archive value by value until the first string object's characters. Each read checks
// the bytes left; a malformed or unsupported construct ends the walk with nothing.
class TypedStreamReader {
 public:
  TypedStreamReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

  std::optional<std::string> firstString() {
    if (!readHeader()) return std::nullopt;
    while (pos_ < length_) {
      int head = 0;
      if (!readHead(head)) return std::nullopt;
      if (readGroup(head, 0, false) != Outcome::kMore) break;
    }
    return text_;
  }

  // Values read so far.
  size_t steps() const { return steps_; }

 private:
  enum class Outcome { kMore, kFound, kFailed };

  // What a reference in the object table may point at.
  struct Entry {
    bool isClass = false;
    bool isStringClass = false;
  };

  bool readHeader() {
    if (length_ < 2 + kLittleEndianSignature.size()) return false;
    if (bytes_[0] != kStreamerVersion || bytes_[1] != kLittleEndianSignature.size()) return false;
    const std::string_view signature(reinterpret_cast<const char*>(bytes_ + 2),
                                     kLittleEndianSignature.size());
    if (signature == kBigEndianSignature) {
      bigEndian_ = true;
    } else if (signature != kLittleEndianSignature) {
      return false;
    }
    pos_ = 2 + kLittleEndianSignature.size();
    int head = 0;
    int64_t systemVersion = 0;
    return readHead(head) && readInteger(head, systemVersion);
  }

  bool readHead(int& head) {
    if (pos_ >= length_) return false;
    head = static_cast<int8_t>(bytes_[pos_++]);
    return true;
  }

  bool readRaw(size_t count, std::string_view& out) {
    if (count > length_ - pos_) return false;
    out = std::string_view(reinterpret_cast<const char*>(bytes_ + pos_), count);
    pos_ += count;
    return true;
  }

  // An unsigned whole number of `size` bytes in the stream's byte order.
  bool readFixed(size_t size, uint32_t& value) {
    std::string_view raw;
    if (!readRaw(size, raw)) return false;
    value = 0;
    for (size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<uint8_t>(raw[bigEndian_ ? i : size - 1 - i]);
      value = (value << 8) | byte;
    }
    return true;
  }

  bool readInteger(int head, int64_t& value) {
    if (head < kFirstTag || head > kLastTag) {
      value = head;
      return true;
    }
    uint32_t raw = 0;
    if (head == kTagInt16 && readFixed(2, raw)) {
      value = static_cast<int16_t>(static_cast<uint16_t>(raw));
      return true;
    }
    if (head == kTagInt32 && readFixed(4, raw)) {
      value = static_cast<int32_t>(raw);
      return true;
    }
    return false;
  }

  // Lengths are unsigned: a single byte that is no tag stands for 0-255.
  bool readLength(int head, size_t& length) {
    uint32_t value = static_cast<uint8_t>(head);
    if (head == kTagInt16 || head == kTagInt32) {
      if (!readFixed(head == kTagInt16 ? 2 : 4, value)) return false;
    } else if (head >= kFirstTag && head <= kLastTag) {
      return false;
    }
    length = value;
    return true;
  }

  // A zero-based index into a table from a reference head; false when out of range.
  bool readReference(int head, size_t tableSize, size_t& index) {
    int64_t value = 0;
    if (!readInteger(head, value) || value < kFirstReference) return false;
    index = static_cast<size_t>(value - kFirstReference);
    return index < tableSize;
  }

  bool readUnsharedString(int head, std::string_view& out) {
    size_t length = 0;
    return readLength(head, length) && readRaw(length, out);
  }

  // A shared string given literally (and remembered) or by reference; `isNil` when nil.
  bool readSharedString(int head, std::string_view& out, bool& isNil) {
    isNil = head == kTagNil;
    if (isNil) return true;
    if (head == kTagNew) {
      if (!readHead(head) || !readUnsharedString(head, out)) return false;
      strings_.push_back(out);
      return true;
    }
    size_t index = 0;
    if (!readReference(head, strings_.size(), index)) return false;
    out = strings_[index];
    return true;
  }

  bool readNonNilSharedString(std::string_view& out) {
    int head = 0;
    bool isNil = false;
    return readHead(head) && readSharedString(head, out, isNil) && !isNil;
  }

  // A class and its superclasses, each given literally until a reference or nil ends the chain.
  bool readClass(int head, bool& isStringClass) {
    const size_t firstNew = objects_.size();
    std::vector<bool> stringNames;
    while (head == kTagNew) {
      std::string_view name;
      int64_t version = 0;
      if (!readNonNilSharedString(name) || !readHead(head) || !readInteger(head, version)) {
        return false;
      }
      objects_.push_back({true, false});
      stringNames.push_back(isStringClassName(name));
      if (!readHead(head)) return false;
    }
    bool inherited = false;
    if (head != kTagNil) {
      size_t index = 0;
      if (!readReference(head, objects_.size(), index) || !objects_[index].isClass) return false;
      inherited = objects_[index].isStringClass;
    }
    for (size_t i = stringNames.size(); i-- > 0;) {
      inherited = inherited || stringNames[i];
      objects_[firstNew + i].isStringClass = inherited;
    }
    isStringClass = inherited;
    return true;
  }

  Outcome readObject(int head, int depth) {
    if (head == kTagNil) return Outcome::kMore;
    if (head != kTagNew) {
      size_t index = 0;
      return readReference(head, objects_.size(), index) ? Outcome::kMore : Outcome::kFailed;
    }
    if (depth >= kMaxDepth) return Outcome::kFailed;
    objects_.push_back({});
    bool isString = false;
    if (!readHead(head) || !readClass(head, isString)) return Outcome::kFailed;
    for (;;) {
      if (!readHead(head)) return Outcome::kFailed;
      if (head == kTagEndOfObject) return Outcome::kMore;
      const Outcome outcome = readGroup(head, depth + 1, isString);
      if (outcome != Outcome::kMore) return outcome;
    }
  }

  // A type string followed by one value per type; `inString` marks the contents of a string
  // object, whose "+" value is the text we are after.
  Outcome readGroup(int head, int depth, bool inString) {
    std::string_view types;
    bool isNil = false;
    if (!readSharedString(head, types, isNil) || isNil || types.empty()) return Outcome::kFailed;
    for (const char type : types) {
      const Outcome outcome = readValue(type, depth, inString);
      if (outcome != Outcome::kMore) return outcome;
    }
    return Outcome::kMore;
  }

  Outcome readValue(char type, int depth, bool inString) {
    if (steps_ == kFreeSteps + kStepsPerByte * length_) return Outcome::kFailed;
    ++steps_;
    std::string_view raw;
    int head = 0;
    int64_t number = 0;
    switch (type) {
      case 'c':
      case 'C':
      case 'B':
        return readRaw(1, raw) ? Outcome::kMore : Outcome::kFailed;
      case 's':
      case 'S':
      case 'i':
      case 'I':
      case 'l':
      case 'L':
      case 'q':
      case 'Q':
        return readHead(head) && readInteger(head, number) ? Outcome::kMore : Outcome::kFailed;
      case 'f':
      case 'd':
        if (!readHead(head)) return Outcome::kFailed;
        if (head == kTagFloat) {
          return readRaw(type == 'f' ? 4 : 8, raw) ? Outcome::kMore : Outcome::kFailed;
        }
        return readInteger(head, number) ? Outcome::kMore : Outcome::kFailed;
      case '*':
        return readCString() ? Outcome::kMore : Outcome::kFailed;
      case '%':
      case ':': {
        bool isNil = false;
        return readHead(head) && readSharedString(head, raw, isNil) ? Outcome::kMore
                                                                    : Outcome::kFailed;
      }
      case '+':
        if (!readHead(head)) return Outcome::kFailed;
        if (head == kTagNil) return Outcome::kMore;
        if (!inString) return readUnsharedString(head, raw) ? Outcome::kMore : Outcome::kFailed;
        return readText(head);
      case '#': {
        bool isStringClass = false;
        return readHead(head) && readClass(head, isStringClass) ? Outcome::kMore : Outcome::kFailed;
      }
      case '@':
        return readHead(head) ? readObject(head, depth) : Outcome::kFailed;
      case '!':
        return Outcome::kMore;
      default:  // arrays, structures, pointers: never ahead of the text in an attributed string
        return Outcome::kFailed;
    }
  }

  // The characters of the string object. A length that runs past the data keeps what is there,
  // up to the last whole character: real archives have been seen cut short inside their text.
  Outcome readText(int head) {
    size_t length = 0;
    if (!readLength(head, length)) return Outcome::kFailed;
    std::string_view raw;
    if (!readRaw(std::min(length, length_ - pos_), raw)) return Outcome::kFailed;
    if (raw.size() < length) raw = raw.substr(0, wholeCharactersLength(raw));
    if (raw.empty()) return Outcome::kFailed;
    text_ = validUtf8(raw);
    return Outcome::kFound;
  }

  // A C string given literally (a shared string, remembered as an object) or by reference.
  bool readCString() {
    int head = 0;
    if (!readHead(head)) return false;
    if (head == kTagNil) return true;
    if (head == kTagNew) {
      std::string_view contents;
      if (!readNonNilSharedString(contents)) return false;
      objects_.push_back({});
      return true;
    }
    size_t index = 0;
    return readReference(head, objects_.size(), index);
  }

  const uint8_t* bytes_;
  size_t length_;
  size_t pos_ = 0;
  bool bigEndian_ = false;
  std::vector<std::string_view> strings_;  // shared strings, in order of first appearance
  std::vector<Entry> objects_;             // objects, classes and C strings, likewise
  std::optional<std::string> text_;
  size_t steps_ = 0;
};

}  // namespace

AttributedBodyReading readAttributedBody(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr) return {};
  TypedStreamReader reader(bytes, length);
  AttributedBodyReading reading;
  reading.text = reader.firstString();
  reading.steps = reader.steps();
  return reading;
}

std::optional<std::string> attributedBodyText(const uint8_t* bytes, size_t length) {
  return readAttributedBody(bytes, length).text;
}

}  // namespace ck

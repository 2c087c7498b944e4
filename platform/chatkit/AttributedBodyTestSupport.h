// Writes archived attributed strings in the typedstream format, the way the phone fills the
// `attributedBody` column, for tests and the fuzz target's seeds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chatkit_test {

class TypedStreamWriter {
 public:
  explicit TypedStreamWriter(bool bigEndian = false) : bigEndian_(bigEndian) {
    bytes.push_back(4);  // streamer version
    bytes.push_back(11);
    const std::string_view signature = bigEndian ? "typedstream" : "streamtyped";
    bytes.insert(bytes.end(), signature.begin(), signature.end());
    integer(1000);  // system version
  }

  // Small numbers in one byte, others behind a 2- or 4-byte tag.
  void integer(int64_t value) {
    if (value >= -110 && value <= 127) {
      bytes.push_back(static_cast<uint8_t>(value));
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
      bytes.push_back(0x81);
      fixed(static_cast<uint32_t>(value), 2);
    } else {
      bytes.push_back(0x82);
      fixed(static_cast<uint32_t>(value), 4);
    }
  }

  void unsharedString(std::string_view text) {
    integer(static_cast<int64_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }

  // Literal the first time, a reference to the shared string table after that.
  void sharedString(std::string_view text) {
    const auto known = strings_.find(std::string(text));
    if (known != strings_.end()) return reference(known->second);
    strings_.emplace(std::string(text), static_cast<int>(strings_.size()));
    bytes.push_back(0x84);
    unsharedString(text);
  }

  // The type string that opens each group of values.
  void types(std::string_view encoding) { sharedString(encoding); }

  void beginObject() {
    bytes.push_back(0x84);
    ++objects_;
  }
  void endObject() { bytes.push_back(0x86); }

  // A class with its superclasses, most derived first; a class written before is a reference.
  void classChain(const std::vector<std::pair<std::string, int>>& chain) {
    for (const auto& [name, version] : chain) {
      const auto known = classes_.find(name);
      if (known != classes_.end()) return reference(known->second);
      classes_.emplace(name, objects_++);
      bytes.push_back(0x84);
      sharedString(name);
      integer(version);
    }
    bytes.push_back(0x85);  // the root class has no superclass
  }

  void cString(std::string_view text) {
    bytes.push_back(0x84);
    sharedString(text);
    ++objects_;
  }

  // A string object: the class chain, then the characters as one "+" value.
  void stringObject(std::string_view text, const std::string& stringClass = "NSString") {
    types("@");
    beginObject();
    if (stringClass == "NSMutableString") {
      classChain({{"NSMutableString", 1}, {"NSString", 1}, {"NSObject", 0}});
    } else {
      classChain({{stringClass, 1}, {"NSObject", 0}});
    }
    types("+");
    unsharedString(text);
    endObject();
  }

  std::vector<uint8_t> bytes;

 private:
  void reference(int index) { integer(index - 110); }

  void fixed(uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (bigEndian_ ? size - 1 - i : i);
      bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
  }

  bool bigEndian_;
  std::map<std::string, int> strings_;
  std::map<std::string, int> classes_;
  int objects_ = 0;
};

// The number of UTF-16 units in UTF-8 text: attribute ranges count in those.
inline int64_t utf16Length(std::string_view text) {
  int64_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// Strict UTF-8 check, independent of the decoder's own repair.
inline bool isStrictUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// An NSMutableAttributedString holding the text with one attribute run over all of it, as a
// message's `attributedBody`.
inline std::vector<uint8_t> archivedAttributedBody(std::string_view text,
                                                   const std::string& stringClass = "NSString",
                                                   bool bigEndian = false) {
  TypedStreamWriter w(bigEndian);
  w.types("@");
  w.beginObject();
  w.classChain({{"NSMutableAttributedString", 0}, {"NSAttributedString", 0}, {"NSObject", 0}});
  w.stringObject(text, stringClass);
  // The run: attribute set 1 over the whole text.
  w.types("iI");
  w.integer(1);
  w.integer(utf16Length(text));
  // Its attributes: the message part the text belongs to.
  w.types("@");
  w.beginObject();
  w.classChain({{"NSDictionary", 0}, {"NSObject", 0}});
  w.types("i");
  w.integer(1);
  w.stringObject("__kIMMessagePartAttributeName");
  w.types("@");
  w.beginObject();
  w.classChain({{"NSNumber", 0}, {"NSValue", 0}, {"NSObject", 0}});
  w.types("*");
  w.cString("i");
  w.types("i");
  w.integer(0);
  w.endObject();  // NSNumber
  w.endObject();  // NSDictionary
  w.endObject();  // NSMutableAttributedString
  return w.bytes;
}

}  // namespace chatkit_test

// Property lists that nest deeper than anyone writes, in both forms, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ns_test {

// A property list of `levels` arrays, each holding the next; the innermost holds a string.
inline std::string nestedXmlPropertyList(size_t levels) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
      "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
  xml.reserve(xml.size() + levels * 15 + 64);
  for (size_t i = 0; i < levels; ++i) xml += "<array>";
  xml += "<string>in</string>";
  for (size_t i = 0; i < levels; ++i) xml += "</array>";
  return xml + "\n</plist>\n";
}

// A binary property list of `objects` arrays; array i holds `fanOut` references to array i + 1
// (so with a fan-out of 2 the tree libplist makes doubles at each level), and the last is empty.
// `loopBack` makes the last array hold the first instead, a container inside itself.
inline std::string nestedBinaryPropertyList(size_t objects, int fanOut = 1, bool loopBack = false) {
  std::string bytes = "bplist00";
  auto bigEndian = [&](uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  std::vector<uint64_t> offsets;
  for (size_t i = 0; i < objects; ++i) {
    offsets.push_back(bytes.size());
    const bool last = i + 1 == objects;
    if (last && !loopBack) {
      bytes += static_cast<char>(0xA0);
      continue;
    }
    bytes += static_cast<char>(0xA0 | fanOut);
    for (int k = 0; k < fanOut; ++k) bigEndian(last ? 0 : i + 1, 4);
  }
  const uint64_t table = bytes.size();
  for (const uint64_t offset : offsets) bigEndian(offset, 4);
  bytes += std::string(6, '\0');
  bytes += static_cast<char>(4);  // offset size
  bytes += static_cast<char>(4);  // reference size
  bigEndian(objects, 8);
  bigEndian(0, 8);  // top object
  bigEndian(table, 8);
  return bytes;
}

}  // namespace ns_test

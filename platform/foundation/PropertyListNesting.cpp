#include "platform/foundation/PropertyListNesting.h"

#include <cstdint>
#include <vector>

namespace ns::PropertyList {

namespace {

// The position just past `terminator` at or after `from`, or the end of the bytes.
size_t skipPast(std::string_view bytes, size_t from, std::string_view terminator) {
  const size_t at = bytes.find(terminator, from);
  return at == std::string_view::npos ? bytes.size() : at + terminator.size();
}

// The position of the '>' closing the tag that opens at `from`, outside quoted attribute values;
// the end of the bytes when there is none.
size_t tagEnd(std::string_view bytes, size_t from) {
  char quote = 0;
  for (size_t i = from; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return bytes.size();
}

// A big-endian unsigned number of `size` (1 to 8) bytes.
uint64_t bigEndian(const unsigned char* at, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; ++i) value = (value << 8) | at[i];
  return value;
}

// The containers of a binary property list, as far as nesting goes: each object's references to
// the objects inside it. Every position is checked against the bytes.
class BinaryObjects {
 public:
  explicit BinaryObjects(std::string_view bytes)
      : bytes_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

  bool readTrailer() {
    constexpr size_t kHeader = 8, kTrailer = 32;
    if (size_ < kHeader + kTrailer) return false;
    const unsigned char* trailer = bytes_ + size_ - kTrailer;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    count_ = bigEndian(trailer + 8, 8);
    top_ = bigEndian(trailer + 16, 8);
    tableOffset_ = bigEndian(trailer + 24, 8);
    end_ = size_ - kTrailer;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (tableOffset_ < kHeader || tableOffset_ > end_) return false;
    if (count_ == 0 || count_ > (end_ - tableOffset_) / offsetSize_ || top_ >= count_) return false;
    return true;
  }

  uint64_t count() const { return count_; }
  uint64_t top() const { return top_; }

  // The number of references an object holds (0 for anything but an array, set or dictionary),
  // and where they start; false when the object lies outside the bytes.
  bool references(uint64_t object, uint64_t& count, size_t& first) const {
    const uint64_t offset = bigEndian(bytes_ + tableOffset_ + object * offsetSize_, offsetSize_);
    if (offset < 8 || offset >= tableOffset_) return false;
    const unsigned char marker = bytes_[offset];
    const unsigned kind = marker >> 4;
    count = 0;
    first = offset + 1;
    if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
    count = marker & 0x0F;
    if (count == 0x0F) {  // the count follows as an integer object
      if (first >= tableOffset_ || (bytes_[first] >> 4) != 0x1) return false;
      const size_t width = size_t{1} << (bytes_[first] & 0x0F);
      if (width > 8 || width > tableOffset_ - first - 1) return false;
      count = bigEndian(bytes_ + first + 1, width);
      first += 1 + width;
    }
    if (kind == 0xD) {
      if (count > UINT64_MAX / 2) return false;
      count *= 2;  // keys, then values
    }
    return count <= (tableOffset_ - first) / refSize_;
  }

  uint64_t reference(size_t first, uint64_t index) const {
    return bigEndian(bytes_ + first + index * refSize_, refSize_);
  }

 private:
  const unsigned char* bytes_;
  size_t size_;
  size_t end_ = 0;
  size_t offsetSize_ = 0;
  size_t refSize_ = 0;
  uint64_t count_ = 0;
  uint64_t top_ = 0;
  uint64_t tableOffset_ = 0;
};

}  // namespace

bool xmlNestsWithin(std::string_view bytes, size_t limit) {
  size_t depth = 0;
  size_t i = bytes.find('<');
  while (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i);
    if (rest.substr(0, 4) == "<!--") {
      i = skipPast(bytes, i + 4, "-->");
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      i = skipPast(bytes, i + 9, "]]>");
    } else if (rest.substr(0, 2) == "<!" || rest.substr(0, 2) == "<?") {
      i = skipPast(bytes, i + 2, ">");
    } else if (rest.substr(0, 2) == "</") {
      if (depth > 0) --depth;
      i = skipPast(bytes, i + 2, ">");
    } else {
      const size_t end = tagEnd(bytes, i + 1);
      if (end == bytes.size()) break;
      if (bytes[end - 1] != '/' && ++depth > limit) return false;
      i = end + 1;
    }
    i = bytes.find('<', i);
  }
  return true;
}

bool binaryNestsWithin(std::string_view bytes, size_t limit, size_t maxNodes) {
  BinaryObjects objects(bytes);
  if (!objects.readTrailer()) return false;

  // Depth-first from the top object without recursion. Each object is finished once; its height
  // (the longest chain of containers down from it) and the nodes of its copied tree come from its
  // children, which are finished before it.
  enum : uint8_t { kUnseen, kOpen, kDone };
  const uint64_t count = objects.count();
  std::vector<uint8_t> state(count, kUnseen);
  std::vector<uint32_t> height(count, 0);
  std::vector<size_t> nodes(count, 0);
  struct Frame {
    uint64_t object;
    uint64_t next;  // the next reference to follow
    uint64_t references;
    size_t first;
  };
  std::vector<Frame> stack;

  auto open = [&](uint64_t object) {
    Frame frame{object, 0, 0, 0};
    if (!objects.references(object, frame.references, frame.first)) return false;
    state[object] = kOpen;
    stack.push_back(frame);
    return stack.size() <= limit;
  };
  if (!open(objects.top())) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next < frame.references) {
      const uint64_t child = objects.reference(frame.first, frame.next++);
      if (child >= count || state[child] == kOpen) return false;  // out of range, or a cycle
      if (state[child] == kUnseen && !open(child)) return false;
      continue;
    }
    uint32_t tallest = 0;
    size_t total = 1;
    for (uint64_t k = 0; k < frame.references; ++k) {
      const uint64_t child = objects.reference(frame.first, k);
      if (height[child] > tallest) tallest = height[child];
      total += nodes[child];
      if (total > maxNodes) return false;
    }
    if (tallest + 1 > limit) return false;
    height[frame.object] = tallest + 1;
    nodes[frame.object] = total;
    state[frame.object] = kDone;
    stack.pop_back();
  }
  return true;
}

}  // namespace ns::PropertyList

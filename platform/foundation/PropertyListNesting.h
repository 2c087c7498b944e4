// How deep a property list nests, read from its bytes before libplist builds it.
//
// libplist builds, frees and writes its trees recursively: a document nested a few hundred
// thousand levels deep exhausts the stack before any check on the built tree could run. These
// scans walk the bytes without recursion, in time linear in their size.
#pragma once

#include <cstddef>
#include <string_view>

namespace ns::PropertyList {

// True when the XML document's elements nest at most `limit` deep. Comments, processing
// instructions, declarations and character data sections do not count.
bool xmlNestsWithin(std::string_view bytes, size_t limit);

// True when the binary property list ("bplist00") is well formed as far as its containers go (the
// trailer, the offset table, every reference in range, no container inside itself), its
// containers nest at most `limit` deep, and the tree libplist makes of it (shared objects copied
// at each reference) has at most `maxNodes` nodes.
bool binaryNestsWithin(std::string_view bytes, size_t limit, size_t maxNodes);

}  // namespace ns::PropertyList

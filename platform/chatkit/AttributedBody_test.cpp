#include "platform/chatkit/AttributedBody.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/chatkit/AttributedBodyTestSupport.h"

namespace {

using chatkit_test::archivedAttributedBody;

std::optional<std::string> decode(const std::vector<uint8_t>& blob) {
  return ck::attributedBodyText(blob.data(), blob.size());
}

struct RoundTrip {
  const char* name;
  std::string text;
  std::string stringClass = "NSString";
  bool bigEndian = false;
};

TEST(AttributedBody, ReturnsTheArchivedText) {
  const std::vector<RoundTrip> cases = {
      {"ascii", "On my way, see you at 7?"},
      {"newlines and tabs", "line one\nline two\r\n\tindented"},
      {"emoji and accents", "Caf\u00e9 \u2615 \U0001F600\U0001F44D\U0001F3FD \u00fcber"},
      {"cjk", "\u4eca\u65e5\u306f\u3001\u4e16\u754c"},
      {"object replacement character", "\uFFFC"},
      {"127 bytes, one-byte length", std::string(127, 'a')},
      {"200 bytes, two-byte length", std::string(200, 'b')},
      {"32767 bytes, largest two-byte length", std::string(32767, 'c')},
      {"40000 bytes, four-byte length", std::string(40000, 'd')},
      {"long multibyte",
       [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "\U0001F600\u00e9x";
         return s;
       }()},
      {"mutable string class", "mutable", "NSMutableString"},
      {"big-endian stream", std::string(300, 'e'), "NSString", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(archivedAttributedBody(c.text, c.stringClass, c.bigEndian)), c.text);
  }
}

TEST(AttributedBody, ReplacesInvalidUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xFF", "\uFFFD"},
      {"a\xC3", "a\uFFFD"},
      {"\xE2\x82z", "\uFFFDz"},                          // cut-short sequence is one replacement
      {"\xF0\x9F\x98", "\uFFFD"},                        // cut-short emoji
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"ok\x80\x80ok", "ok\uFFFD\uFFFDok"},
  };
  for (const auto& [raw, expected] : cases) {
    EXPECT_EQ(decode(archivedAttributedBody(raw)), expected);
  }
}

TEST(AttributedBody, NotATypedStreamGivesNothing) {
  const std::vector<std::string> blobs = {
      "",
      "hello",
      std::string("bplist00\xD1\x01\x02", 11),
      std::string("\x04\x0Bstreamtype", 12),               // signature cut short
      std::string("\x03\x0Bstreamtyped\x81\xE8\x03", 16),  // other streamer version
      std::string("\x04\x0Bstreamtyped\x81\xE8\x03", 16),  // header alone
  };
  for (const auto& blob : blobs) {
    const std::vector<uint8_t> bytes(blob.begin(), blob.end());
    EXPECT_EQ(decode(bytes), std::nullopt) << blob;
  }
  EXPECT_EQ(ck::attributedBodyText(nullptr, 10), std::nullopt);
}

TEST(AttributedBody, StreamWithoutStringObjectGivesNothing) {
  // A "+" value outside any string object is no message text.
  chatkit_test::TypedStreamWriter w;
  w.types("@");
  w.beginObject();
  w.classChain({{"NSData", 0}, {"NSObject", 0}});
  w.types("+");
  w.unsharedString("not text");
  w.endObject();
  EXPECT_EQ(decode(w.bytes), std::nullopt);
}

TEST(AttributedBody, DeepNestingEndsWithoutOverflowingTheStack) {
  chatkit_test::TypedStreamWriter w;
  for (int i = 0; i < 100000; ++i) {
    w.types("@");
    w.beginObject();
    w.classChain({{"NSArray", 0}, {"NSObject", 0}});
  }
  EXPECT_EQ(decode(w.bytes), std::nullopt);
}

// A message whose archived string is empty has no text, as one whose text column is NULL.
TEST(AttributedBody, EmptyStringGivesNothing) {
  EXPECT_EQ(decode(archivedAttributedBody("")), std::nullopt);
  EXPECT_EQ(decode(archivedAttributedBody("", "NSMutableString", true)), std::nullopt);
}

// The whole characters at the start of `text` within its first `bytes` bytes, found by trying.
std::string wholeCharacters(const std::string& text, size_t bytes) {
  std::string prefix = text.substr(0, bytes);
  while (!prefix.empty() && !chatkit_test::isStrictUtf8(prefix)) prefix.pop_back();
  return prefix;
}

// Data that ends inside the text keeps the whole characters up to there; cut before the first
// character, or before the string, it gives nothing.
TEST(AttributedBody, DataCutShortKeepsTheWholeCharactersUpToTheEnd) {
  for (const std::string& text : {std::string("Hi \U0001F600 there"), std::string(300, 'x'),
                                  std::string("\u00e9\u4e16\U0001F44D\U0001F3FD!")}) {
    SCOPED_TRACE(text.substr(0, 20));
    const auto blob = archivedAttributedBody(text);
    const std::string whole(blob.begin(), blob.end());
    const size_t textStart = whole.find(text);
    ASSERT_NE(textStart, std::string::npos);
    for (size_t n = 0; n <= blob.size(); ++n) {
      const auto result = ck::attributedBodyText(blob.data(), n);
      const std::string expected =
          n <= textStart ? "" : wholeCharacters(text, std::min(n - textStart, text.size()));
      if (expected.empty()) {
        ASSERT_EQ(result, std::nullopt) << "prefix " << n;
      } else {
        ASSERT_EQ(result, expected) << "prefix " << n;
      }
    }
  }
}

// A type string of L values that take no bytes ("!"), replayed by N one-byte references, would
// cost L x N; the reader's work stays within its budget per byte, found or not.
TEST(AttributedBody, WorkIsLinearInTheInput) {
  constexpr size_t kLength = 5000, kReplays = 5000;
  const std::string ignored(kLength, '!');
  chatkit_test::TypedStreamWriter topLevel;
  topLevel.types(ignored);
  for (size_t i = 0; i < kReplays; ++i) topLevel.types(ignored);

  chatkit_test::TypedStreamWriter inObject;
  inObject.types("@");
  inObject.beginObject();
  inObject.classChain({{"NSString", 1}, {"NSObject", 0}});
  for (size_t i = 0; i <= kReplays; ++i) inObject.types(ignored);
  inObject.types("+");
  inObject.unsharedString("after the replays");
  inObject.endObject();

  for (const auto* blob : {&topLevel.bytes, &inObject.bytes}) {
    const auto reading = ck::readAttributedBody(blob->data(), blob->size());
    EXPECT_EQ(reading.text, std::nullopt);
    EXPECT_LE(reading.steps,
              ck::kAttributedBodyFreeSteps + ck::kAttributedBodyStepsPerByte * blob->size());
  }
  // A well-formed archive is far inside the budget.
  const auto ordinary = archivedAttributedBody(std::string(1000, 'a'));
  const auto reading = ck::readAttributedBody(ordinary.data(), ordinary.size());
  EXPECT_EQ(reading.text, std::string(1000, 'a'));
  EXPECT_LE(reading.steps, ordinary.size());
}

// Seeded, so a failure repeats; the decoder must neither crash nor return invalid UTF-8.
TEST(AttributedBody, RandomCorruptionIsHandled) {
  const std::vector<std::vector<uint8_t>> seeds = {
      archivedAttributedBody("Short"),
      archivedAttributedBody("\U0001F600 caf\u00e9 \u4e16\u754c"),
      archivedAttributedBody(std::string(200, 'q'), "NSMutableString"),
  };
  const uint8_t interesting[] = {0x00, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84,
                                 0x85, 0x86, 0x91, 0x92, 0x93, 0xFF};
  std::mt19937 random(20261213);
  size_t decoded = 0;
  for (int iteration = 0; iteration < 200000; ++iteration) {
    std::vector<uint8_t> blob = seeds[random() % seeds.size()];
    const int mutations = 1 + static_cast<int>(random() % 4);
    for (int m = 0; m < mutations && !blob.empty(); ++m) {
      const size_t at = random() % blob.size();
      switch (random() % 5) {
        case 0:
          blob[at] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        case 1:
          blob[at] = interesting[random() % sizeof(interesting)];
          break;
        case 2:
          blob.insert(blob.begin() + static_cast<long>(at),
                      interesting[random() % sizeof(interesting)]);
          break;
        case 3:
          blob.erase(blob.begin() + static_cast<long>(at));
          break;
        default:
          blob.resize(at);
          break;
      }
    }
    const auto result = decode(blob);
    if (result) {
      ++decoded;
      ASSERT_TRUE(chatkit_test::isStrictUtf8(*result)) << "iteration " << iteration;
    }
  }
  // Many mutations miss the string, so a good share must still decode.
  EXPECT_GT(decoded, 10000u);
}

}  // namespace

/*
 * Uses gtest to check that copies of nested arrays and dictionaries stay independent, that
 * dictionaries keep insertion order with or without their index, how the lenient conversions read
 * numbers and strings, and how formatting, errors and path helpers render values.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"

namespace {

TEST(Value, CopiesNeverSeeEachOthersEdits) {
  ns::Dictionary record{{"Name", "Ann"}, {"Text", "Hi"}};
  ns::Array records{record, record};
  ns::Value original{ns::Dictionary{{"RECORDS", records}}};

  ns::Value copy = original;
  // Each level is taken out as a copy, edited, and stored back; detaching on the first write
  // leaves the original holding two records named "Ann".
  ns::Dictionary changed = *copy.dictionary();
  ns::Value list = changed["RECORDS"];
  list.mutableArray()->at(0).mutableDictionary()->set("Name", "Bob");
  list.mutableArray()->push_back("extra");
  changed.set("RECORDS", list);
  copy = changed;

  EXPECT_EQ((*(*original.dictionary())["RECORDS"].array())[0], ns::Value(record));
  EXPECT_EQ((*original.dictionary())["RECORDS"].array()->size(), 2u);
  EXPECT_EQ(*(*(*(*copy.dictionary())["RECORDS"].array())[0].dictionary())["Name"].string(), "Bob");
  // The record that both arrays were built from stays unchanged.
  EXPECT_EQ(record["Name"], ns::Value("Ann"));

  // The other direction: changing the original leaves an earlier copy alone.
  ns::Array first{1, 2};
  ns::Array second = first;
  // Writing through at detaches first from the storage it shares with second.
  first.at(0) = 9;
  EXPECT_EQ(second[0], ns::Value(1));
}

TEST(Value, DictionariesKeepInsertionOrder) {
  ns::Dictionary d;
  for (const char* key : {"zeta", "alpha", "mid"}) d.set(key, key);
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(d.first()->first, "zeta");
  d.set("alpha", 2);  // replacing keeps the position
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_TRUE(d.remove("zeta"));
  EXPECT_EQ(d.first()->first, "alpha");

  // Large dictionaries use an index; lookups and order must be the same.
  ns::Dictionary big;
  // A hundred keys inserted in reverse cross the index threshold and reallocate several times;
  // value i lies under k(99 - i), so k50 holds 49 and k1 holds 98.
  for (int i = 0; i < 100; ++i) big.set("k" + std::to_string(99 - i), i);
  ns::Dictionary copy = big;
  // The copy detaches and builds its own index, so big keeps 49.
  copy.set("k50", "changed");
  EXPECT_EQ(big["k50"], ns::Value(49));
  EXPECT_EQ(copy["k50"], ns::Value("changed"));
  EXPECT_EQ(big.first()->first, "k99");
  // Removal shifts later positions, so lookups after it rely on the rebuilt index.
  EXPECT_TRUE(big.remove("k0"));
  EXPECT_EQ(big.get("k0"), nullptr);
  EXPECT_EQ(big["k1"], ns::Value(98));
}

TEST(Value, LenientConversionsReadNumbersAndNumericStrings) {
  struct Case {
    ns::Value value;
    bool boolean;
    int64_t integer;
  } cases[] = {
      {true, true, 1},  {0, false, 0},           {2, true, 2},
      {1.9, true, 1},   {"1", true, 1},          {"0", false, 0},
      {"YES", true, 0}, {"no", false, 0},        {" 12abc", true, 12},
      {"", false, 0},   {ns::Value(), false, 0}, {ns::Array{}, false, 0},
      {"-3", true, -3}, {"true", true, 0},
  };
  // "YES" and "true" are true but give integer 0, since no leading number is found.
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.boolValue(), c.boolean) << c.value.description();
    EXPECT_EQ(c.value.integerValue(), c.integer) << c.value.description();
  }
}

TEST(Value, FormattingWithThePercentConversions) {
  EXPECT_EQ(ns::stringWithFormat("%@ - %d", "Family", 2), "Family - 2");
  EXPECT_EQ(ns::stringWithFormat("%s at [Line %d], %ld%%", "f()", 7, 100), "f() at [Line 7], 100%");
  // Expects a %@ left without an argument to print nothing.
  EXPECT_EQ(ns::stringWithFormat("%@ and %@", "one"), "one and ");
  // A key containing '%' and ',' is quoted, and the %@ inside arguments is not expanded.
  EXPECT_EQ(ns::stringWithFormat("%@", ns::Dictionary{{"%@,%@,%@", "Name,Text,Date"}}),
            "{\n    \"%@,%@,%@\" = \"Name,Text,Date\";\n}");
  EXPECT_EQ(ns::stringWithFormat("%@", ns::Array{"a", 1}), "(\n    a,\n    1\n)");

  ns::Error e = ns::Error::withMessage(1212, "Invalid report format encountered.");
  EXPECT_EQ(e.underlyingMessage(), "Invalid report format encountered.");
  EXPECT_EQ(e.domain, "");
  // Expects an error with an empty domain to describe itself by its code alone.
  EXPECT_EQ(e.localizedDescription(), "The operation couldn\u2019t be completed. (error 1212.)");
  EXPECT_EQ(ns::Error::posix(ENOSPC).localizedDescription(), "No space left on device");
}

TEST(Value, PathHelpers) {
  struct Case {
    const char* path;
    const char* extension;
    const char* last;
  } cases[] = {{"/a/b/Chat.txt", "txt", "Chat.txt"},
               {"Chat.old", "old", "Chat.old"},
               {"Chat", "", "Chat"},
               {"/a/.hidden", "", ".hidden"},
               {"a.b/c", "", "c"},
               {"/a/b/", "", "b"}};
  // "/a/.hidden" has no extension because its only dot leads the name, and a trailing slash is
  // ignored.
  for (const auto& c : cases) {
    EXPECT_EQ(ns::pathExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(ns::lastPathComponent(c.path), c.last) << c.path;
  }
  EXPECT_EQ(ns::appendingPathComponent("/var/mobile", "/Library/Preferences/Vexlo"),
            "/var/mobile/Library/Preferences/Vexlo");
  EXPECT_EQ(ns::deletingLastPathComponent("/a/b/c.txt"), "/a/b");
}

}  // namespace

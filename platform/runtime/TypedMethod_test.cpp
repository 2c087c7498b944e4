/*
 * Checks that typed methods unpack arguments by their C++ parameter types and derive type
 * encodings from those types. It also checks how non-fitting calls are logged and answer null
 * without running the body, and how a function with the wrong argument count is refused at
 * definition. A Page subclass of Object serves as a typed receiver and argument, so that typed
 * reads can be told apart from plain instances made with createInstance. Each misfit case captures
 * the log afresh and expects exactly one line.
 */
#include "platform/runtime/TypedMethod.h"

#include <gtest/gtest.h>

#include "platform/foundation/LogCapture.h"

namespace objc {
namespace {

// A C++ type of its own, so that receivers and arguments can be told apart from plain objects.
class Page : public Object {
 public:
  // A Page is made directly with make_shared, so it carries its own C++ type while its class can
  // be any registered class.
  explicit Page(Class* cls, std::string name) : Object(cls), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The static registers the class once; later calls answer the same class.
Class* pageClass() {
  static Class* cls = registerClass("TypedPage");
  return cls;
}
std::shared_ptr<Page> makePage(std::string name) {
  return std::make_shared<Page>(pageClass(), std::move(name));
}
using Pages = std::vector<std::shared_ptr<Page>>;

TEST(TypedMethod, ArgumentsAreUnpackedByTypeAndTheEncodingFollowsFromThem) {
  Class* cls = registerClass("TypedDefinitions", pageClass()->name());
  std::string seen;
  ASSERT_TRUE(defineMethod(
      cls,
      "setEditing:animated:", [&](const std::shared_ptr<Page>& me, bool editing, bool animated) {
        seen = me->name() + (editing ? " editing" : " idle") + (animated ? " animated" : "");
      }));
  // int64_t encodes as "q" and int, being narrower than 8 bytes, as "i"; the string result encodes
  // as "@".
  ASSERT_TRUE(defineMethod(cls, "titleForRow:inSection:", [](const id&, int64_t row, int section) {
    return "row " + std::to_string(row) + "/" + std::to_string(section);
  }));
  ASSERT_TRUE(defineMethod(cls, "scaled:", [](const id&, double factor) { return factor * 2; }));
  ASSERT_TRUE(defineMethod(cls, "firstOf:", [](const id&, const Pages& pages) {
    return pages.empty() ? nullptr : pages.front();
  }));
  ASSERT_TRUE(
      defineMethod(cls, "named:and:", [](const id&, const std::string& a, const std::string& b) {
        return Pages{makePage(a), makePage(b)};
      }));
  ASSERT_TRUE(
      defineMethod(cls, "isEmpty:", [](const id&, const ns::Value& v) { return v.isNull(); }));

  struct Case {
    const char* selector;
    const char* types;
  };
  // Each encoding is the result letter, then "@:", then one letter per argument. For example, void
  // with two bools gives "v@:BB", and a double in and out gives "d@:d".
  for (const Case& c :
       {Case{"setEditing:animated:", "v@:BB"}, Case{"titleForRow:inSection:", "@@:qi"},
        Case{"scaled:", "d@:d"}, Case{"firstOf:", "@@:@"}, Case{"named:and:", "@@:@@"},
        Case{"isEmpty:", "B@:@"}}) {
    EXPECT_EQ(methodTypes(cls, c.selector), c.types) << c.selector;
  }

  // The page's class is the one holding the methods, and its C++ type matches the receiver
  // parameter.
  auto page = std::make_shared<Page>(cls, "Settings");
  EXPECT_TRUE(send(page, "setEditing:animated:", {true, false}).isNull());
  EXPECT_EQ(seen, "Settings editing");
  // Numbers of any kind read as numbers, null as zero, false, "" or none.
  send(page, "setEditing:animated:", {int64_t{0}, ns::Value()});
  EXPECT_EQ(seen, "Settings idle");
  // true reads as integer 1 and 2.0 reads as 2, because numbers of any kind read as numbers.
  EXPECT_EQ(send(page, "titleForRow:inSection:", {true, 2.0}), ns::Value("row 1/2"));
  EXPECT_EQ(send(page, "scaled:", {int64_t{3}}), ns::Value(6.0));
  EXPECT_EQ(
      sendAs<Page>(page, "firstOf:", {ns::Array{box(makePage("a")), box(makePage("b"))}})->name(),
      "a");
  // Null reads as an empty list, so the body answers nullptr, which comes back as none.
  EXPECT_EQ(sendObject(page, "firstOf:", {ns::Value()}), nullptr);
  // The null second argument reads as "", so the second page's name is empty.
  ns::Value named = send(page, "named:and:", {"x", ns::Value()});
  ASSERT_TRUE(named.array());
  ASSERT_EQ(named.array()->size(), 2u);
  EXPECT_EQ(as<Page>((*named.array())[1])->name(), "");
  EXPECT_EQ(send(page, "isEmpty:", {ns::Value()}), ns::Value(true));
}

// Every case either has the wrong count, an argument of the wrong kind or a receiver of the wrong
// C++ type. In each case the body must not run.
TEST(TypedMethod, ACallThatDoesNotFitRunsNothingAndSaysWhy) {
  Class* cls = registerClass("TypedMisfits", pageClass()->name());
  int runs = 0;
  defineMethod(cls, "setEditing:animated:", [&](const id&, bool, bool) { ++runs; });
  defineMethod(cls, "open:", [&](const id&, const std::shared_ptr<Page>&) {
    ++runs;
    return true;
  });
  defineMethod(cls, "show:", [&](const id&, const Pages&) { ++runs; });
  defineMethod(cls, "rename:", [&](const std::shared_ptr<Page>&, const std::string&) { ++runs; });
  defineMethod(cls, "count:", [&](const id&, int64_t) { ++runs; });
  auto page = std::make_shared<Page>(cls, "p");
  // An instance made by createInstance is of the class but is not a Page, so the rename: receiver
  // read fails.
  id plain = createInstance(cls);  // of the class, but not a Page

  struct Case {
    const char* label;
    id receiver;
    const char* selector;
    Args args;
    const char* line;
  };
  const Case cases[] = {
      {"too few",
       page,
       "setEditing:animated:",
       {true},
       "objc: -[TypedMisfits setEditing:animated:]: 1 argument, expects 2"},
      {"too many",
       page,
       "setEditing:animated:",
       {true, true, true},
       "objc: -[TypedMisfits setEditing:animated:]: 3 arguments, expects 2"},
      {"string for a boolean",
       page,
       "setEditing:animated:",
       {true, "YES"},
       "objc: -[TypedMisfits setEditing:animated:]: argument 2 is not a boolean"},
      {"object of another type",
       page,
       "open:",
       {box(createInstance(cls))},
       "objc: -[TypedMisfits open:]: argument 1 is not an object of the parameter's type"},
      {"number for an object",
       page,
       "open:",
       {int64_t{4}},
       "objc: -[TypedMisfits open:]: argument 1 is not an object of the parameter's type"},
      {"array with a stranger",
       page,
       "show:",
       {ns::Array{box(page), "text"}},
       "objc: -[TypedMisfits show:]: argument 1 is not an array of objects of the parameter's "
       "type"},
      {"string for an integer",
       page,
       "count:",
       {"12"},
       "objc: -[TypedMisfits count:]: argument 1 is not an integer"},
      {"receiver of another type",
       plain,
       "rename:",
       {"x"},
       "objc: -[TypedMisfits rename:]: the receiver is not of the type the method reads"},
  };
  // A fresh capture per case ensures the compared lines come only from that send.
  for (const Case& c : cases) {
    ns::log::LogCapture capture;
    EXPECT_TRUE(send(c.receiver, c.selector, c.args).isNull()) << c.label;
    EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line}) << c.label;
  }
  EXPECT_EQ(runs, 0);
}

// The counts differ: "setEditing:animated:" takes 2 but the function reads 1, and "reload" takes
// 0. Both are logged and nothing is installed.
TEST(TypedMethod, AFunctionThatDoesNotFitTheSelectorIsRefused) {
  Class* cls = registerClass("TypedRefused");
  ns::log::LogCapture capture;
  EXPECT_FALSE(defineMethod(cls, "setEditing:animated:", [](const id&, bool) {}));
  EXPECT_FALSE(addMethod(cls, "reload", [](const id&, bool) {}));
  EXPECT_FALSE(cls->hasOwnMethod("setEditing:animated:"));
  EXPECT_FALSE(cls->hasOwnMethod("reload"));
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "objc: -[TypedRefused setEditing:animated:] not defined: the selector takes 2 "
                "arguments, the function 1",
                "objc: -[TypedRefused reload] not added: the selector takes 0 arguments, the "
                "function 1"}));

  // Addition keeps the runtime's rule: never over the class's own method.
  EXPECT_TRUE(addMethod(cls, "reload", [](const id&) { return int64_t{1}; }));
  // The second addition is refused because the first made reload the class's own method, so the
  // answer stays 1 and the encoding stays "q@:".
  EXPECT_FALSE(addMethod(cls, "reload", [](const id&) { return 2; }));
  EXPECT_EQ(sendInteger(createInstance(cls), "reload"), 1);
  EXPECT_EQ(methodTypes(cls, "reload"), "q@:");
  // A null class is rejected before the count check, so no line is logged.
  EXPECT_FALSE(addMethod(nullptr, "reload", [](const id&) {}));
}

}  // namespace
}  // namespace objc

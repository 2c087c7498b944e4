/*
 * Tests PropertyList against a fresh temporary folder set as the FileManager root. The tests cover
 * round trips in both formats, damaged or truncated input reading as absent, nesting and
 * shared-tree limits on generated documents, writes that meet injected file-system faults, and the
 * mapping of device paths to host paths. Each test gets its own folder. The destructor resets the
 * file system and deletes the folder, so no test sees another's files.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListNesting.h"
#include "platform/foundation/PropertyListTestSupport.h"

namespace {

namespace fs = std::filesystem;

class PropertyListTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the buffer of a writable
  // copy of the pattern.
  std::string root = [] {
    std::string pattern = (fs::temp_directory_path() / "vexlo-plist-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  PropertyListTest() { ns::FileManager::defaultManager().setRoot(root); }
  ~PropertyListTest() override {
    // Undoes any file system a test installed, so later tests use the default again.
    ns::FileManager::defaultManager().setFileSystem(nullptr);
    fs::remove_all(root);
  }
  // Covers each value type that round trips, including a negative integer, a non-ASCII string,
  // data holding a NUL byte, and nested containers.
  static ns::Dictionary sample() {
    return ns::Dictionary{{"VexloEnabled", true},
                          {"VexloMessagesDefaultFileFormat", 2},
                          {"Negative", -5},
                          {"Ratio", 0.25},
                          {"Name", "Zoë \U0001F600"},
                          {"When", ns::Date{1796687220}},  // XML keeps whole seconds
                          {"Bytes", ns::Data{std::string("\0\1\2", 3)}},
                          {"List", ns::Array{"a", ns::Dictionary{{"inner", 1}}}}};
  }
};

TEST_F(PropertyListTest, BothFormsRoundTripInDocumentOrder) {
  for (auto format : {ns::PropertyList::Format::XML, ns::PropertyList::Format::Binary}) {
    // Both formats write the same path, so the binary write replaces the XML file.
    ASSERT_TRUE(ns::PropertyList::write("/settings.plist", sample(), format));
    auto back = ns::PropertyList::readDictionary("/settings.plist");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample());
  }
}

TEST_F(PropertyListTest, DamagedFilesReadAsAbsent) {
  auto binary = *ns::PropertyList::serialize(sample(), ns::PropertyList::Format::Binary);
  auto xml = *ns::PropertyList::serialize(sample(), ns::PropertyList::Format::XML);
  // The cases are: half the binary bytes, which lose the trailer; the binary less its last byte;
  // XML cut before its closing tag; XML cut before a key; empty input; a bare 8-byte header, too
  // short for a 32-byte trailer; text; and 64 NULs, which trim to nothing and so lack "</plist>".
  const std::string cases[] = {
      binary.substr(0, binary.size() / 2),
      binary.substr(0, binary.size() - 1),
      xml.substr(0, xml.size() - 20),
      xml.substr(0, xml.find("<key>Ratio")),
      "",
      "bplist00",
      "not a property list at all",
      std::string(64, '\0'),
  };
  for (const auto& bytes : cases) {
    std::ofstream(root + "/broken.plist", std::ios::binary) << bytes;
    EXPECT_FALSE(ns::PropertyList::read("/broken.plist")) << bytes.size();
  }
  EXPECT_FALSE(ns::PropertyList::read("/missing.plist"));
  // A whole property list that is not a dictionary is not a dictionary.
  ns::PropertyList::write("/array.plist", ns::Array{1, 2}, ns::PropertyList::Format::XML);
  EXPECT_TRUE(ns::PropertyList::read("/array.plist"));
  EXPECT_FALSE(ns::PropertyList::readDictionary("/array.plist"));
}

// libplist builds and frees its tree recursively: 200,000 levels overflow the stack before any
// check on the tree could run. Such a file reads as damaged, and so does a tree that a few shared
// containers would make huge, or a container inside itself.
TEST_F(PropertyListTest, NestingBeyondTheLimitReadsAsDamaged) {
  struct Case {
    const char* label;
    std::string bytes;
    bool readable;
  };
  // The XML depth counts the plist element, the arrays and the string: 102 levels pass the limit
  // of 257, and 302 do not. With fan-out 2, the copied tree has 2^n − 1 nodes. Ten levels make
  // 1023 nodes, within the budget, while forty make about 10^12. The loop-back array reaches
  // itself while still open.
  const std::vector<Case> cases = {
      {"XML, 100 levels", ns_test::nestedXmlPropertyList(100), true},
      {"binary, 100 levels", ns_test::nestedBinaryPropertyList(100), true},
      {"XML, 300 levels", ns_test::nestedXmlPropertyList(300), false},
      {"binary, 300 levels", ns_test::nestedBinaryPropertyList(300), false},
      {"XML, 200,000 levels", ns_test::nestedXmlPropertyList(200000), false},
      {"binary, 200,000 levels", ns_test::nestedBinaryPropertyList(200000), false},
      {"binary, 10 levels sharing each next array twice", ns_test::nestedBinaryPropertyList(10, 2),
       true},
      {"binary, 40 levels sharing each next array twice", ns_test::nestedBinaryPropertyList(40, 2),
       false},
      {"binary, an array inside itself", ns_test::nestedBinaryPropertyList(3, 1, true), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::ofstream(root + "/nested.plist", std::ios::binary) << c.bytes;
    EXPECT_EQ(ns::PropertyList::read("/nested.plist").has_value(), c.readable);
  }
  // Comments, declarations and character data do not nest; quoted attributes may hold '>'.
  const std::string xml =
      "<?xml version=\"1.0\"?><!-- <array><array> --><plist version=\"1.0\" x=\">\">"
      "<array><string><![CDATA[<array><array>]]></string><array/></array></plist>";
  // The plist, array and string elements give a depth of 3. The self-closing <array/>, the
  // commented and CDATA arrays, and the '>' in the quoted attribute do not add to it.
  EXPECT_TRUE(ns::PropertyList::xmlNestsWithin(xml, 3));
  EXPECT_FALSE(ns::PropertyList::xmlNestsWithin(xml, 2));
}

TEST_F(PropertyListTest, AWriteThatFailsHalfWayLeavesTheEarlierFile) {
  ASSERT_TRUE(ns::PropertyList::write("/settings.plist", sample(), ns::PropertyList::Format::XML));
  const std::string before = *ns::FileManager::defaultManager().contentsAtPath("/settings.plist");

  // Wraps the real file system; the fixture's destructor removes it again.
  ns::FaultInjectingFileSystem faulty(ns::posixFileSystem());
  ns::FileManager::defaultManager().setFileSystem(&faulty);
  ns::Dictionary bigger = sample();
  // The padding makes the binary output large enough that the write is cut off part-way.
  bigger.set("Padding", std::string(10000, 'x'));
  struct Fault {
    const char* label;
    std::function<void()> arm;
    int errnum;
  } faults[] = {
      {"no space left half-way", [&] { faulty.failWritesAfter(100, ENOSPC); }, ENOSPC},
      {"rename refused", [&] { faulty.failRenames(EACCES); }, EACCES},
      {"temporary file refused", [&] { faulty.failOpens(EROFS); }, EROFS},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.label);
    // Only one fault is active at a time.
    faulty.clearFaults();
    fault.arm();
    ns::Error error;
    EXPECT_FALSE(ns::PropertyList::write("/settings.plist", bigger,
                                         ns::PropertyList::Format::Binary, &error));
    EXPECT_EQ(error.code, fault.errnum);
    EXPECT_EQ(*ns::FileManager::defaultManager().contentsAtPath("/settings.plist"), before);
    // No temporary file is left beside the original after a failed write.
    EXPECT_EQ(*ns::FileManager::defaultManager().contentsOfDirectory("/"),
              std::vector<std::string>{"settings.plist"});
  }
}

TEST_F(PropertyListTest, DevicePathsStayInsideTheDeviceFolder) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  EXPECT_EQ(files.hostPath("/var/mobile/x"), root + "/var/mobile/x");
  EXPECT_EQ(files.hostPath("User/Library"), root + "/User/Library");
  // ".." cannot climb above the root, so this maps to root/etc/passwd.
  EXPECT_EQ(files.hostPath("/../../etc/passwd"), root + "/etc/passwd");
  EXPECT_EQ(files.hostPath("/a/./b/../c"), root + "/a/c");
  // A dot-prefixed name with the temporary suffix is recognised; a plain hidden name is not.
  EXPECT_TRUE(ns::isTemporaryFileName(".report.txt.vxtmp-1-2-ab"));
  EXPECT_FALSE(ns::isTemporaryFileName("report.txt"));
  EXPECT_FALSE(ns::isTemporaryFileName(".hidden"));
}

}  // namespace

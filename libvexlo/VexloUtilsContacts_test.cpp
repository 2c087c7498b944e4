/*
 * Tests the phone-number and address-book helpers against a test device's address book. The
 * ContactsTest fixture adds three people in SetUp, and the lookup, label and query tests run
 * against them. Further tests make the database unreadable, start different processes and system
 * versions to see when a ContactsIndex is built, post change notifications, and rebuild the index
 * while other threads look numbers up. Rebuilds finish in the background, so tests that need the
 * result wait for the dispatch queues to settle.
 */
#include "libvexlo/VexloUtilsContacts.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "libvexlo/VexloUtilsMessagesTestDevice.h"
#include "platform/dispatch/MainLoop.h"

namespace {

using VexloUtils::addressBookRecordForPhoneNumber;
using VexloUtils::label;

// The expectations fix the rules: spaces, parentheses and hyphens go from the plain form but the
// dots of "555.310.0200" stay. Ten national digits format as "(555) 123-4567", also after a "#31#"
// prefix, while the e-mail and the "+44" number come back as given.
TEST(VexloUtilsContactsTest, PlainAndFormattedNumbers) {
  struct Case {
    const char* input;
    const char* plain;
    const char* formatted;
  };
  const Case cases[] = {
      {"+1 (555) 123-4567", "+15551234567", "(555) 123-4567"},
      {"555\xC2\xA0"
       "123\xC2\xA0"
       "4567",
       "5551234567", "(555) 123-4567"},
      {"555.310.0200", "555.310.0200", "(555) 310-0200"},
      {"Ann@Example.com", "Ann@Example.com", "Ann@Example.com"},
      {"#31#5551234567", "#31#5551234567", "#31#(555) 123-4567"},
      {"+44 20 7946 0958", "+442079460958", "+44 20 7946 0958"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VexloUtils::plainPhoneNumber(c.input), c.plain) << c.input;
    EXPECT_EQ(VexloUtils::formattedPhoneNumber(c.input), c.formatted) << c.input;
  }
  // An empty input gives the literal text "Unknown", not an empty string.
  EXPECT_EQ(VexloUtils::plainPhoneNumber(""), "Unknown");
  // An address with no dot after the "@" still counts as an e-mail address.
  EXPECT_TRUE(VexloUtils::isEmailAddress("a@b"));
  EXPECT_FALSE(VexloUtils::isEmailAddress("+15551234567"));
}

// Ann's home number is added before her mobile one, so a label lookup that took a person's first
// value would give the wrong answer. Bob's e-mail is stored mixed-case and his work number dotted.
// Cat has only the third name and a custom "Boat" label, plus the five-digit value "12345".
class ContactsTest : public vexlo_test::TestDevice {
 protected:
  void SetUp() override {
    TestDevice::SetUp();
    auto& b = book();
    ann_ = b.addPerson("Ann", "Lee");
    b.addPhone(ann_, "(555) 999-0000", ab::kABHomeLabel);
    b.addPhone(ann_, "(555) 123-4567", ab::kABMobileLabel);
    bob_ = b.addPerson("Bob", "Ray");
    b.addPhone(bob_, "555.310.0200", ab::kABWorkLabel);
    b.addPhone(bob_, "555-777-1212", ab::kABiPhoneLabel);
    b.addEmail(bob_, "Bob@Example.com", ab::kABOtherLabel);
    cat_ = b.addPerson("", "", "Cat Boats");
    b.addPhone(cat_, "+15557654321", "Boat");
    b.addPhone(cat_, "12345", ab::kABMainLabel);
  }
  // These stay 0 until SetUp stores the record numbers the book hands out.
  ab::ABRecordID ann_ = 0, bob_ = 0, cat_ = 0;
};

// Every miss here would be a hit under suffix or substring matching, and "%" and "_" are SQL LIKE
// wildcards. Together they show that only a whole number or a whole address, ignoring case, may
// match.
TEST_F(ContactsTest, RecordForHandleComparesWholeNumbers) {
  struct Case {
    const char* handle;
    ab::ABRecordID expected;
  };
  const Case cases[] = {
      {"+15551234567", ann_},     // country prefix against a national spelling
      {"+15553100200", bob_},     // dotted number
      {"5557654321", cat_},       // national handle against a key with the prefix
      {"bob@EXAMPLE.com", bob_},  // e-mail without regard to case
      {"+14441234567", -1},       // same last seven digits, another area
      {"1234567", -1},            // a tail of Ann's number is not Ann
      {"ob@example.com", -1},     // part of an address is another address
      {"555%", -1},               // wildcards match only themselves
      {"_551234567", -1},
      {"12345", cat_},  // short code through the contacts service
      {"54321", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addressBookRecordForPhoneNumber(c.handle, nullptr), c.expected) << c.handle;
  }
}

// Standard labels come back as "home", "mobile", "work", "iPhone" and "other", and a custom label
// comes back as stored. A handle that is none of the person's values gives "unknown", and so does
// a null person.
TEST_F(ContactsTest, LabelOfTheMatchingValue) {
  auto addressBook = VexloUtils::addressBook();
  auto ann = addressBook->personWithRecordID(ann_);
  auto bob = addressBook->personWithRecordID(bob_);
  auto cat = addressBook->personWithRecordID(cat_);
  ASSERT_TRUE(ann && bob && cat);
  struct Case {
    const ab::Person* person;
    const char* handle;
    const char* expected;
  };
  const Case cases[] = {
      {&*ann, "+15551234567", "mobile"},  // the home number listed first must not win
      {&*ann, "+15559990000", "home"},      {&*bob, "+15553100200", "work"},
      {&*bob, "5557771212", "iPhone"},      {&*bob, "BOB@example.com", "other"},
      {&*cat, "+15557654321", "Boat"},      {&*ann, "+14441234567", "unknown"},
      {nullptr, "+15551234567", "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(label(c.person, c.handle), c.expected) << c.handle;
}

// "5551234567" finds Ann's stored "(555) 123-4567" because its formatted form equals that value.
// The "%" and quote-injection inputs finding nobody shows that the values are bound as parameters
// and not spliced into the SQL.
TEST_F(ContactsTest, MultiValueQueriesBindTheirValues) {
  EXPECT_EQ(VexloUtils::getMultiValueRecordID("(555) 123-4567"), ann_);
  EXPECT_EQ(VexloUtils::getMultiValueRecordID("5551234567"), ann_);  // by its formatted form
  EXPECT_EQ(VexloUtils::getMultiValueRecordID("%"), -1);
  EXPECT_EQ(VexloUtils::getMultiValueRecordID("' OR 1=1 --"), -1);
  // The new value needs a uid greater than 0, because addEntry attaches the service entry to that
  // uid; the entry lookup then matches "skype:BOB.RAY" against the stored "Skype:bob.ray"
  // regardless of case.
  int64_t uid = book().addPhone(bob_, "+1 555 000 1111", "");
  ASSERT_GT(uid, 0);
  ASSERT_TRUE(book().addEntry(uid, "service", "Skype:bob.ray"));
  EXPECT_EQ(VexloUtils::getMultiValueEntryID("skype:BOB.RAY"), bob_);
  EXPECT_EQ(VexloUtils::getMultiValueEntryID("Skype%"), -1);
}

TEST_F(ContactsTest, UnreadableAddressBookFindsNobodyAndSaysSo) {
  book_.reset();
  // The side files go too, so that nothing of the old database is left next to the overwritten
  // main file.
  std::filesystem::remove(hostPath(ab::kAddressBookPath) + "-wal");
  std::filesystem::remove(hostPath(ab::kAddressBookPath) + "-shm");
  std::ofstream(hostPath(ab::kAddressBookPath), std::ios::trunc) << "not a database, just text";
  EXPECT_EQ(addressBookRecordForPhoneNumber("+15551234567", nullptr), -1);
  EXPECT_EQ(VexloUtils::getMultiValueRecordID("(555) 123-4567"), -1);
  EXPECT_TRUE(logged("Error while preparing statement. Error: 'file is not a database'"));
  EXPECT_EQ(label(nullptr, "+15551234567"), "unknown");
}

// Only the third start, a messaging app on system 11.0, builds an index. The first is not a
// messaging app, and the second runs system 10.3.
TEST_F(ContactsTest, IndexOnlyInsideTheMessagingAppsOnSystem11) {
  startProcess(device::kSpringBoard, "14.4");
  VexloUtils::loadAddressBook();
  EXPECT_EQ(VexloUtils::currentContactsIndex(), nullptr);
  startProcess(device::kPhone, "10.3");
  VexloUtils::loadAddressBook();
  EXPECT_EQ(VexloUtils::currentContactsIndex(), nullptr);
  startProcess(device::kFaceTime, "11.0");
  VexloUtils::loadAddressBook();
  ASSERT_NE(VexloUtils::currentContactsIndex(), nullptr);
  EXPECT_FALSE(VexloUtils::currentContactsIndex()->empty());
}

// On 10.3 a lookup goes through the address book's own matcher, as the log line shows, and no
// index is made. The other-area number is refused there as well.
TEST_F(ContactsTest, OlderSystemsAskTheAddressBooksMatcher) {
  startProcess(device::kMessages, "10.3");
  EXPECT_EQ(addressBookRecordForPhoneNumber("+15551234567", nullptr), ann_);
  EXPECT_EQ(addressBookRecordForPhoneNumber("+14441234567", nullptr), -1);
  EXPECT_TRUE(logged("************ Loading ABCFindPersonMatchingPhoneNumber is success."));
  EXPECT_EQ(VexloUtils::currentContactsIndex(), nullptr);
}

// The first lookup builds the index before Dan exists, so finding Dan at the end proves the index
// was rebuilt.
TEST_F(ContactsTest, ChangeNotificationRebuildsTheIndex) {
  EXPECT_EQ(addressBookRecordForPhoneNumber("+15552223333", nullptr), -1);  // builds the index
  ab::ABRecordID dan = book().addPerson("Dan", "New");
  book().addPhone(dan, "(555) 222-3333", ab::kABMobileLabel);

  // The unrelated notification comes first, so `before` is taken after it; only the change
  // notification is expected to replace the index.
  VexloUtils::addressBookChanged("some.other.notification");
  auto before = VexloUtils::currentContactsIndex();
  VexloUtils::addressBookChanged(VexloUtils::kAddressBookChangedNotification);
  // The rebuild runs in the background: done once the queues are idle.
  ASSERT_TRUE(dispatch::runUntilSettled(30));
  EXPECT_NE(VexloUtils::currentContactsIndex(), before);
  EXPECT_EQ(addressBookRecordForPhoneNumber("+15552223333", nullptr), dan);
}

// Run under ThreadSanitizer: lookups on three threads while the index is rebuilt on another.
TEST_F(ContactsTest, LookupsNeverSeeAHalfBuiltIndex) {
  // The 200 extra people make each build slower, so the readers overlap the swaps. For example, i
  // = 5 adds "(555) 4105-0015", and no added number equals Ann's.
  for (int i = 0; i < 200; ++i) {
    ab::ABRecordID p = book().addPerson("P", std::to_string(i));
    book().addPhone(p, "(555) 4" + std::to_string(100 + i) + "-00" + std::to_string(10 + i % 90),
                    ab::kABMobileLabel);
  }
  // The index already exists before the readers start, so a miss can only come from a lookup that
  // meets a partly built or missing index.
  VexloUtils::loadAddressBook();
  std::atomic<bool> stop{false};
  std::atomic<int> misses{0};
  std::thread rebuilder([&] {
    for (int i = 0; i < 20; ++i) VexloUtils::loadAddressBook();
    stop = true;
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        if (addressBookRecordForPhoneNumber("+15551234567", nullptr) != ann_) ++misses;
      }
    });
  }
  rebuilder.join();
  for (auto& r : readers) r.join();
  EXPECT_EQ(misses, 0);
}

}  // namespace

// The address book and contact store of the phone, read from AddressBook.sqlitedb.
//
// Persons live in ABPerson; their phone numbers (property 3) and e-mail addresses (property 4) in
// ABMultiValue, each pointing at its label in ABMultiValueLabel ("_$!<Mobile>!$_", "iPhone", or
// a custom word). The store's own card is named by ABStore.MeIdentifier.
//
// Every read opens the database read-only for the call, so another process may write it at the
// same time (WAL mode): a read sees the last committed state. A file that is missing, corrupt or
// lacks a table reads as an empty address book and logs an Error line; nothing throws.
// Thread-safe: objects hold no mutable state after creation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"

namespace ab {

using ABRecordID = int32_t;
inline constexpr ABRecordID kABRecordInvalidID = -1;
inline constexpr int kABPersonPhoneProperty = 3;
inline constexpr int kABPersonEmailProperty = 4;
inline constexpr const char* kAddressBookPath =
    "/var/mobile/Library/AddressBook/AddressBook.sqlitedb";

// Standard labels as the address book stores them.
inline constexpr const char* kABMobileLabel = "_$!<Mobile>!$_";
inline constexpr const char* kABHomeLabel = "_$!<Home>!$_";
inline constexpr const char* kABWorkLabel = "_$!<Work>!$_";
inline constexpr const char* kABMainLabel = "_$!<Main>!$_";
inline constexpr const char* kABOtherLabel = "_$!<Other>!$_";
inline constexpr const char* kABiPhoneLabel = "iPhone";

struct LabeledValue {
  std::string value;
  std::optional<std::string> label;  // as stored; nothing when the value has no label
};

struct Person {
  ABRecordID recordID = kABRecordInvalidID;
  std::string first, last, organization;
  std::vector<LabeledValue> phones;  // in the person's own order
  std::vector<LabeledValue> emails;

  std::string contactIdentifier;  // ABPerson.guid, the contact store's name for the person

  // "First Last", either alone, or the organization when both are empty.
  std::string compositeName() const;
};

// Translates a stored label into the user's language: "_$!<Mobile>!$_" -> "mobile", "_$!<Home>!$_"
// -> "home"; "iPhone" and custom labels stay as written.
std::string copyLocalizedLabel(std::string_view label);

class AddressBook {
 public:
  // A new address book over the database at devicePath.
  static std::shared_ptr<AddressBook> create(std::string devicePath = kAddressBookPath);

  // Asks for access; the answer comes on another thread. This device always grants it.
  void requestAccess(std::function<void(bool granted, const ns::Error* error)> completion) const;

  std::optional<Person> personWithRecordID(ABRecordID recordID) const;
  // The owner's own card, if the store names one.
  std::optional<Person> me() const;
  // The first person (by record number) with a phone number equal to number in the device's
  // region (E.164 comparison), or an e-mail address equal to it regardless of case.
  std::optional<Person> findPersonMatchingPhoneNumber(std::string_view number) const;

  const std::string& path() const { return path_; }

 private:
  explicit AddressBook(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// A contact of the contact store: the same person seen through the newer interface.
struct Contact {
  std::string identifier;
  std::vector<LabeledValue> phoneNumbers;
  std::vector<LabeledValue> emailAddresses;
};

class ContactStore {
 public:
  static std::shared_ptr<ContactStore> create(std::string devicePath = kAddressBookPath);

  void requestAccess(std::function<void(bool granted, const ns::Error* error)> completion) const;

  // The contact identifier of an address-book record number, if that person exists.
  std::optional<std::string> contactIdentifierFromPersonID(ABRecordID recordID) const;
  // The record number behind a contact, if that person exists.
  std::optional<ABRecordID> publicABPersonFromContact(const Contact& contact) const;

  // Contacts with a phone number equal to number (see findPersonMatchingPhoneNumber), or an error
  // when the store cannot be read.
  struct ContactsResult {
    std::vector<Contact> contacts;
    std::optional<ns::Error> error;
  };
  ContactsResult contactsForPhoneNumber(std::string_view number) const;

 private:
  explicit ContactStore(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace ab

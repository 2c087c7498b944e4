/*
 * Reads persons from the address-book database for both AddressBook and ContactStore, opening the
 * database afresh in each call and letting it close on return. readPerson fills a Person from its
 * ABPerson row plus its phone and e-mail multi-values with labels. matchingRecords scans every
 * phone and e-mail value for ones equal to a wanted number or address. The public lookups combine
 * these by record number, by the store's MeIdentifier, or by the first or every matching record;
 * access requests are answered yes on a detached thread.
 */
#include "platform/addressbook/AddressBook.h"

#include <strings.h>

#include <thread>

#include "platform/addressbook/AddressBookDatabase.h"
#include "platform/addressbook/PhoneFormatter.h"
#include "platform/sqlite/Database.h"

namespace ab {

namespace {

// An empty completion is dropped; otherwise it is moved into a detached thread and called there
// with true and no error, so the answer arrives after requestAccess has returned.
void answerAccess(std::function<void(bool, const ns::Error*)> completion) {
  if (!completion) return;
  // The phone answers from its own queue, never inside the request.
  std::thread([completion = std::move(completion)] { completion(true, nullptr); }).detach();
}

bool sameEmail(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// True when a stored value names the same phone number or e-mail address as the wanted text.
bool sameAddress(std::string_view stored, std::string_view wanted,
                 const std::optional<std::string>& wantedE164) {
  // Any '@' in the wanted text makes this an e-mail comparison, even against a stored phone
  // number. Without an E.164 form the texts must match exactly; otherwise a stored value that does
  // not parse has no E.164 and never matches.
  if (wanted.find('@') != std::string_view::npos) return sameEmail(stored, wanted);
  if (!wantedE164) return stored == wanted;
  return PhoneFormatter::shared().e164(stored) == wantedE164;
}

// Returns nothing when the person query cannot be prepared or finds no row; if only the values
// query fails, the person comes back with no phones or e-mails.
std::optional<Person> readPerson(sqlite::Database& db, ABRecordID recordID) {
  sqlite::Statement person(
      db, "SELECT ROWID, First, Last, Organization, guid FROM ABPerson WHERE ROWID = ?");
  if (!person.ok()) {
    logDatabaseError(db, "reading a person");
    return std::nullopt;
  }
  person.bind(1, static_cast<int64_t>(recordID));
  auto step = person.step();
  if (step == sqlite::Statement::Step::Error) logDatabaseError(db, "reading a person");
  if (step != sqlite::Statement::Step::Row) return std::nullopt;
  Person p;
  p.recordID = static_cast<ABRecordID>(person.int64(0));
  p.first = std::string(person.text(1).value_or(""));
  p.last = std::string(person.text(2).value_or(""));
  p.organization = std::string(person.text(3).value_or(""));
  p.contactIdentifier = std::string(person.text(4).value_or(""));

  // The LEFT JOIN keeps values whose label row is absent, and ordering by identifier then UID
  // keeps each person's values in their stored order.
  sqlite::Statement values(db,
                           "SELECT mv.property, mv.value, l.value FROM ABMultiValue mv "
                           "LEFT JOIN ABMultiValueLabel l ON l.ROWID = mv.label "
                           "WHERE mv.record_id = ? AND mv.property IN (3, 4) "
                           "ORDER BY mv.identifier, mv.UID");
  if (!values.ok()) {
    logDatabaseError(db, "reading a person's values");
    return p;
  }
  values.bind(1, static_cast<int64_t>(recordID));
  sqlite::Statement::Step s;
  while ((s = values.step()) == sqlite::Statement::Step::Row) {
    auto value = values.text(1);
    if (!value) continue;
    // A NULL or missing label leaves label empty; property 3 goes to phones, and since the query
    // admits only 3 and 4, everything else goes to e-mails.
    LabeledValue entry{std::string(*value), std::nullopt};
    if (auto label = values.text(2)) entry.label = std::string(*label);
    (values.int64(0) == kABPersonPhoneProperty ? p.phones : p.emails).push_back(std::move(entry));
  }
  // The loop stops on Done or Error; on Error the values read so far are kept and the person is
  // still returned.
  if (s == sqlite::Statement::Step::Error) logDatabaseError(db, "reading a person's values");
  return p;
}

// Record numbers of every person with a value matching number, in record order.
std::vector<ABRecordID> matchingRecords(sqlite::Database& db, std::string_view number) {
  // Rows come sorted by record_id, so all values of one person are adjacent, and the wanted E.164
  // form below is computed once rather than per row.
  std::vector<ABRecordID> found;
  sqlite::Statement values(db,
                           "SELECT record_id, value FROM ABMultiValue WHERE property IN (3, 4) "
                           "ORDER BY record_id, UID");
  if (!values.ok()) {
    logDatabaseError(db, "matching a phone number");
    return found;
  }
  const auto wantedE164 = PhoneFormatter::shared().e164(number);
  sqlite::Statement::Step s;
  while ((s = values.step()) == sqlite::Statement::Step::Row) {
    auto value = values.text(1);
    auto record = static_cast<ABRecordID>(values.int64(0));
    // A record already taken is skipped on its later values, so a person with two matching phones
    // adds its record number once.
    if (!value || (!found.empty() && found.back() == record)) continue;
    if (sameAddress(*value, number, wantedE164)) found.push_back(record);
  }
  if (s == sqlite::Statement::Step::Error) logDatabaseError(db, "matching a phone number");
  return found;
}

}  // namespace

// Ann with no last name gives Ann; with both names empty the organization is returned, which may
// itself be empty.
std::string Person::compositeName() const {
  if (first.empty() && last.empty()) return organization;
  if (first.empty()) return last;
  if (last.empty()) return first;
  return first + " " + last;
}

std::shared_ptr<AddressBook> AddressBook::create(std::string devicePath) {
  return std::shared_ptr<AddressBook>(new AddressBook(std::move(devicePath)));
}

void AddressBook::requestAccess(std::function<void(bool, const ns::Error*)> completion) const {
  answerAccess(std::move(completion));
}

std::optional<Person> AddressBook::personWithRecordID(ABRecordID recordID) const {
  auto db = openAddressBookDatabase(path_);
  // Record numbers below 1, kABRecordInvalidID among them, return nothing, as does a missing or
  // unreadable database.
  if (!db || recordID < 1) return std::nullopt;
  return readPerson(*db, recordID);
}

std::optional<Person> AddressBook::me() const {
  auto db = openAddressBookDatabase(path_);
  if (!db) return std::nullopt;
  // Takes the lowest-ROWID store with a positive MeIdentifier, so the -1 default the writer seeds
  // reads as no own card.
  sqlite::Statement store(
      *db, "SELECT MeIdentifier FROM ABStore WHERE MeIdentifier > 0 ORDER BY ROWID LIMIT 1");
  if (!store.ok()) {
    logDatabaseError(*db, "reading the own card");
    return std::nullopt;
  }
  auto step = store.step();
  if (step == sqlite::Statement::Step::Error) logDatabaseError(*db, "reading the own card");
  if (step != sqlite::Statement::Step::Row) return std::nullopt;
  return readPerson(*db, static_cast<ABRecordID>(store.int64(0)));
}

std::optional<Person> AddressBook::findPersonMatchingPhoneNumber(std::string_view number) const {
  auto db = openAddressBookDatabase(path_);
  if (!db || number.empty()) return std::nullopt;
  auto records = matchingRecords(*db, number);
  if (records.empty()) return std::nullopt;
  // The lowest matching record number wins, since matchingRecords keeps record order.
  return readPerson(*db, records.front());
}

std::shared_ptr<ContactStore> ContactStore::create(std::string devicePath) {
  return std::shared_ptr<ContactStore>(new ContactStore(std::move(devicePath)));
}

void ContactStore::requestAccess(std::function<void(bool, const ns::Error*)> completion) const {
  answerAccess(std::move(completion));
}

std::optional<std::string> ContactStore::contactIdentifierFromPersonID(ABRecordID recordID) const {
  auto db = openAddressBookDatabase(path_);
  if (!db || recordID < 1) return std::nullopt;
  auto person = readPerson(*db, recordID);
  // A person whose guid is NULL reads with an empty identifier and so returns nothing, just like a
  // missing person.
  if (!person || person->contactIdentifier.empty()) return std::nullopt;
  return person->contactIdentifier;
}

std::optional<ABRecordID> ContactStore::publicABPersonFromContact(const Contact& contact) const {
  auto db = openAddressBookDatabase(path_);
  if (!db || contact.identifier.empty()) return std::nullopt;
  sqlite::Statement person(*db, "SELECT ROWID FROM ABPerson WHERE guid = ?");
  if (!person.ok()) {
    logDatabaseError(*db, "finding a contact's person");
    return std::nullopt;
  }
  person.bind(1, contact.identifier);
  if (person.step() != sqlite::Statement::Step::Row) return std::nullopt;
  return static_cast<ABRecordID>(person.int64(0));
}

ContactStore::ContactsResult ContactStore::contactsForPhoneNumber(std::string_view number) const {
  ContactsResult result;
  std::string message;
  // Here a database that cannot be opened is reported: message holds the opener's text, or no such
  // file when the file is missing.
  auto db = openAddressBookDatabase(path_, &message);
  if (!db) {
    result.error = ns::Error{"CNErrorDomain", 1, {{ns::NSLocalizedDescriptionKey, message}}};
    return result;
  }
  // Each matching record yields one Contact in record order. An empty number has no E.164 form, so
  // only values stored as empty text match it.
  for (ABRecordID record : matchingRecords(*db, number)) {
    auto person = readPerson(*db, record);
    if (!person) continue;
    result.contacts.push_back(Contact{person->contactIdentifier, person->phones, person->emails});
  }
  return result;
}

}  // namespace ab

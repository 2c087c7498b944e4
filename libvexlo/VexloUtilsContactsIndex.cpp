#include "libvexlo/VexloUtilsContactsIndex.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "libvexlo/VXLog.h"
#include "libvexlo/VexloUtilsContacts.h"
#include "platform/addressbook/PhoneFormatter.h"
#include "platform/foundation/TextCase.h"
#include "platform/sqlite/DeviceDatabase.h"

namespace VexloUtils {

namespace {

std::mutex& indexMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::shared_ptr<const ContactsIndex>& indexSlot() {  // guarded by indexMutex()
  static auto* slot = new std::shared_ptr<const ContactsIndex>;
  return *slot;
}

std::string digitsOf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

}  // namespace

std::shared_ptr<const ContactsIndex> currentContactsIndex() {
  std::lock_guard lock(indexMutex());
  return indexSlot();
}

void setCurrentContactsIndex(std::shared_ptr<const ContactsIndex> index) {
  std::lock_guard lock(indexMutex());
  indexSlot() = std::move(index);
}

namespace {
std::atomic<uint64_t> requested{0};
}  // namespace

uint64_t contactsIndexRebuildsRequested() { return requested.load(); }

void rebuildContactsIndex(const std::function<std::shared_ptr<const ContactsIndex>()>& build) {
  static auto* rebuilding = new std::mutex;  // held for a whole build and install
  const uint64_t mine = ++requested;
  std::lock_guard turn(*rebuilding);
  // A later request is waiting: its build reads a newer address book, so this one is skipped.
  if (mine != requested.load()) return;
  setCurrentContactsIndex(build());
}

void ContactsIndex::add(int32_t recordID, std::string_view value) {
  std::string key = plainPhoneNumber(value);
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    entries_[it->second].recordID = recordID;
  } else {
    const ab::PhoneFormatter& formatter = ab::PhoneFormatter::shared();
    byKey_.emplace(key, entries_.size());
    entries_.push_back(Entry{key, recordID, formatter.nationalNumber(key)});
  }
  if (isEmailAddress(key)) {
    byEmail_[ns::lowercased(key)] = recordID;
  } else if (auto e164 = ab::PhoneFormatter::shared().e164(key)) {
    byE164_[*e164] = recordID;
  }
}

int32_t ContactsIndex::find(std::string_view plainHandle) const {
  if (isEmailAddress(plainHandle)) {
    auto it = byEmail_.find(ns::lowercased(plainHandle));
    return it == byEmail_.end() ? -1 : it->second;
  }
  auto e164 = ab::PhoneFormatter::shared().e164(plainHandle);
  if (e164) {
    auto it = byE164_.find(*e164);
    if (it != byE164_.end()) return it->second;
  }
  // The plain-form rule: a key that contains the handle. Two phone numbers that libphonenumber
  // tells apart are different numbers, and a key is never matched by less than its whole
  // national number, so a stranger who shares a contact's last digits stays a stranger.
  const std::string handle = ns::lowercased(plainHandle);
  const std::string handleDigits = digitsOf(plainHandle);
  for (const Entry& entry : entries_) {
    if (entry.nationalNumber &&
        (e164 || handleDigits.find(*entry.nationalNumber) == std::string::npos)) {
      continue;
    }
    if (isEmailAddress(entry.key)) continue;
    if (ns::lowercased(entry.key).find(handle) != std::string::npos) return entry.recordID;
  }
  return -1;
}

std::shared_ptr<const ContactsIndex> ContactsIndex::build() {
  auto index = std::make_shared<ContactsIndex>();
  auto db = sqlite::openDeviceDatabase(ab::kAddressBookPath);
  if (!db) return index;
  sqlite::Statement rows(*db, "SELECT record_id, value FROM ABMULTIVALUE");
  if (!rows.ok()) {
    VXLogError("Error while preparing statement. Error: '%s'", db->errorMessage());
    return index;
  }
  sqlite::Statement::Step step;
  while ((step = rows.step()) == sqlite::Statement::Step::Row) {
    auto value = rows.text(1);
    if (!value) continue;
    index->add(static_cast<int32_t>(rows.int64(0)), *value);
  }
  if (step == sqlite::Statement::Step::Error) {
    // A half-read address book would hide people; keep what was read but say so.
    VXLogError("Error while reading the address book. Error: '%s'", db->errorMessage());
  }
  return index;
}

}  // namespace VexloUtils

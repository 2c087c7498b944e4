// The process-wide address-book index behind addressBookRecordForPhoneNumber: every phone number
// and e-mail address of the address book mapped to its person's record number.
//
// An index is immutable once built. The current one is swapped in whole under a lock, so a
// reader holds either the old or the new index for as long as it needs it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace VexloUtils {

class ContactsIndex {
 public:
  // Reads every value of ABMultiValue; a database that cannot be read gives an empty index.
  static std::shared_ptr<const ContactsIndex> build();
  // Builds from (record number, value) rows in table order (tests, and build()).
  void add(int32_t recordID, std::string_view value);

  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  // The record number of the handle's plain form, or -1.
  int32_t find(std::string_view plainHandle) const;

 private:
  struct Entry {
    std::string key;  // the value's plain form
    int32_t recordID;
    std::optional<std::string> nationalNumber;  // when the value is a phone number
  };
  std::vector<Entry> entries_;  // one per plain form, in first-seen order; later rows win
  std::unordered_map<std::string, size_t> byKey_;
  std::unordered_map<std::string, int32_t> byE164_;
  std::unordered_map<std::string, int32_t> byEmail_;  // lower-cased
};

// The current index (null before the first build) and its replacement.
std::shared_ptr<const ContactsIndex> currentContactsIndex();
void setCurrentContactsIndex(std::shared_ptr<const ContactsIndex> index);

// Builds a new index with `build` and makes it current. Rebuilds run one at a time, in the order
// they were asked for; one that a later request has overtaken by the time its turn comes builds
// nothing, so an index built from an older state never replaces a newer one.
void rebuildContactsIndex(
    const std::function<std::shared_ptr<const ContactsIndex>()>& build = &ContactsIndex::build);
// How many rebuilds have been asked for since the process started: a caller that must know a
// request has arrived (a test of the ordering) waits on this instead of on the clock.
uint64_t contactsIndexRebuildsRequested();

}  // namespace VexloUtils

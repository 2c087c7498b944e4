// Contact resolution and phone numbers: turning a message's handle (a phone number or an e-mail
// address) into an address-book record number and the label the person stores it under.
//
// Phone numbers are compared by their E.164 form in the device's region first, so "+15551234567"
// finds a person who typed "(555) 123-4567" or "555.123.4567"; the plain-form rules are the
// fallback for texts that are no phone number, and never match on less than a whole national
// number. E-mail addresses compare without regard to case.
//
// Threads: every function may be called from any thread. The process-wide index is rebuilt off
// to the side and swapped in whole, so a lookup sees the old or the new index, never half of one.
// addressBook() and contactStore() block until the platform answers the access request: never
// call them on the main thread while that thread must answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/addressbook/AddressBook.h"

namespace VexloUtils {

inline constexpr const char* kAddressBookChangedNotification =
    "__ABDataBaseChangedByOtherProcessNotification";

// Registers the observer of the address-book change notification for this process. Once per
// process; later calls do nothing. Callbacks arrive on the main queue, which the process drives.
void load();
// The change observer's body: schedules loadAddressBook on the global queue when the name is the
// address-book change name.
void addressBookChanged(const std::string& name);

// Rebuilds the process-wide index from AddressBook.sqlitedb. Only inside Messages, Phone and
// FaceTime on system 11 or later; elsewhere it does nothing.
void loadAddressBook();

bool isEmailAddress(std::string_view text);
// The text without "(", ")", blanks, "-" and no-break spaces; e-mail addresses unchanged; the
// translated "Unknown" for an empty text.
std::string plainPhoneNumber(std::string_view text);
// The number as the address book shows and stores it; a "#"-code prefix is kept and only the
// part after the last "#" is formatted.
std::string formattedPhoneNumber(std::string_view text);

// The record number of the person with a multi-value equal to the number (as given or formatted),
// or -1.
int32_t getMultiValueRecordID(std::string_view phoneNumber);
// The record number owning a multi-value entry equal to value, or -1.
int32_t getMultiValueEntryID(std::string_view value);

// The record number of the person behind a handle, or -1. The address book is accepted for the
// callers' sake; each path of the lookup uses its own source.
int32_t addressBookRecordForPhoneNumber(std::string_view handle,
                                        const std::shared_ptr<ab::AddressBook>& addressBook);

// The translated label under which the person stores the handle ("mobile", "home", "iPhone"), or
// the translated "unknown". A null person has no values.
std::string label(const ab::Person* person, std::string_view phoneNumber);

// A new address book / contact store, after access was requested and answered.
std::shared_ptr<ab::AddressBook> addressBook();
std::shared_ptr<ab::ContactStore> contactStore();

}  // namespace VexloUtils

// The rows of the Recents list: one per call, named through the address book.
#pragma once

#include <string>
#include <vector>

#include "platform/addressbook/AddressBook.h"
#include "platform/phone/CallHistory.h"
#include "platform/runtime/Runtime.h"

namespace phone {

struct RecentRow {
  std::string name;    // the contact's name, else the name the store kept, else the number
  std::string detail;  // "Missed · mobile · Yesterday, 6:47 PM"
  bool missed = false;
};

// The rows for calls, in their order. A number found in the address book shows the person's name
// and the label of that number, as Messages names its senders.
std::vector<RecentRow> recentRows(const std::vector<CallRecord>& calls,
                                  const ab::AddressBook& addressBook);

// How many calls the list reads at a time: the newest when it loads, the next earlier ones each
// time the row below them is tapped.
inline constexpr size_t kRecentsPageSize = 100;
inline constexpr const char* kLoadEarlierCallsTitle = "Load Earlier Calls";

// Gives the recents list class its rows: the newest page of the call history when the list loads
// ("loadRecentCalls"), shown as a plain table with a "Load Earlier Calls" row under them while
// earlier calls remain ("loadEarlierRecentCalls" adds the next page), deletable one by one while
// editing, and all gone with "Clear". Deleting and clearing change the list on screen only; the
// call history is never written.
void defineRecentsDataSource(objc::Class* cls);

}  // namespace phone

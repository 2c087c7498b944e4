// A small message database for tests of the Messages app and of code loaded into it, written in
// the phone's schema into the running process's device folder (sms.db and AddressBook.sqlitedb):
//
// - "Weekend Trip": a group chat with Ann Archer, Bob Baker and carla@example.com (no card), and
//   own messages. kGroupMessages messages, one every minute from 2026-03-01 09:00 UTC; every
//   tenth one carries an attachment, taking turns through a JPEG picture, a QuickTime video, an
//   M4A voice memo and a PDF. Besides them the chat holds one message whose text column is NULL
//   and whose attributed body is an archive holding no string (nothing to show), and one group
//   rename (neither text nor attachment), which are no chat items.
// - "Dan Dixon": a one-to-one chat of kOneToOneMessages messages, kOneToOneUnread of them unread.
//
// The own card is "Jo Owner". Nothing here depends on the host's time zone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/chatkit/MessageDatabaseWriter.h"

namespace ck::fixture {

inline constexpr const char* kGroupName = "Weekend Trip";
inline constexpr const char* kGroupGuid = "iMessage;+;chat-weekend-trip";
inline constexpr const char* kOneToOneName = "Dan Dixon";
inline constexpr const char* kOneToOneGuid = "iMessage;-;+15551230004";
inline constexpr const char* kOwnName = "Jo Owner";
inline constexpr int64_t kGroupMessages = 260;
inline constexpr int64_t kOneToOneMessages = 12;
inline constexpr int64_t kOneToOneUnread = 3;

struct Messages {
  // The group's chat items in order, oldest first: message guids, shown texts and senders.
  std::vector<std::string> groupGuids, groupTexts, groupSenders;
  std::vector<std::string> oneToOneGuids;
  std::string editedGuid;  // the group's message with NULL text and an empty archive
};

// Writes both databases; the databases must not exist yet. Fails the calling test (gtest
// assertions) when the writers fail. Dates are stored in the unit given (seconds on systems
// before 11).
Messages writeMessages(DateUnit unit = DateUnit::Nanoseconds);

// The group's item text at a position (oldest first), as writeMessages writes it.
std::string groupText(int64_t index);

}  // namespace ck::fixture

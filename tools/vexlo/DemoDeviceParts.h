// The pieces the demo device is built from. Each writes through the default file manager, so the
// device paths land in the folder that buildDemoDevice points it at. Each returns false with one
// line in *error on failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/foundation/Value.h"

namespace demo::detail {

// The people of the demo. Numbers are stored in the message database in E.164 form and in the
// address book as a person would type them.
inline constexpr const char* kAnnNumber = "+15551234567";
inline constexpr const char* kBobNumber = "+15553100200";
inline constexpr const char* kBobEmail = "bob.sample@work.example.com";
inline constexpr const char* kUnknownNumber = "+15550001111";
inline constexpr const char* kCarolEmail = "carol@example.com";
inline constexpr const char* kFirstChatGuid = "iMessage;-;+15551234567";
inline constexpr const char* kFirstChatName = "Ann Example";
inline constexpr const char* kGroupChatName = "Weekend Plans";
// More messages than the transcript's first page and the next one hold.
inline constexpr const char* kBookClubChatGuid = "iMessage;+;chat582231509673957223";
inline constexpr const char* kBookClubChatName = "Book Club";
inline constexpr int kBookClubMessages = 120;
inline constexpr const char* kGeneratedChatName = "Generated";
inline constexpr int kGeneratedSenders = 50;
// Senders of the generated conversation with an address-book card; the rest are unknown numbers.
inline constexpr int kGeneratedKnownSenders = 25;

// The number of the generated conversation's n-th sender (0-based).
std::string generatedSenderNumber(int n);
// A GUID in the phone's form (uppercase 8-4-4-4-12 hex), the same for the same seed.
std::string stableGuid(uint64_t seed);
// 2026-01-01 00:00 in New York, the moment the demo conversations are arranged around.
ns::Date newYearInNewYork();

// The `User` link, tmp/, system version, global preferences and time-zone link; what exists is
// kept.
bool writeSystemFiles(std::string* error);
// Writes the demo's address book into a new database at the device path; with the generated
// senders, half of them get a card.
bool writeAddressBook(std::string_view devicePath, bool withGeneratedSenders, std::string* error);

// Writes the demo's call history (a few calls with Ann, Bob and an unknown number around the new
// year) into a new store at the device path, in the phone's Core Data layout.
bool writeCallHistory(std::string_view devicePath, std::string* error);

// Writes an attachment's file under the SMS attachments folder and returns the path in the form
// the message database stores ("~/Library/SMS/Attachments/..."); empty on failure.
std::string writeAttachmentFile(std::string_view guid, std::string_view name,
                                std::string_view bytes, std::string* error);

// The one-to-one conversation with Ann (an iMessage and an SMS chat) and the group chat, with
// their attachment files.
bool writeConversations(ck::MessageDatabaseWriter& writer, std::string* error);
// The generated group conversation, in one transaction.
bool writeGeneratedConversation(ck::MessageDatabaseWriter& writer, int64_t messageCount,
                                std::string* error);

}  // namespace demo::detail

// Message store queries: a conversation's messages read from the phone's sms.db into records for
// the report engine, and the count of a conversation's messages.
//
// A record has "guid" (when not NULL), "Text" (the text, or the attachment's path), "Date",
// "is_from_me", "Name" (own messages always; others when the handle is not NULL), "label" (only
// for senders found in the address book), "cache_has_attachments" and "attachment_location" (for
// rows with an attachment). A message with several attachments gives one record per attachment.
//
// Both queries run synchronously on the calling thread, which they block (database, address-book
// access, index build): call them from a background queue. The completion runs on that thread
// before the call returns. Any failure gives empty results and a log line, never an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/chatkit/CKConversation.h"
#include "platform/foundation/Value.h"

namespace VexloUtils {

inline constexpr const char* kMessageDatabasePath = "/var/mobile/Library/SMS/sms.db";

// (records, hasAttachments, hasMultiMediaAttachments)
using MessagesCompletion = std::function<void(const ns::Array& records, bool hasAttachments,
                                              bool hasMultiMediaAttachments)>;

// The number of the conversation's messages in the database; 0 on any failure.
int64_t totalMessageCount(const ck::CKConversation& conversation);

// Reads the conversation minus the excluded message GUIDs. Order 1 gives newest first, any other
// value oldest first; messages with the same date keep their storage order.
void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids, int64_t order,
                                const MessagesCompletion& completion);
// The same, newest first.
void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids,
                                const MessagesCompletion& completion);

// A stored message date: above 100,000,000,000 nanoseconds since 2001 (systems 11 and later),
// otherwise seconds since 2001 (older systems).
ns::Date messageDate(int64_t stored);

}  // namespace VexloUtils

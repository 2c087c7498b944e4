// Message store queries: a conversation's messages read from the phone's sms.db into records for
// the report engine, and the count of a conversation's messages.
//
// A record has "guid" (when not NULL), "Text" (the text, or the attachment's path), "Date",
// "is_from_me", "Name" (own messages always; others when the handle is not NULL), "label" (only
// for senders found in the address book), "cache_has_attachments" and "attachment_location" (for
// rows with an attachment). A message with several attachments gives one record per attachment;
// when words were sent with them (its text without the U+FFFC placeholders), one more record with
// those words follows its attachments, with the same name, date and GUID. Senders are named as
// VexloUtilsMessageSenders.h says.
//
// Both queries run synchronously on the calling thread, which they block (database, address-book
// access, index build): call them from a background queue. The completion runs on that thread
// before the call returns. Any failure gives empty results and a log line, never an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libvexlo/VXReportRequest.h"
#include "libvexlo/VXReportsRecordSource.h"
#include "platform/chatkit/CKConversation.h"
#include "platform/foundation/Value.h"

namespace VexloUtils {

inline constexpr const char* kMessageDatabasePath = "/var/mobile/Library/SMS/sms.db";
// The error code of a record source that could not read the whole conversation.
inline constexpr int64_t kMessageDatabaseError = 1215;
// What a message database of a layout before chat_message_join is told as.
inline constexpr const char* kOldMessageDatabase =
    "this message database is from a system older than iOS 6 and is not supported";

// Why the device's message database cannot be read, in words a person understands ("there is no
// message database", SQLite's reason, or a layout this product does not read); nothing when it
// can be.
std::optional<std::string> messageDatabaseProblem();

// (records, hasAttachments, hasMultiMediaAttachments)
using MessagesCompletion = std::function<void(const ns::Array& records, bool hasAttachments,
                                              bool hasMultiMediaAttachments)>;

// The number of the conversation's messages in the database; 0 on any failure.
int64_t totalMessageCount(const ck::CKConversation& conversation);

// Reads the conversation minus the excluded message GUIDs. Order 1 gives newest first, any other
// value oldest first; messages with the same date keep their storage order. Messages whose text
// is kept only in the attributed body are read from it; rows with neither are skipped. Records
// of attachment rows carry "attachment_location" (see VXReportFormat.h). A database that fails
// part-way gives no records at all, never part of the conversation.
void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids, int64_t order,
                                const MessagesCompletion& completion);
// The same, newest first.
void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids,
                                const MessagesCompletion& completion);

// The conversation's records as a source for the report engine (a request's records): each
// time the engine asks, the database is read row by row in the given order (newest first,
// else oldest first) and each record is handed on as soon as it is made, so memory stays flat in
// the conversation's length. A database that fails part-way fails the report with
// kMessageDatabaseError and SQLite's reason rather than giving a report with messages missing.
std::shared_ptr<VXRecordSource> messageRecordSource(
    std::shared_ptr<const ck::CKConversation> conversation, std::vector<std::string> excludedGuids,
    SortOrder order);

// What the report screen needs of a whole conversation, without its records: a counted source
// that reads them (newest first, or in the order asked) when the report is written, and the
// attachment flags. One pass over the rows makes no records, so memory stays flat however long
// the conversation is. Nothing when the database cannot be read whole.
struct ConversationSurvey {
  std::shared_ptr<VXCountedRecordSource> records;
  bool hasAttachments = false;
  bool hasMultiMediaAttachments = false;
};
std::optional<ConversationSurvey> surveyConversation(
    std::shared_ptr<const ck::CKConversation> conversation, std::vector<std::string> excludedGuids);

// A stored message date, truncated to whole seconds: above 100,000,000,000 nanoseconds since 2001
// (systems 11 and later), otherwise seconds since 2001 (older systems).
ns::Date messageDate(int64_t stored);

}  // namespace VexloUtils

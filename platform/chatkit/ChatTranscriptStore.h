// The messages of one conversation as the transcript shows them, read from the message database
// (sms.db) a page at a time, newest first: one entry per message that has text or an attachment
// (rows with neither, such as a group being renamed, are no messages to show). Messages whose text
// lives only in the archived attributed body (edited on newer systems) are left out here: the
// decoder of that archive belongs to the product, not to the platform.
//
// Every call opens the database read-only for its own use; a missing or unreadable database
// reads as no messages (unreadable ones log an Error line). Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/addressbook/AddressBook.h"
#include "platform/foundation/Value.h"

namespace ck {

// How many messages the transcript shows when it opens, and how many more each load-earlier
// brings.
inline constexpr int64_t kTranscriptFirstPage = 50;
inline constexpr int64_t kTranscriptPageSize = 50;

// Media types of attachments, as CKMediaObject answers them.
inline constexpr int64_t kMediaTypeOther = 1;
inline constexpr int64_t kMediaTypeVideo = 2;
inline constexpr int64_t kMediaTypeImage = 3;
inline constexpr int64_t kMediaTypeAudio = 4;

// The media type of an attachment from its MIME type, else its file name's extension.
int64_t mediaTypeFor(const std::string& mimeType, const std::string& filename);

struct TranscriptAttachment {
  std::string filename;  // as stored: "~/Library/SMS/Attachments/.."
  std::string mimeType;
  int64_t mediaType = kMediaTypeOther;
};

struct TranscriptMessage {
  int64_t rowID = 0;
  std::string guid;
  std::string text;  // attachment messages carry U+FFFC where the attachment sits
  ns::Date date;
  bool isFromMe = false;
  std::string handleID;    // the sender's address; empty for own messages
  std::string senderName;  // address-book name, else the formatted address; own: the own name
  std::optional<TranscriptAttachment> attachment;  // the message's first attachment
};

// Reads pages of one conversation's messages (its chats by GUID).
class ChatTranscriptStore {
 public:
  ChatTranscriptStore(std::vector<std::string> chatGuids, std::string ownName);

  // Up to `limit` messages, skipping the `offset` newest; oldest first. When the database cannot
  // be read (locked by a writer beyond the busy timeout, damaged), the page is empty, an Error
  // line is logged and *loadError holds SQLite's message; it is cleared on success.
  std::vector<TranscriptMessage> page(int64_t offset, int64_t limit,
                                      std::string* loadError = nullptr) const;
  // How many messages the conversation has in the database (as page() counts them).
  int64_t messageCount() const;
  // The chat identifier of the first chat ("+15551234567", "chat1234"), empty when unknown.
  std::string chatIdentifier() const;

 private:
  std::vector<std::string> guids_;
  std::string ownName_;
};

// Unread messages (not from me, not read) of every conversation except the chats given.
int64_t unreadCountOutside(const std::vector<std::string>& chatGuids);

}  // namespace ck

// The Messages app's model objects as runtime objects, built from the transcript's database rows:
// handles ("IMHandle": `ID`, `name`), attributed text ("NSAttributedString": `string`), messages
// ("IMMessage": `guid`, `sender`, `text`, `time`, `isFromMe`), media objects ("CKMediaObject":
// `mediaType`, `filename`), chat items ("CKTextMessagePartChatItem" and
// "CKAttachmentMessagePartChatItem", both "CKChatItem": `message`, `guid`, and `text` for text
// parts, `mediaObject` for attachments), the wrappers of systems before 8 ("CKMessage":
// `IMMessage`, `date`, `guid`, `parts`; "CKTextMessagePart", "CKMediaObjectMessagePart":
// `mediaObject`), and the chat
// ("IMChat": `guid`, `chatIdentifier`, `hasMoreMessagesToLoad`, `messageCount`).
//
// Model objects are values once made: they answer what they were made with. Main thread only,
// except that reading them is safe from any thread once made.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/chatkit/ChatTranscriptStore.h"
#include "platform/runtime/Runtime.h"

namespace ck {

// Registers the model classes and their methods. Idempotent.
void registerModelClasses();

// The chat items of a message, as the transcript shows them: its attachment, then its text (the
// message text without the attachment's U+FFFC placeholder) when any is left; a message without
// an attachment is one text item. Text items answer `text` with their own part of the message.
std::vector<objc::id> makeChatItems(const TranscriptMessage& message);
// The text a message shows beside its attachments: the text without U+FFFC placeholders and
// without the blanks around them; empty when nothing else is written.
std::string textBesideAttachments(std::string_view text);
// The message wrapper (CKMessage) of a chat item, as systems before 8 show messages.
objc::id makeMessageWrapper(const objc::id& chatItem);

// The chat behind a conversation. It knows how many messages the database holds and how many the
// open transcript has loaded, so it can tell whether earlier ones remain.
class IMChat : public objc::Object {
 public:
  static objc::Class* staticClass();
  explicit IMChat(std::vector<std::string> guids);

  const std::vector<std::string>& guids() const { return guids_; }
  std::string guid() const { return guids_.empty() ? std::string() : guids_.front(); }
  const std::string& chatIdentifier() const;
  int64_t messageCount() const;
  int64_t loadedCount() const { return loaded_; }
  void setLoadedCount(int64_t count) { loaded_ = count; }
  bool hasMoreMessagesToLoad() const { return loaded_ < messageCount(); }

 private:
  std::vector<std::string> guids_;
  mutable std::optional<std::string> chatIdentifier_;
  int64_t loaded_ = 0;
};

}  // namespace ck

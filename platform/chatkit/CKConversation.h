// The Messages app's conversation objects, as far as the product reads them: a conversation's
// chat GUIDs, its recipients with their names and the address-book person or contact behind
// each, and its display name. Conversations are read from sms.db; one-to-one chats with the same
// person (over SMS and iMessage, or under two of the person's numbers) form one conversation,
// as on the phone.
//
// What a recipient answers depends on the system: before 11 a handle answers `person`, from 11 on
// it answers `cnContact`; an entity answers `abRecord` before 9. Each answer is optional here, so
// code that asks "does it respond" can be tested on every shape.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/addressbook/AddressBook.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/Runtime.h"

namespace ck {

// A sender address as the app knows it (IMHandle).
struct IMHandle {
  std::string ID;  // "+15551234567" or an e-mail address
  // `person`: present when the handle answers it; holds the person's record number or nothing.
  std::optional<std::optional<ab::ABRecordID>> person;
  // `cnContact`: present when the handle answers it; holds the contact identifier or nothing.
  std::optional<std::optional<std::string>> cnContact;
};

// A participant of a conversation (CKEntity).
struct CKEntity {
  std::string name;  // display name: the person's name, else the formatted address
  std::shared_ptr<IMHandle> handle;
  // `abRecord`: present when the entity answers it; holds the record number or nothing.
  std::optional<std::optional<ab::ABRecordID>> abRecord;
};

// The chat behind a conversation (IMChat): the GUIDs of its chat rows, in the set's own order.
struct CKChat {
  std::vector<std::string> guids;
};

class IMChat;

// A conversation, also as the runtime object "CKConversation" that the app's screens and loaded
// code message: `name` (the display name) and `chat` (the IMChat behind it, or none for a
// message being composed); `moreMessagesToLoad` where the system has it (10 and later).
class CKConversation : public objc::Object {
 public:
  static objc::Class* staticClass();
  CKConversation(CKChat chat, std::vector<std::shared_ptr<CKEntity>> recipients,
                 std::string displayName = {}, objc::Class* cls = nullptr);
  ~CKConversation() override;

  const CKChat& chat() const { return chat_; }
  // The chat object of the runtime's `chat`, made on first use; none without chat GUIDs.
  std::shared_ptr<IMChat> imChat() const;
  const std::vector<std::shared_ptr<CKEntity>>& recipients() const { return recipients_; }
  // The chat's own name, or the recipients' names joined by ", ".
  std::string displayName() const;
  // The entry field's hint for this chat's service: "Text Message" for an SMS chat, else
  // "iMessage".
  std::string entryPlaceholder() const;
  std::string description() const override { return displayName(); }

 private:
  CKChat chat_;
  std::vector<std::shared_ptr<CKEntity>> recipients_;
  std::string name_;
  mutable std::shared_ptr<IMChat> imChat_;  // main thread only
};

// A new message being composed ("CKPendingConversation"): no chat yet, named "New Message".
class CKPendingConversation : public CKConversation {
 public:
  static objc::Class* staticClass();
  CKPendingConversation();
};

// Reads every conversation of the message database at a device path, resolving participants
// through the address book. systemMajorVersion decides what handles and entities answer.
// A missing or unreadable database gives no conversations (with an Error line when unreadable,
// and SQLite's message, such as "database is locked", in *loadError; empty when all was read).
std::vector<std::shared_ptr<CKConversation>> loadConversations(
    const std::string& messageDatabasePath, const ab::AddressBook& addressBook,
    int systemMajorVersion, std::string* loadError = nullptr);

// The own identity (IMMe). Its full name is the name on the address book's own card (ABStore's
// MeIdentifier); empty when the device names no card.
class IMMe {
 public:
  static std::string fullName(const ab::AddressBook& addressBook);
};

}  // namespace ck

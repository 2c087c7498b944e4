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

class CKConversation : public ns::Object {
 public:
  CKConversation(CKChat chat, std::vector<std::shared_ptr<CKEntity>> recipients,
                 std::string displayName = {})
      : chat_(std::move(chat)), recipients_(std::move(recipients)), name_(std::move(displayName)) {}

  const CKChat& chat() const { return chat_; }
  const std::vector<std::shared_ptr<CKEntity>>& recipients() const { return recipients_; }
  // The chat's own name, or the recipients' names joined by ", ".
  std::string displayName() const;
  std::string description() const override { return displayName(); }

 private:
  CKChat chat_;
  std::vector<std::shared_ptr<CKEntity>> recipients_;
  std::string name_;
};

// Reads every conversation of the message database at a device path, resolving participants
// through the address book. systemMajorVersion decides what handles and entities answer.
// A missing or unreadable database gives no conversations (with an Error line when unreadable).
std::vector<std::shared_ptr<CKConversation>> loadConversations(
    const std::string& messageDatabasePath, const ab::AddressBook& addressBook,
    int systemMajorVersion);

// The own identity (IMMe). Its full name is the name on the address book's own card (ABStore's
// MeIdentifier); empty when the device names no card.
class IMMe {
 public:
  static std::string fullName(const ab::AddressBook& addressBook);
};

}  // namespace ck

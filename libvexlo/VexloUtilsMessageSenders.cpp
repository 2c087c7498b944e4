/*
 * Turns message handles into the sender names and labels of one conversation, memoising each
 * handle's result and the user's own name in a Resolver held behind the MessageSenders pointer. A
 * handle's first lookup finds its address-book record number; without one the handle is its own
 * name, with one the conversation's recipients are searched for a match whose name is used, and a
 * label is made from the person. The contact store is opened only when a recipient can be matched
 * only by contact identifier.
 */
#include "libvexlo/VexloUtilsMessageSenders.h"

#include <unordered_map>

#include "libvexlo/VexloUtilsContacts.h"
#include "platform/foundation/Bundle.h"

namespace VexloUtils {

// Resolved once per handle: the record number, the matching recipient, its contact identifier and
// the label do not change during one export.
class MessageSenders::Resolver {
 public:
  explicit Resolver(const ck::CKConversation& conversation)
      : conversation_(conversation), book_(addressBook()) {}

  // Elements of an unordered_map keep their address through rehashing, so the returned reference
  // stays valid as long as the Resolver.
  const MessageSender& resolve(std::string_view handle) {
    auto it = senders_.find(std::string(handle));
    if (it == senders_.end()) {
      it = senders_.emplace(std::string(handle), resolveUncached(std::string(handle))).first;
    }
    return it->second;
  }

  const std::string& ownName() {
    if (!ownName_) {
      std::string name = ck::IMMe::fullName(*book_);
      // An empty card name falls back to the localized "Me"; either result is cached, so the
      // address book is asked once.
      ownName_ = name.empty() ? ns::Bundle::mainBundle().localizedString("Me", "", "") : name;
    }
    return *ownName_;
  }

 private:
  MessageSender resolveUncached(const std::string& handle) {
    int32_t record = addressBookRecordForPhoneNumber(handle, book_);
    // Record numbers below 1 count as unknown: the raw handle is the name and no label is given.
    if (record < 1) return MessageSender{handle, std::nullopt};
    std::optional<std::string> contactID;
    const ck::CKEntity* entity = matchingEntity(record, contactID);
    auto person = book_->personWithRecordID(record);
    // With a record but no matching recipient, the handle stays the name yet a label is still
    // looked up.
    return MessageSender{entity ? entity->name : handle,
                         label(person ? &*person : nullptr, handle)};
  }

  // The recipient behind a record number: the only one of a one-to-one conversation, else the
  // first whose person, record or contact is that record.
  const ck::CKEntity* matchingEntity(int32_t record, std::optional<std::string>& contactID) {
    const auto& recipients = conversation_.recipients();
    // With one recipient it is returned without comparing records; with none, nothing matches.
    if (recipients.size() < 2) return recipients.empty() ? nullptr : recipients.front().get();
    for (const auto& entity : recipients) {
      const ck::IMHandle* handle = entity->handle.get();
      if (handle && handle->person && *handle->person && **handle->person == record) {
        return entity.get();
      }
      // A recipient carrying a record field is decided by it alone: continue skips the contact
      // check even when the record differs.
      if (entity->abRecord) {
        if (*entity->abRecord && **entity->abRecord == record) return entity.get();
        continue;
      }
      if (handle && handle->cnContact) {
        // The record's contact identifier is fetched at most once per resolution and reused for
        // later recipients.
        if (!contactID) {
          if (!contacts_) contacts_ = contactStore();
          contactID = contacts_->contactIdentifierFromPersonID(record);
        }
        if (contactID && *handle->cnContact && **handle->cnContact == *contactID) {
          return entity.get();
        }
      }
    }
    return nullptr;
  }

  const ck::CKConversation& conversation_;
  std::shared_ptr<ab::AddressBook> book_;
  std::shared_ptr<ab::ContactStore> contacts_;  // asked for only when a recipient needs it
  std::unordered_map<std::string, MessageSender> senders_;
  std::optional<std::string> ownName_;
};

MessageSenders::MessageSenders(const ck::CKConversation& conversation)
    : resolver_(std::make_unique<Resolver>(conversation)) {}

// Defined here, where Resolver is complete, because unique_ptr needs the full type to delete it.
MessageSenders::~MessageSenders() = default;

const MessageSender& MessageSenders::resolve(std::string_view handle) {
  return resolver_->resolve(handle);
}

const std::string& MessageSenders::ownName() { return resolver_->ownName(); }

}  // namespace VexloUtils

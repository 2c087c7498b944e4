// The sender of a message as every report road names it: the user's own name for own messages;
// for others the recipient of the conversation whose address-book person the handle belongs to,
// else the handle exactly as the message database stores it ("+15550001111", not a formatted
// number), so reports keep one form whichever way the messages were chosen.
//
// One object per export: it caches what it learnt about each handle (record number, recipient,
// contact identifier, label). Creating it asks for address-book access, which blocks: make and
// use it on a background thread, one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/chatkit/CKConversation.h"

namespace VexloUtils {

struct MessageSender {
  std::string name;
  std::optional<std::string> label;  // only for senders the address book knows
};

class MessageSenders {
 public:
  // The conversation must outlive this object.
  explicit MessageSenders(const ck::CKConversation& conversation);
  ~MessageSenders();
  MessageSenders(const MessageSenders&) = delete;
  MessageSenders& operator=(const MessageSenders&) = delete;

  // The sender of a message from someone else, by the handle's address as stored.
  const MessageSender& resolve(std::string_view handle);
  // The own name: the address book's own card, else the bundle's "Me".
  const std::string& ownName();

 private:
  class Resolver;
  std::unique_ptr<Resolver> resolver_;
};

}  // namespace VexloUtils

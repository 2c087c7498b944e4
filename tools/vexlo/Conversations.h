// The device's conversations as the Messages app shows them, and finding one by what a person
// types: its short id, its display name, one of its chat GUIDs, or the person's address.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/chatkit/CKConversation.h"

namespace vexlo_cli {

// True when the device's message database can be read; otherwise *error says why (missing,
// corrupt, not a message database, locked).
bool checkMessageDatabase(std::string* error);
// "the message database '<host path>' cannot be read: <problem>".
std::string unreadableMessageDatabase(const std::string& problem);

// Reads the conversations of the running Messages process's device.
std::vector<std::shared_ptr<ck::CKConversation>> deviceConversations();

// Eight hex digits derived from the conversation's chat GUIDs: stable across runs.
std::string shortId(const ck::CKConversation& conversation);

// The conversation the query names (its short id, a chat GUID, its display name, or the phone
// number or e-mail address of the one person it is with), or null with *error telling the
// candidates or the close matches.
std::shared_ptr<ck::CKConversation> findConversation(
    const std::vector<std::shared_ptr<ck::CKConversation>>& conversations, const std::string& query,
    std::string* error);

}  // namespace vexlo_cli

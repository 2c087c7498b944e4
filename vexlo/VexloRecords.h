// Records built from the transcript's own message objects (the picked road of an export): one
// record per ticked item, with the report's three columns read by key path.
#pragma once

#include <vector>

#include "platform/chatkit/CKConversation.h"
#include "platform/runtime/Runtime.h"

namespace vexlo_records {

// Column name -> key path on the message object. From system 8 on the message is an IMMessage
// ("sender.name", "text.string", "time"); before 8 it is the message wrapper ("sender.name",
// "IMMessage.text", "date").
ns::Dictionary fieldMappingDictionary(bool iOS8);
ns::Dictionary fieldMappingDictionary();  // for the running system

// One record with exactly the three columns. A key path that yields nothing gives empty text; an
// attributed text gives its plain string, so the report writers always get text or a date.
ns::Dictionary recordToExportFromMessage(const objc::id& message, bool iOS8);

// A ticked item as copied on the main thread: its message and, for an attachment, the media
// object.
struct PickedItem {
  objc::id message;
  objc::id mediaObject;
};

struct PickedRecords {
  ns::Array records;
  bool hasAttachments = false;
  bool hasMultiMediaAttachments = false;  // an attachment other than a picture or a PDF
};

// The records of the items, in their order. An attachment item's record stands for the
// attachment's file (its path, not the placeholder character of the message text); the text item
// of a message with attachments holds the words without the placeholders. With a conversation,
// senders are named as the whole-conversation export names them (address-book name, else the
// handle as stored), not as the transcript shows them; this asks for address-book access, so
// call it off the main thread.
PickedRecords recordsForPickedItems(const std::vector<PickedItem>& items, bool iOS8,
                                    const ck::CKConversation* conversation = nullptr);

}  // namespace vexlo_records

// Reading the host's transcript: its loaded items, their messages and GUIDs, and whether an item
// can be ticked. Everything goes through runtime messages; main thread only, like the host's
// objects.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Runtime.h"
#include "vexlo/VexloState.h"

namespace vexlo_transcript {

// The item index an index-path argument carries in section 0; -1 for none.
int64_t itemIndex(const ns::Value& indexPath);
ns::Value indexPath(int64_t item);

// The chat controller's (or the older transcript controller's) transcript collection view
// controller.
objc::id transcriptOf(const objc::id& controller);

// The number of loaded items: the chat item count from system 8 on, before 8 the collection
// view's item count in section 0.
int64_t itemCount(const objc::id& transcript);
// The chat item at the index (system 8 and later); none out of range.
objc::id chatItemAt(const objc::id& transcript, int64_t index);
// The message object of the item: from system 8 on the chat item's IMMessage, before 8 the
// transcript data's message wrapper. None out of range.
objc::id messageAt(const objc::id& transcript, int64_t index);
// The GUID of the item's message; empty when there is none.
std::string guidAt(const objc::id& transcript, int64_t index);
// The transcript's answer (through the hooks) to whether the item can be ticked.
bool isEditable(const objc::id& transcript, int64_t index);
// Every loaded item, in order.
vexlo_state::Items loadedItems(const objc::id& transcript);

// The media object of an attachment item (system 8 and later: an attachment chat item; before 8:
// a message whose first part is a media part); none for anything else.
objc::id mediaObjectOf(const objc::id& transcript, int64_t index);

// Whether the host conversation has messages the transcript has not loaded.
bool hasMoreToLoad(const objc::id& conversation);

}  // namespace vexlo_transcript

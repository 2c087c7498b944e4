/*
 * Reads the host transcript through runtime messages along one of two paths chosen by
 * VexloUtils::isIOS_8(): when it answers true, items come from the transcript's chatItems array
 * and each chat item's message; otherwise from the collection view's section-0 item count and the
 * transcriptData object's messages. loadedItems walks indexes 0 to count-1 and pairs each message
 * GUID with the transcript's editable answer, producing the Items that the selection rules
 * consume. Index paths map to item numbers only in section 0, and out-of-range indexes give null
 * objects or empty GUIDs instead of reading past the array.
 */
#include "vexlo/VexloTranscript.h"

#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/Selectors.h"
#include "vexlo/VexloSelectors.h"

namespace vexlo_transcript {

int64_t itemIndex(const ns::Value& path) {
  auto found = uikit::indexPathIn(path);
  // An argument that is no index path, or one in another section, gives -1.
  return found && found->section == 0 ? found->row : -1;
}

ns::Value indexPath(int64_t item) { return uikit::NSIndexPath::make(item, 0); }

objc::id transcriptOf(const objc::id& controller) {
  return objc::sendObject(controller, "collectionViewController");
}

namespace {

// The returned pointer comes out of holder, so each caller keeps its own holder in scope while it
// reads the array.
const ns::Array* chatItems(const objc::id& transcript, ns::Value& holder) {
  holder = objc::send(transcript, "chatItems");
  return holder.array();
}

}  // namespace

int64_t itemCount(const objc::id& transcript) {
  if (!VexloUtils::isIOS_8()) {
    objc::id collectionView = objc::sendObject(transcript, uikit::sel::collectionView);
    // Asks the transcript, in its role as the collection view's data source, for the count of
    // section 0.
    return objc::sendInteger(transcript, uikit::sel::collectionViewNumberOfItemsInSection,
                             {objc::box(collectionView), static_cast<int64_t>(0)});
  }
  ns::Value holder;
  const ns::Array* items = chatItems(transcript, holder);
  // No array gives zero, so loadedItems builds an empty list.
  return items ? static_cast<int64_t>(items->size()) : 0;
}

objc::id chatItemAt(const objc::id& transcript, int64_t index) {
  ns::Value holder;
  const ns::Array* items = chatItems(transcript, holder);
  // A negative or past-the-end index gives null instead of an element.
  if (!items || index < 0 || index >= static_cast<int64_t>(items->size())) return nullptr;
  return objc::asObject((*items)[static_cast<size_t>(index)]);
}

objc::id messageAt(const objc::id& transcript, int64_t index) {
  if (index < 0) return nullptr;
  if (!VexloUtils::isIOS_8()) {
    objc::id data = objc::sendObject(transcript, "transcriptData");
    // Compared with the data's count first, so messageAtIndex: never gets an index past its end.
    if (index >= objc::sendInteger(data, "count")) return nullptr;
    return objc::sendObject(data, "messageAtIndex:", {index});
  }
  return objc::sendObject(chatItemAt(transcript, index), "message");
}

std::string guidAt(const objc::id& transcript, int64_t index) {
  ns::Value guid = objc::send(messageAt(transcript, index), "guid");
  // A null message or a non-string GUID gives an empty string, which the selection rules never
  // tick.
  return guid.string() ? *guid.string() : std::string();
}

bool isEditable(const objc::id& transcript, int64_t index) {
  objc::id collectionView = objc::sendObject(transcript, uikit::sel::collectionView);
  // Sent to the transcript's own method rather than decided here, so hooks installed on it give
  // the answer.
  return objc::sendBool(transcript, vexlo_sel::collectionViewIsEditableItemAtIndexPath,
                        {objc::box(collectionView), indexPath(index)});
}

vexlo_state::Items loadedItems(const objc::id& transcript) {
  vexlo_state::Items items;
  const int64_t count = itemCount(transcript);
  items.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    items.push_back({guidAt(transcript, i), isEditable(transcript, i)});
  }
  return items;
}

objc::id mediaObjectOf(const objc::id& transcript, int64_t index) {
  if (!VexloUtils::isIOS_8()) {
    ns::Value parts = objc::send(messageAt(transcript, index), "parts");
    const ns::Array* list = parts.array();
    if (!list || list->empty()) return nullptr;
    objc::id part = objc::asObject((*list)[0]);
    // Only the first part is looked at: a message whose media part is not first gives none.
    if (!part || !part->isKindOfClass("CKMediaObjectMessagePart")) return nullptr;
    return objc::sendObject(part, "mediaObject");
  }
  objc::id item = chatItemAt(transcript, index);
  if (!item || !item->isKindOfClass("CKAttachmentMessagePartChatItem")) return nullptr;
  return objc::sendObject(item, "mediaObject");
}

bool hasMoreToLoad(const objc::id& conversation) {
  // A conversation that answers moreMessagesToLoad is asked directly; any other one is asked
  // through its chat's hasMoreMessagesToLoad.
  if (conversation && conversation->respondsToSelector("moreMessagesToLoad"))
    return objc::sendBool(conversation, "moreMessagesToLoad");
  return objc::sendBool(objc::sendObject(conversation, "chat"), "hasMoreMessagesToLoad");
}

}  // namespace vexlo_transcript

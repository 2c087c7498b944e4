/*
 * Turns message objects into export records holding Name, Text and Date. fieldMappingDictionary
 * picks the key paths for the system, and recordToExportFromMessage reads them and flattens the
 * values. recordsForPickedItems builds one such record per picked item, swapping in an
 * attachment's path, stripping placeholders from text, setting the two attachment flags and
 * renaming senders when a conversation is given.
 */
#include "vexlo/VexloRecords.h"

#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VexloUtilsMessageSenders.h"
#include "libvexlo/VexloUtilsMessagesAttachments.h"
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/chatkit/ChatKitObjects.h"
#include "platform/foundation/Format.h"

namespace vexlo_records {

ns::Dictionary fieldMappingDictionary(bool iOS8) {
  if (iOS8)
    return ns::Dictionary{{"Name", "sender.name"}, {"Text", "text.string"}, {"Date", "time"}};
  return ns::Dictionary{{"Name", "sender.name"}, {"Text", "IMMessage.text"}, {"Date", "date"}};
}

ns::Dictionary fieldMappingDictionary() { return fieldMappingDictionary(VexloUtils::isIOS_8()); }

namespace {

// Null becomes empty text; any object answering string is replaced by that string, itself
// flattened again, so an attributed text yields plain text.
ns::Value recordValue(ns::Value value) {
  if (value.isNull()) return ns::Value("");
  if (objc::id object = objc::asObject(value)) {
    if (object->respondsToSelector("string")) return recordValue(objc::send(object, "string"));
  }
  return value;
}

}  // namespace

ns::Dictionary recordToExportFromMessage(const objc::id& message, bool iOS8) {
  ns::Dictionary record;
  for (const auto& [column, keyPath] : fieldMappingDictionary(iOS8)) {
    // A key path that is not a string reads as null, and so gives empty text.
    const std::string* path = keyPath.string();
    record.set(column, recordValue(path ? objc::valueForKeyPath(message, *path) : ns::Value()));
  }
  return record;
}

namespace {

constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";  // U+FFFC, where an attachment sits

// The IMMessage behind a picked message (before 8 the message is its wrapper).
objc::id imMessageOf(const objc::id& message, bool iOS8) {
  return iOS8 ? message : objc::sendObject(message, "IMMessage");
}

}  // namespace

PickedRecords recordsForPickedItems(const std::vector<PickedItem>& items, bool iOS8,
                                    const ck::CKConversation* conversation) {
  PickedRecords picked;
  picked.records.reserve(items.size());
  std::optional<VexloUtils::MessageSenders> senders;
  if (conversation) senders.emplace(*conversation);
  for (const PickedItem& item : items) {
    ns::Dictionary record = recordToExportFromMessage(item.message, iOS8);
    ns::Value filename = objc::send(item.mediaObject, "filename");
    // A nonempty filename makes this an attachment record; otherwise only text containing the
    // placeholder is rewritten.
    if (const std::string* name = filename.string(); name && !name->empty()) {
      const std::string path = VexloUtils::attachmentPath(*name);
      VXSetAttachment(record, path);
      picked.hasAttachments = true;
      // A .mov, for instance, sets the multimedia flag; a .jpeg does not.
      if (!VexloUtils::isImageOrPDFExtension(ns::pathExtension(path)))
        picked.hasMultiMediaAttachments = true;
    } else if (const std::string* text =
                   record.get("Text") ? record.get("Text")->string() : nullptr;
               text && text->find(kPlaceholder) != std::string::npos) {
      record.set("Text", ck::textBesideAttachments(*text));
    }
    // Messages from me take the owner's name; others are resolved by handle, and an empty handle
    // keeps the name read by key path.
    if (senders) {
      const objc::id message = imMessageOf(item.message, iOS8);
      const ns::Value handle = objc::valueForKeyPath(message, "sender.ID");
      if (objc::valueForKeyPath(message, "isFromMe").boolValue()) {
        record.set("Name", senders->ownName());
      } else if (const std::string* id = handle.string(); id && !id->empty()) {
        record.set("Name", senders->resolve(*id).name);
      }
    }
    picked.records.push_back(std::move(record));
  }
  return picked;
}

}  // namespace vexlo_records

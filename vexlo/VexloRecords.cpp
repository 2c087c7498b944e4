#include "vexlo/VexloRecords.h"

#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VexloUtilsMessagesAttachments.h"
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/foundation/Format.h"

namespace vexlo_records {

ns::Dictionary fieldMappingDictionary(bool iOS8) {
  if (iOS8)
    return ns::Dictionary{{"Name", "sender.name"}, {"Text", "text.string"}, {"Date", "time"}};
  return ns::Dictionary{{"Name", "sender.name"}, {"Text", "IMMessage.text"}, {"Date", "date"}};
}

ns::Dictionary fieldMappingDictionary() { return fieldMappingDictionary(VexloUtils::isIOS_8()); }

namespace {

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
    const std::string* path = keyPath.string();
    record.set(column, recordValue(path ? objc::valueForKeyPath(message, *path) : ns::Value()));
  }
  return record;
}

PickedRecords recordsForPickedItems(const std::vector<PickedItem>& items, bool iOS8) {
  PickedRecords picked;
  picked.records.reserve(items.size());
  for (const PickedItem& item : items) {
    ns::Dictionary record = recordToExportFromMessage(item.message, iOS8);
    ns::Value filename = objc::send(item.mediaObject, "filename");
    if (const std::string* name = filename.string(); name && !name->empty()) {
      const std::string path = VexloUtils::attachmentPath(*name);
      VXSetAttachment(record, path);
      picked.hasAttachments = true;
      if (!VexloUtils::isImageOrPDFExtension(ns::pathExtension(path)))
        picked.hasMultiMediaAttachments = true;
    }
    picked.records.push_back(std::move(record));
  }
  return picked;
}

}  // namespace vexlo_records

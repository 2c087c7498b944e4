#include "platform/chatkit/ChatKitObjects.h"

#include <mutex>

#include "platform/chatkit/HostMethods.h"

namespace ck {

namespace {

using objc::Args;
using objc::id;

// Each of these answers the value the object was made with, kept under the selector's name.
void defineStored(objc::Class* cls, std::initializer_list<const char*> selectors) {
  for (const char* selector : selectors) {
    std::string key = selector;
    cls->define(selector, [key](const id& self, std::string_view, const Args&) {
      return self->associated(key);
    });
  }
}

id makeStored(const char* className,
              std::initializer_list<std::pair<const char*, ns::Value>> fields) {
  registerModelClasses();
  id object = objc::createInstance(objc::objc_getClass(className));
  for (const auto& [key, value] : fields) object->setAssociated(std::string(key), value);
  return object;
}

}  // namespace

void registerModelClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    defineStored(objc::registerClass("IMHandle"), {"ID", "name"});
    defineStored(objc::registerClass("NSAttributedString"), {"string"});
    defineStored(objc::registerClass("IMMessage"), {"guid", "sender", "text", "time", "isFromMe"});
    defineStored(objc::registerClass("CKMediaObject"), {"mediaType", "filename"});
    defineStored(objc::registerClass("CKChatItem"), {"message", "guid"});
    objc::registerClass("CKTextMessagePartChatItem", "CKChatItem");
    defineStored(objc::registerClass("CKAttachmentMessagePartChatItem", "CKChatItem"),
                 {"mediaObject"});
    defineStored(objc::registerClass("CKMessage"),
                 {"IMMessage", "sender", "date", "guid", "parts"});
    objc::registerClass("CKMessagePart");
    objc::registerClass("CKTextMessagePart", "CKMessagePart");
    defineStored(objc::registerClass("CKMediaObjectMessagePart", "CKMessagePart"), {"mediaObject"});

    objc::Class* chat = objc::registerClass("IMChat");
    using detail::defineOn;
    defineOn<IMChat>(chat, "guid", [](const id& self, std::string_view, const Args&) {
      return ns::Value(objc::as<IMChat>(self)->guid());
    });
    defineOn<IMChat>(chat, "chatIdentifier", [](const id& self, std::string_view, const Args&) {
      return ns::Value(objc::as<IMChat>(self)->chatIdentifier());
    });
    defineOn<IMChat>(chat, "messageCount", [](const id& self, std::string_view, const Args&) {
      return ns::Value(objc::as<IMChat>(self)->messageCount());
    });
    defineOn<IMChat>(chat, "hasMoreMessagesToLoad",
                     [](const id& self, std::string_view, const Args&) {
                       return ns::Value(objc::as<IMChat>(self)->hasMoreMessagesToLoad());
                     });
  });
}

id makeChatItem(const TranscriptMessage& message) {
  id handle = makeStored("IMHandle", {{"ID", message.handleID}, {"name", message.senderName}});
  id text = makeStored("NSAttributedString", {{"string", message.text}});
  id imMessage = makeStored("IMMessage", {{"guid", message.guid},
                                          {"sender", objc::box(handle)},
                                          {"text", objc::box(text)},
                                          {"time", message.date},
                                          {"isFromMe", message.isFromMe}});
  if (!message.attachment) {
    return makeStored("CKTextMessagePartChatItem",
                      {{"message", objc::box(imMessage)}, {"guid", message.guid}});
  }
  id media = makeStored("CKMediaObject", {{"mediaType", message.attachment->mediaType},
                                          {"filename", message.attachment->filename}});
  return makeStored("CKAttachmentMessagePartChatItem", {{"message", objc::box(imMessage)},
                                                        {"guid", message.guid},
                                                        {"mediaObject", objc::box(media)}});
}

id makeMessageWrapper(const id& chatItem) {
  ns::Value imMessage = objc::send(chatItem, "message");
  id part;
  if (chatItem && chatItem->respondsToSelector("mediaObject")) {
    part = makeStored("CKMediaObjectMessagePart",
                      {{"mediaObject", objc::send(chatItem, "mediaObject")}});
  } else {
    part = makeStored("CKTextMessagePart", {});
  }
  return makeStored("CKMessage", {{"IMMessage", imMessage},
                                  {"sender", objc::valueForKeyPath(imMessage, "sender")},
                                  {"date", objc::valueForKeyPath(imMessage, "time")},
                                  {"guid", objc::send(chatItem, "guid")},
                                  {"parts", ns::Value(ns::Array{objc::box(part)})}});
}

objc::Class* IMChat::staticClass() {
  registerModelClasses();
  static objc::Class* cls = objc::objc_getClass("IMChat");
  return cls;
}

IMChat::IMChat(std::vector<std::string> guids)
    : objc::Object(staticClass()), guids_(std::move(guids)) {}

const std::string& IMChat::chatIdentifier() const {
  if (!chatIdentifier_) chatIdentifier_ = ChatTranscriptStore(guids_, {}).chatIdentifier();
  return *chatIdentifier_;
}

int64_t IMChat::messageCount() const { return ChatTranscriptStore(guids_, {}).messageCount(); }

}  // namespace ck

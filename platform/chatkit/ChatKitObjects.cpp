/*
 * Turns transcript rows into the Messages app's model objects, as runtime objects whose selectors
 * answer stored values. registerModelClasses defines each class and its getter selectors once.
 * makeStored creates an instance and stores its fields under those selector names. makeChatItems
 * and makeMessageWrapper chain handle, text, IMMessage, media and chat items together from a
 * TranscriptMessage. IMChat answers from its own C++ state and from a ChatTranscriptStore built
 * from its guids.
 */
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
    // The key is captured by value for each selector, so each getter reads the stored value named
    // after itself.
    cls->define(selector, [key](const id& self, std::string_view, const Args&) {
      return self->associated(key);
    });
  }
}

id makeStored(const char* className,
              std::initializer_list<std::pair<const char*, ns::Value>> fields) {
  // Registering here lets objects be made before any host registration has run;
  // registerModelClasses runs its body only once.
  registerModelClasses();
  id object = objc::createInstance(objc::objc_getClass(className));
  // A field is readable through a selector only if its key matches a selector defined for that
  // class.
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
    defineStored(objc::registerClass("CKTextMessagePartChatItem", "CKChatItem"), {"text"});
    defineStored(objc::registerClass("CKAttachmentMessagePartChatItem", "CKChatItem"),
                 {"mediaObject"});
    defineStored(objc::registerClass("CKMessage"),
                 {"IMMessage", "sender", "date", "guid", "parts"});
    // These part classes get no stored selectors; text parts are made with no fields.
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

std::string textBesideAttachments(std::string_view text) {
  constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";  // U+FFFC
  std::string out;
  out.reserve(text.size());
  // Scans bytewise and drops each three-byte placeholder without adding a space: "a" + placeholder
  // + "b" gives "ab".
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, kPlaceholder.size(), kPlaceholder) == 0) {
      at += kPlaceholder.size();
    } else {
      out += text[at++];
    }
  }
  const char* blanks = " \t\r\n";
  const size_t first = out.find_first_not_of(blanks);
  // An empty result, or one that is only spaces, tabs or line breaks, answers empty.
  if (first == std::string::npos) return {};
  // Keeps the range from the first to the last non-blank, inclusive; for "  hi " that is start 2,
  // length 3 - 2 + 1 = 2, giving "hi".
  return out.substr(first, out.find_last_not_of(blanks) - first + 1);
}

std::vector<id> makeChatItems(const TranscriptMessage& message) {
  // Every item of one message shares this one IMMessage, with its handle and full text, and
  // carries the message's guid.
  id handle = makeStored("IMHandle", {{"ID", message.handleID}, {"name", message.senderName}});
  id text = makeStored("NSAttributedString", {{"string", message.text}});
  id imMessage = makeStored("IMMessage", {{"guid", message.guid},
                                          {"sender", objc::box(handle)},
                                          {"text", objc::box(text)},
                                          {"time", message.date},
                                          {"isFromMe", message.isFromMe}});
  auto textItem = [&](const id& partText) {
    return makeStored(
        "CKTextMessagePartChatItem",
        {{"message", objc::box(imMessage)}, {"guid", message.guid}, {"text", objc::box(partText)}});
  };
  // Without an attachment there is a single item, whose text is the same object as the IMMessage's
  // text.
  if (!message.attachment) return {textItem(text)};
  id media = makeStored("CKMediaObject", {{"mediaType", message.attachment->mediaType},
                                          {"filename", message.attachment->filename}});
  std::vector<id> items{
      makeStored("CKAttachmentMessagePartChatItem", {{"message", objc::box(imMessage)},
                                                     {"guid", message.guid},
                                                     {"mediaObject", objc::box(media)}})};
  // A photo sent with words is two parts: the words are not lost behind the picture.
  std::string words = textBesideAttachments(message.text);
  if (!words.empty()) {
    items.push_back(textItem(makeStored("NSAttributedString", {{"string", std::move(words)}})));
  }
  return items;
}

id makeMessageWrapper(const id& chatItem) {
  ns::Value imMessage = objc::send(chatItem, "message");
  id part;
  // Items that answer mediaObject, which are attachment items, get a media part sharing that media
  // object; any other item, including a null one, gets an empty text part.
  if (chatItem && chatItem->respondsToSelector("mediaObject")) {
    part = makeStored("CKMediaObjectMessagePart",
                      {{"mediaObject", objc::send(chatItem, "mediaObject")}});
  } else {
    part = makeStored("CKTextMessagePart", {});
  }
  // The wrapper's sender and date are read from the IMMessage by key path, and the date comes from
  // its "time".
  return makeStored("CKMessage", {{"IMMessage", imMessage},
                                  {"sender", objc::valueForKeyPath(imMessage, "sender")},
                                  {"date", objc::valueForKeyPath(imMessage, "time")},
                                  {"guid", objc::send(chatItem, "guid")},
                                  {"parts", ns::Value(ns::Array{objc::box(part)})}});
}

objc::Class* IMChat::staticClass() {
  // Registering first guarantees the class exists before the lookup, which runs only once.
  registerModelClasses();
  static objc::Class* cls = objc::objc_getClass("IMChat");
  return cls;
}

IMChat::IMChat(std::vector<std::string> guids)
    : objc::Object(staticClass()), guids_(std::move(guids)) {}

const std::string& IMChat::chatIdentifier() const {
  // Computed on first use by a store built from the guids, then cached in the mutable member.
  if (!chatIdentifier_) chatIdentifier_ = ChatTranscriptStore(guids_, {}).chatIdentifier();
  return *chatIdentifier_;
}

// Not cached: each call builds a store and counts again, so hasMoreMessagesToLoad compares loaded_
// with the current count (for example, 50 loaded of 120 answers true).
int64_t IMChat::messageCount() const { return ChatTranscriptStore(guids_, {}).messageCount(); }

}  // namespace ck

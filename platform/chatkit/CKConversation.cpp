/*
 * Reads the chats and their handles from the message database and merges one-to-one chats that
 * resolve to the same address-book person or the same normalized number. It then builds one
 * CKConversation for each merged or other chat, with one CKEntity for each distinct handle. The
 * runtime class "CKConversation" answers `name` and `chat` by forwarding to displayName and
 * imChat. The IMChat is made on first request and kept in a mutable member. CKPendingConversation
 * registers its parent class before its own so that the superclass exists.
 */
#include "platform/chatkit/CKConversation.h"

#include <algorithm>
#include <map>

#include "platform/addressbook/PhoneFormatter.h"
#include "platform/chatkit/ChatKitObjects.h"
#include "platform/chatkit/HostMethods.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/foundation/Log.h"
#include "platform/sqlite/DeviceDatabase.h"

namespace ck {

namespace {

struct ChatRow {
  std::string guid;
  int style = 0;
  std::string displayName;
  std::vector<std::string> handles;
};

// The join gives one result row for each chat-handle pair, ordered by chat ROWID. A new ChatRow
// starts whenever the ROWID changes, and the following rows of the same chat only add handles. On
// a prepare or step error it fills *loadError, logs, and returns the chats read before the error.
std::vector<ChatRow> readChats(sqlite::Database& db, std::string* loadError) {
  std::vector<ChatRow> chats;
  sqlite::Statement rows(db,
                         "SELECT c.ROWID, c.guid, c.style, c.display_name, h.id FROM chat c "
                         "LEFT JOIN chat_handle_join j ON j.chat_id = c.ROWID "
                         "LEFT JOIN handle h ON h.ROWID = j.handle_id ORDER BY c.ROWID, h.ROWID");
  if (!rows.ok()) {
    if (loadError) *loadError = db.errorMessage();
    NSLogError("Unable to read chats. Error: '%@'", db.errorMessage());
    return chats;
  }
  int64_t lastChat = -1;
  sqlite::Statement::Step step;
  while ((step = rows.step()) == sqlite::Statement::Step::Row) {
    if (rows.int64(0) != lastChat) {
      lastChat = rows.int64(0);
      chats.push_back(ChatRow{std::string(rows.text(1).value_or("")),
                              static_cast<int>(rows.int64(2)),
                              std::string(rows.text(3).value_or("")),
                              {}});
    }
    // A chat with no handles still gives one row from the LEFT JOIN, with a NULL id, so it keeps
    // an empty handle list.
    if (auto id = rows.text(4)) chats.back().handles.emplace_back(*id);
  }
  // The loop ends on either Done or Error, and only Error is reported.
  if (step == sqlite::Statement::Step::Error) {
    if (loadError) *loadError = db.errorMessage();
    NSLogError("Unable to read chats. Error: '%@'", db.errorMessage());
  }
  return chats;
}

// The fields set depend on the version. From 11 on, only cnContact is set. Before 11, `person` is
// set instead. Before 9, `abRecord` is also set. Each set field holds an empty inner optional when
// no person matches. The name falls back to the formatted id when there is no person or the
// person's composite name is empty.
std::shared_ptr<CKEntity> makeEntity(const std::string& id, const ab::AddressBook& book,
                                     int systemMajorVersion) {
  auto person = book.findPersonMatchingPhoneNumber(id);
  auto handle = std::make_shared<IMHandle>();
  handle->ID = id;
  std::optional<ab::ABRecordID> record;
  if (person) record = person->recordID;
  if (systemMajorVersion >= 11) {
    handle->cnContact = person ? std::optional<std::string>(person->contactIdentifier)
                               : std::optional<std::string>();
  } else {
    handle->person = record;
  }
  auto entity = std::make_shared<CKEntity>();
  entity->handle = handle;
  if (systemMajorVersion < 9) entity->abRecord = record;
  entity->name = person && !person->compositeName().empty()
                     ? person->compositeName()
                     : ab::PhoneFormatter::shared().format(id);
  return entity;
}

}  // namespace

objc::Class* CKConversation::staticClass() {
  // The function-local static registers the class and its two methods once, on the first call.
  static objc::Class* cls = [] {
    objc::Class* c = objc::registerClass("CKConversation");
    detail::defineOn<CKConversation>(
        c, "name", [](const objc::id& self, std::string_view, const objc::Args&) {
          return ns::Value(objc::as<CKConversation>(self)->displayName());
        });
    detail::defineOn<CKConversation>(c, "chat",
                                     [](const objc::id& self, std::string_view, const objc::Args&) {
                                       return objc::box(objc::as<CKConversation>(self)->imChat());
                                     });
    return c;
  }();
  return cls;
}

CKConversation::CKConversation(CKChat chat, std::vector<std::shared_ptr<CKEntity>> recipients,
                               std::string displayName, objc::Class* cls)
    : objc::Object(cls ? cls : staticClass()),
      chat_(std::move(chat)),
      recipients_(std::move(recipients)),
      name_(std::move(displayName)) {}

CKConversation::~CKConversation() = default;

std::shared_ptr<IMChat> CKConversation::imChat() const {
  // A conversation without GUIDs, such as a pending one, gets null on every call.
  if (!imChat_ && !chat_.guids.empty()) imChat_ = std::make_shared<IMChat>(chat_.guids);
  return imChat_;
}

objc::Class* CKPendingConversation::staticClass() {
  static objc::Class* cls = [] {
    // This registers "CKConversation" first, so the subclass can name it as its superclass.
    CKConversation::staticClass();
    return objc::registerClass("CKPendingConversation", "CKConversation");
  }();
  return cls;
}

CKPendingConversation::CKPendingConversation()
    : CKConversation(CKChat{}, {}, "New Message", staticClass()) {}

std::string CKConversation::entryPlaceholder() const {
  // rfind at position 0 only tests a prefix. Only the first GUID is checked, so a merged
  // conversation whose first chat is SMS shows "Text Message".
  const bool sms = !chat_.guids.empty() && chat_.guids.front().rfind("SMS;", 0) == 0;
  return sms ? "Text Message" : "iMessage";
}

std::string CKConversation::displayName() const {
  // With no chat name, recipients "Anna" and "Ben" give "Anna, Ben". With no recipients the result
  // is an empty string.
  if (!name_.empty()) return name_;
  std::string joined;
  for (const auto& entity : recipients_) {
    if (!joined.empty()) joined += ", ";
    joined += entity->name;
  }
  return joined;
}

std::vector<std::shared_ptr<CKConversation>> loadConversations(
    const std::string& messageDatabasePath, const ab::AddressBook& addressBook,
    int systemMajorVersion, std::string* loadError) {
  std::vector<std::shared_ptr<CKConversation>> conversations;
  // The error is cleared first, so an empty string after the call means nothing failed.
  if (loadError) loadError->clear();
  sqlite::OpenStatus status;
  std::string error;
  auto db = sqlite::openDeviceDatabase(messageDatabasePath, &status, &error);
  // A missing database gives no conversations, no error text and no log line.
  if (status == sqlite::OpenStatus::Missing) return conversations;
  if (!db) {
    if (loadError) *loadError = error;
    NSLogError("Unable to open %@. Error: '%@'", messageDatabasePath, error);
    return conversations;
  }

  // One-to-one chats are grouped by the person behind the handle, or by the number itself.
  std::map<std::string, size_t> oneToOneByKey;
  struct Pending {
    CKChat chat;
    std::vector<std::string> handles;
    std::string displayName;
  };
  std::vector<Pending> pending;
  for (ChatRow& row : readChats(*db, loadError)) {
    // Only one-to-one chats with exactly one handle are merged. The key is "person:<recordID>" for
    // a known person, otherwise the E.164 form, otherwise the raw id. For example, an SMS chat and
    // an iMessage chat with "+15551234567" and no person share one key, so the second chat's GUID
    // joins the first one's entry.
    if (row.style == kChatStyleOneToOne && row.handles.size() == 1) {
      const std::string& id = row.handles.front();
      auto person = addressBook.findPersonMatchingPhoneNumber(id);
      std::string key = person ? "person:" + std::to_string(person->recordID)
                               : ab::PhoneFormatter::shared().e164(id).value_or(id);
      // The stored index is pending.size(), which is where the push_back below places the entry
      // when the key is new.
      auto [it, inserted] = oneToOneByKey.emplace(key, pending.size());
      if (!inserted) {
        Pending& existing = pending[it->second];
        existing.chat.guids.push_back(row.guid);
        // The same handle seen through another chat is listed once, so it gets only one entity.
        if (std::find(existing.handles.begin(), existing.handles.end(), id) ==
            existing.handles.end()) {
          existing.handles.push_back(id);
        }
        continue;
      }
    }
    // The entry starts with a GUID list holding this row's GUID only.
    pending.push_back(Pending{CKChat{{row.guid}}, row.handles, row.displayName});
  }
  // Entities are built after all merging is done, so each pending entry resolves each of its
  // handles exactly once.
  for (Pending& p : pending) {
    std::vector<std::shared_ptr<CKEntity>> recipients;
    for (const std::string& id : p.handles) {
      recipients.push_back(makeEntity(id, addressBook, systemMajorVersion));
    }
    conversations.push_back(
        std::make_shared<CKConversation>(std::move(p.chat), std::move(recipients), p.displayName));
  }
  return conversations;
}

std::string IMMe::fullName(const ab::AddressBook& addressBook) {
  auto me = addressBook.me();
  // A device with no own card gives an empty name.
  return me ? me->compositeName() : std::string();
}

}  // namespace ck

#include "libvexlo/VexloUtilsMessages.h"

#include <optional>
#include <unordered_map>

#include "libvexlo/VXProgress.h"
#include "libvexlo/VexloUtilsContacts.h"
#include "libvexlo/VexloUtilsMessagesAttachments.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/sqlite/Database.h"

namespace VexloUtils {

namespace {

// "guid=? OR guid=? ..." with one placeholder per chat GUID, bound in array order.
std::string chatFilter(size_t count) {
  std::string filter;
  for (size_t i = 0; i < count; ++i) {
    filter = i == 0 ? std::string("guid=?") : ns::stringWithFormat("%@ OR guid=?", filter);
  }
  return filter;
}

// "WHERE message_guid not in (?, ?, ?)", or empty without excluded GUIDs.
std::string exclusionClause(size_t count) {
  std::string clause;
  for (size_t i = 0; i < count; ++i) clause += i == 0 ? "WHERE message_guid not in (?" : ", ?";
  if (!clause.empty()) clause = ns::stringWithFormat("%@)", clause);
  return clause;
}

// Opens sms.db read-only; null when it is missing (quietly) or cannot be opened (logged).
std::unique_ptr<sqlite::Database> openMessageDatabase() {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  if (!files.fileExists(kMessageDatabasePath)) return nullptr;
  std::string error;
  auto db = sqlite::Database::open(files.hostPath(kMessageDatabasePath),
                                   sqlite::Database::Mode::ReadOnly, 2000, &error);
  if (!db) {
    VXLogError("Error while opening the message database. Error: '%s'", error);
    return db;
  }
  // Sorting a whole conversation needs room: keep it in memory rather than in temporary files,
  // and read the file through a mapping rather than a call per page. Reading only; the database
  // file is never written.
  db->exec("PRAGMA temp_store = MEMORY; PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -65536");
  return db;
}

ns::Array guidArray(const std::vector<std::string>& guids) {
  ns::Array array;
  array.reserve(guids.size());
  for (const std::string& guid : guids) array.push_back(guid);
  return array;
}

// What a query learnt about one sender handle. Resolved once per handle and query: the record
// number, the matching recipient, its contact identifier and the label do not change in between.
struct Sender {
  std::string name;
  std::optional<std::string> label;  // only for senders the address book knows
};

class SenderResolver {
 public:
  SenderResolver(const ck::CKConversation& conversation, std::shared_ptr<ab::AddressBook> book)
      : conversation_(conversation), book_(std::move(book)) {}

  const Sender& resolve(std::string_view handle) {
    auto it = senders_.find(std::string(handle));
    if (it == senders_.end()) {
      it = senders_.emplace(std::string(handle), resolveUncached(std::string(handle))).first;
    }
    return it->second;
  }

  const std::string& ownName() {
    if (!ownName_) {
      std::string name = ck::IMMe::fullName(*book_);
      ownName_ = name.empty() ? ns::Bundle::mainBundle().localizedString("Me", "", "") : name;
    }
    return *ownName_;
  }

 private:
  Sender resolveUncached(const std::string& handle) {
    int32_t record = addressBookRecordForPhoneNumber(handle, book_);
    if (record < 1) return Sender{handle, std::nullopt};
    std::optional<std::string> contactID;
    const ck::CKEntity* entity = matchingEntity(record, contactID);
    auto person = book_->personWithRecordID(record);
    return Sender{entity ? entity->name : handle, label(person ? &*person : nullptr, handle)};
  }

  // The recipient behind a record number: the only one of a one-to-one conversation, else the
  // first whose person, record or contact is that record.
  const ck::CKEntity* matchingEntity(int32_t record, std::optional<std::string>& contactID) {
    const auto& recipients = conversation_.recipients();
    if (recipients.size() < 2) return recipients.empty() ? nullptr : recipients.front().get();
    for (const auto& entity : recipients) {
      const ck::IMHandle* handle = entity->handle.get();
      if (handle && handle->person && *handle->person && **handle->person == record) {
        return entity.get();
      }
      if (entity->abRecord) {
        if (*entity->abRecord && **entity->abRecord == record) return entity.get();
        continue;
      }
      if (handle && handle->cnContact) {
        if (!contactID) {
          if (!contacts_) contacts_ = contactStore();
          contactID = contacts_->contactIdentifierFromPersonID(record);
        }
        if (contactID && *handle->cnContact && **handle->cnContact == *contactID) {
          return entity.get();
        }
      }
    }
    return nullptr;
  }

  const ck::CKConversation& conversation_;
  std::shared_ptr<ab::AddressBook> book_;
  std::shared_ptr<ab::ContactStore> contacts_;  // asked for only when a recipient needs it
  std::unordered_map<std::string, Sender> senders_;
  std::optional<std::string> ownName_;
};

constexpr const char* kConversationStatement =
    "SELECT message_guid, text, date, is_from_me, id, cache_has_attachments, filename from "
    "(SELECT * FROM ((SELECT m.ROWID as MESSAGE_ROWID, m.guid as message_guid, m.text, m.date, "
    "m.handle_id, m.is_from_me, m.cache_has_attachments FROM message m WHERE ROWID in (SELECT "
    "message_id FROM chat_message_join WHERE chat_id in (select ROWID FROM chat WHERE %@)) ORDER "
    "BY m.date %@) LEFT JOIN handle h on handle_id=h.ROWID) LEFT JOIN message_attachment_join mj "
    "on MESSAGE_ROWID=mj.message_id) LEFT JOIN attachment a on a.ROWID=attachment_id %@";

// SQLite flattens the inner selection into the joins and drops its ORDER BY, so the order is
// stated where it counts: on the outer selection.
constexpr const char* kConversationOrder = " ORDER BY date %@, MESSAGE_ROWID %@, attachment_id ASC";

}  // namespace

ns::Date messageDate(int64_t stored) {
  constexpr int64_t kNanosecondsAbove = 100000000000;
  constexpr int64_t kBillion = 1000000000;
  if (stored > kNanosecondsAbove) {
    return ns::Date::fromReferenceDate(static_cast<double>(stored / kBillion) +
                                       static_cast<double>(stored % kBillion) / 1e9);
  }
  return ns::Date::fromReferenceDate(static_cast<double>(stored));
}

int64_t totalMessageCount(const ck::CKConversation& conversation) {
  auto db = openMessageDatabase();
  if (!db) return 0;
  const std::vector<std::string>& guids = conversation.chat().guids;
  std::string sql = ns::stringWithFormat(
      "SELECT count (*) as count FROM message m WHERE ROWID in (SELECT message_id FROM "
      "chat_message_join WHERE chat_id in (select ROWID FROM chat WHERE %@))",
      chatFilter(guids.size()));
  sqlite::Statement statement(*db, sql);
  if (!statement.ok()) {
    VXLogError("Error while preparing statement. Error: '%s'", db->errorMessage());
    return 0;
  }
  for (size_t i = 0; i < guids.size(); ++i) statement.bind(static_cast<int>(i + 1), guids[i]);
  switch (statement.step()) {
    case sqlite::Statement::Step::Row:
      return statement.int64(0);
    case sqlite::Statement::Step::Error:
      VXLogError("Error while reading statement. Error: '%s'", db->errorMessage());
      return 0;
    case sqlite::Statement::Step::Done:
      return 0;
  }
  return 0;
}

void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids,
                                const MessagesCompletion& completion) {
  allMessagesForConversation(conversation, excludedGuids, 1, completion);
}

void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids, int64_t order,
                                const MessagesCompletion& completion) {
  const std::vector<std::string>& guids = conversation.chat().guids;
  VXLogInfo("Getting all messages for GUIDs => %@", guidArray(guids));
  ns::Array records;
  bool hasAttachments = false;
  bool hasMultiMediaAttachments = false;
  auto finish = [&] {
    if (completion) completion(records, hasAttachments, hasMultiMediaAttachments);
  };

  auto db = openMessageDatabase();
  if (!db) return finish();

  const char* direction = order == 1 ? "DESC" : "ASC";
  std::string sql = ns::stringWithFormat(kConversationStatement, chatFilter(guids.size()),
                                         direction, exclusionClause(excludedGuids.size())) +
                    ns::stringWithFormat(kConversationOrder, direction, direction);
  VXLogLine("********** sqlStatement => %@", sql);

  SenderResolver senders(conversation, addressBook());
  sqlite::Statement statement(*db, sql);
  if (!statement.ok()) {
    VXLogError("Error while preparing statement. Error: '%s'", db->errorMessage());
    records.clear();
    return finish();
  }
  int parameter = 1;
  for (const std::string& guid : guids) statement.bind(parameter++, guid);
  for (const std::string& guid : excludedGuids) statement.bind(parameter++, guid);

  sqlite::Statement::Step step;
  int64_t rowsRead = 0;
  while ((step = statement.step()) == sqlite::Statement::Step::Row) {
    VXProgress::tick(++rowsRead);
    auto text = statement.text(1);
    if (!text) continue;
    ns::Dictionary record;
    record.reserve(8);  // every key a record can have
    if (auto guid = statement.text(0)) record.set("guid", *guid);
    record.set("Text", *text);
    record.set("Date", messageDate(statement.int64(2)));
    int64_t isFromMe = statement.int64(3);
    record.set("is_from_me", isFromMe);
    if (isFromMe > 0) {
      record.set("Name", senders.ownName());
    } else if (auto handle = statement.text(4)) {
      const Sender& sender = senders.resolve(*handle);
      record.set("Name", sender.name);
      if (sender.label) record.set("label", *sender.label);
    }
    int64_t cacheHasAttachments = statement.int64(5);
    record.set("cache_has_attachments", cacheHasAttachments);
    if (cacheHasAttachments > 0) hasAttachments = true;
    if (auto filename = statement.text(6)) {
      std::string path = attachmentPath(*filename);
      record.set("attachment_location", path);
      if (!hasMultiMediaAttachments) {
        std::string extension = ns::pathExtension(path);
        hasMultiMediaAttachments = !isImageOrPDFExtension(extension);
        VXLogLine("hasMultiMediaAttachments: %d for fileExtension: %@",
                  hasMultiMediaAttachments ? 1 : 0, extension);
      }
      record.set("Text", std::move(path));
    }
    records.push_back(std::move(record));
  }
  if (step == sqlite::Statement::Step::Error) {
    // Stop here rather than step again; what was read so far is still delivered.
    VXLogError("Error while reading messages. Error: '%s'", db->errorMessage());
  }
  finish();
}

}  // namespace VexloUtils

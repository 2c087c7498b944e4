/*
 * Reads one conversation's messages from the device's message database for the transcript, a page
 * at a time. Every call opens its own connection through openMessages, which also registers
 * body_text on that connection so SQL can pull text out of attributed-body archives. page and
 * messageCount both build their SQL from itemsOfChats, so the rows a page can return and the count
 * agree. page turns each row into a TranscriptMessage with its sender's shown name and first
 * attachment. mediaTypeFor sorts attachments by MIME type, else by extension, and
 * unreadCountOutside counts unread incoming messages of the other chats.
 */
#include "platform/chatkit/ChatTranscriptStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "platform/addressbook/PhoneFormatter.h"
#include "platform/chatkit/AttributedBody.h"
#include "platform/chatkit/MessageDatabaseWriter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/sqlite/DeviceDatabase.h"

namespace ck {

namespace {

// Stored dates are nanoseconds since 2001 on current systems, seconds on old ones.
ns::Date dateFromStored(int64_t stored) {
  // The cut-off lies far above any count of seconds since 2001 and far below nanosecond counts:
  // 800000000 stays 800000000 s, while 800000000000000000 is divided down to 800000000 s.
  constexpr int64_t kNanosecondsAbove = 100000000000;
  double seconds =
      stored > kNanosecondsAbove ? static_cast<double>(stored) / 1e9 : static_cast<double>(stored);
  return ns::Date::fromReferenceDate(seconds);
}

// Builds "?, ?, ?" with one bound parameter per item; a count of 0 gives an empty string, so the
// SQL reads "IN ()", which SQLite takes as an empty set.
std::string placeholders(size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += i ? ", ?" : "?";
  return list;
}

// body_text(attributedBody): the message text archived in the attributed body, or NULL. In SQL,
// so that the pages (LIMIT and OFFSET) and the count see the same items.
void bodyText(sqlite3_context* context, int, sqlite3_value** arguments) {
  // A NULL column or a zero-length blob gives a null pointer here, and that reads as NULL text
  // without any decoding.
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_value_blob(arguments[0]));
  const int length = sqlite3_value_bytes(arguments[0]);
  auto text = bytes ? attributedBodyText(bytes, static_cast<size_t>(length)) : std::nullopt;
  if (!text) {
    sqlite3_result_null(context);
    return;
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, because the std::string is destroyed when this
  // function returns.
  sqlite3_result_text(context, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
}

std::unique_ptr<sqlite::Database> openMessages(std::string* loadError = nullptr) {
  sqlite::OpenStatus status;
  std::string error;
  auto db = sqlite::openDeviceDatabase(kMessageDatabasePath, &status, &error);
  // A database that does not exist yet is not an error: the result is null, with no log line and
  // no loadError.
  if (!db && status != sqlite::OpenStatus::Missing) {
    if (loadError) *loadError = error;
    NSLogError("Unable to open %@. Error: '%@'", kMessageDatabasePath, error);
  }
  if (db) {
    // SQL functions belong to one connection, so body_text has to be registered on each fresh
    // connection before any query that uses it is prepared. DIRECTONLY keeps it out of triggers
    // and views.
    sqlite3_create_function(db->handle(), "body_text", 1,
                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                            bodyText, nullptr, nullptr);
  }
  return db;
}

// The messages of the conversation that are items: text (in the text column, or only in the
// attributed body, as newer systems keep edited messages), or an attachment. The first
// attachment of a message stands for it.
constexpr const char* kItemsOfChats =
    "FROM message m LEFT JOIN handle h ON h.ROWID = m.handle_id "
    "LEFT JOIN attachment a ON a.ROWID = (SELECT MIN(attachment_id) FROM message_attachment_join "
    "WHERE message_id = m.ROWID) "
    "WHERE m.ROWID IN (SELECT message_id FROM chat_message_join WHERE chat_id IN "
    "(SELECT ROWID FROM chat WHERE guid IN (%s))) "
    "AND (COALESCE(m.text, body_text(m.attributedBody)) IS NOT NULL OR a.ROWID IS NOT NULL)";

// Replaces the single "%s" in kItemsOfChats with one placeholder per chat GUID; callers bind the
// GUIDs first, starting at parameter 1.
std::string itemsOfChats(size_t chats) {
  std::string sql = kItemsOfChats;
  sql.replace(sql.find("%s"), 2, placeholders(chats));
  return sql;
}

}  // namespace

int64_t mediaTypeFor(const std::string& mimeType, const std::string& filename) {
  const std::string mime = ns::lowercased(mimeType);
  // rfind from position 0 can only match at the start, so this is a prefix test.
  auto startsWith = [&](const char* prefix) { return mime.rfind(prefix, 0) == 0; };
  if (startsWith("image/")) return kMediaTypeImage;
  if (startsWith("video/")) return kMediaTypeVideo;
  if (startsWith("audio/")) return kMediaTypeAudio;
  // A MIME type that is present but is not image, video or audio decides on its own: "text/vcard"
  // with "a.jpg" is Other, and the extension is never checked.
  if (!mime.empty()) return kMediaTypeOther;
  // The extension counts only when the MIME type is empty. It is the text after the last dot,
  // lowercased, so "IMG_1.JPEG" matches "jpeg" and a name without a dot is Other.
  auto dot = filename.find_last_of('.');
  if (dot == std::string::npos) return kMediaTypeOther;
  const std::string extension = ns::lowercased(filename.substr(dot + 1));
  for (const char* e : {"jpg", "jpeg", "png", "gif", "heic", "heif", "tif", "tiff", "bmp"}) {
    if (extension == e) return kMediaTypeImage;
  }
  for (const char* e : {"mov", "mp4", "m4v", "3gp", "avi"}) {
    if (extension == e) return kMediaTypeVideo;
  }
  for (const char* e : {"m4a", "caf", "amr", "mp3", "aac", "wav"}) {
    if (extension == e) return kMediaTypeAudio;
  }
  return kMediaTypeOther;
}

ChatTranscriptStore::ChatTranscriptStore(std::vector<std::string> chatGuids, std::string ownName)
    : guids_(std::move(chatGuids)), ownName_(std::move(ownName)) {}

std::vector<TranscriptMessage> ChatTranscriptStore::page(int64_t offset, int64_t limit,
                                                         std::string* loadError) const {
  std::vector<TranscriptMessage> messages;
  if (loadError) loadError->clear();
  // No chats or a non-positive limit means nothing to read; loadError stays cleared.
  if (guids_.empty() || limit <= 0) return messages;
  auto db = openMessages(loadError);
  if (!db) return messages;
  std::string sql =
      "SELECT m.ROWID, m.guid, COALESCE(m.text, body_text(m.attributedBody)), m.date, "
      "m.is_from_me, h.id, a.filename, a.mime_type " +
      itemsOfChats(guids_.size()) + " ORDER BY m.date DESC, m.ROWID DESC LIMIT ? OFFSET ?";
  sqlite::Query query(*db, sql);
  if (!query.ok()) {
    if (loadError) *loadError = query.errorMessage();
    return messages;
  }
  sqlite::Statement& row = query.statement();
  int parameter = 1;
  // Parameters follow the SQL's order: the n GUIDs as 1..n, then LIMIT as n+1 and OFFSET as n+2. A
  // negative offset is clamped to 0.
  for (const std::string& guid : guids_) row.bind(parameter++, guid);
  row.bind(parameter++, limit);
  row.bind(parameter, std::max<int64_t>(offset, 0));

  auto book = ab::AddressBook::create();
  std::map<std::string, std::string> names;  // address -> shown name
  // Caches each sender's shown name for this page, so each address is looked up once. The returned
  // reference stays valid because std::map nodes do not move when later entries are inserted.
  auto nameOf = [&](const std::string& address) -> const std::string& {
    auto found = names.find(address);
    if (found != names.end()) return found->second;
    auto person = book->findPersonMatchingPhoneNumber(address);
    std::string name = person && !person->compositeName().empty()
                           ? person->compositeName()
                           : ab::PhoneFormatter::shared().format(address);
    return names.emplace(address, std::move(name)).first->second;
  };
  sqlite::Statement::Step step;
  while ((step = query.step()) == sqlite::Statement::Step::Row) {
    TranscriptMessage message;
    message.rowID = row.int64(0);
    message.guid = std::string(row.text(1).value_or(""));
    message.date = dateFromStored(row.int64(3));
    message.isFromMe = row.int64(4) != 0;
    if (auto filename = row.text(6)) {
      TranscriptAttachment attachment;
      attachment.filename = std::string(*filename);
      attachment.mimeType = std::string(row.text(7).value_or(""));
      attachment.mediaType = mediaTypeFor(attachment.mimeType, attachment.filename);
      message.attachment = std::move(attachment);
    }
    // The item filter ensures that a row without text has an attachment, so the object-replacement
    // character stands in for it.
    if (auto text = row.text(2)) {
      message.text = std::string(*text);
    } else {
      message.text = "\xEF\xBF\xBC";  // U+FFFC, where the attachment sits
    }
    // An incoming message whose handle is NULL keeps an empty handleID and an empty senderName.
    if (message.isFromMe) {
      message.senderName = ownName_;
    } else if (auto handle = row.text(5)) {
      message.handleID = std::string(*handle);
      message.senderName = nameOf(message.handleID);
    }
    messages.push_back(std::move(message));
  }
  if (step == sqlite::Statement::Step::Error) {
    // Half a page would pass for the whole conversation: none is shown.
    if (loadError) *loadError = query.errorMessage();
    messages.clear();
    return messages;
  }
  // Reversed to oldest first: with 260 items, page(0, 50) reads items 259 down to 210 and returns
  // them as 210..259.
  std::reverse(messages.begin(), messages.end());
  return messages;
}

// Every failure reads as 0, the same as an empty conversation.
int64_t ChatTranscriptStore::messageCount() const {
  if (guids_.empty()) return 0;
  auto db = openMessages();
  if (!db) return 0;
  sqlite::Query query(*db, "SELECT COUNT(*) " + itemsOfChats(guids_.size()));
  if (!query.ok()) return 0;
  int parameter = 1;
  for (const std::string& guid : guids_) query.statement().bind(parameter++, guid);
  return query.step() == sqlite::Statement::Step::Row ? query.statement().int64(0) : 0;
}

// Only the first chat GUID is looked up; a GUID with no chat row gives an empty string.
std::string ChatTranscriptStore::chatIdentifier() const {
  if (guids_.empty()) return {};
  auto db = openMessages();
  if (!db) return {};
  sqlite::Query query(*db, "SELECT chat_identifier FROM chat WHERE guid = ?");
  if (!query.ok()) return {};
  query.statement().bind(1, guids_.front());
  if (query.step() != sqlite::Statement::Step::Row) return {};
  return std::string(query.statement().text(0).value_or(""));
}

// A message counts if it is joined to any chat outside the list, even when it is also joined to a
// listed chat. Messages joined to no chat are never counted. With an empty list, every unread
// incoming message in any chat counts.
int64_t unreadCountOutside(const std::vector<std::string>& chatGuids) {
  auto db = openMessages();
  if (!db) return 0;
  std::string sql =
      "SELECT COUNT(*) FROM message m WHERE m.is_read = 0 AND m.is_from_me = 0 AND m.ROWID IN "
      "(SELECT message_id FROM chat_message_join WHERE chat_id NOT IN "
      "(SELECT ROWID FROM chat WHERE guid IN (" +
      placeholders(chatGuids.size()) + ")))";
  sqlite::Query query(*db, sql);
  if (!query.ok()) return 0;
  int parameter = 1;
  for (const std::string& guid : chatGuids) query.statement().bind(parameter++, guid);
  return query.step() == sqlite::Statement::Step::Row ? query.statement().int64(0) : 0;
}

}  // namespace ck

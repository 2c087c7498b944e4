/*
 * Creates a message database in the phone's schema on the device's file system and appends
 * handles, chats, messages and attachments to it. create makes the parent directory, applies
 * kSchema and hands the connection to a writer. The writer keeps two prepared statements for
 * messages and resets them before each reuse. Each add method returns a ROWID or -1: messages need
 * a chat from addChat and a handle from addHandle, and attachments need a message from addMessage.
 * Dates go through storedDate in the writer's unit, matching what the transcript store reads back.
 */
#include "platform/chatkit/MessageDatabaseWriter.h"

#include <cmath>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"

namespace ck {

namespace {

// The tables of the phone's sms.db that hold conversations, with their real columns and the
// indexes the phone keeps on them.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));
CREATE TABLE IF NOT EXISTS handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, id TEXT NOT NULL,
  country TEXT, service TEXT NOT NULL, uncanonicalized_id TEXT, person_centric_id TEXT,
  UNIQUE (id, service));
CREATE TABLE IF NOT EXISTS chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL,
  style INTEGER, state INTEGER, account_id TEXT, properties BLOB, chat_identifier TEXT,
  service_name TEXT, room_name TEXT, account_login TEXT, is_archived INTEGER DEFAULT 0,
  last_addressed_handle TEXT, display_name TEXT, group_id TEXT, is_filtered INTEGER DEFAULT 0,
  successful_query INTEGER, engram_id TEXT, server_change_token TEXT,
  ck_sync_state INTEGER DEFAULT 0, original_group_id TEXT,
  last_read_message_timestamp INTEGER DEFAULT 0, cloudkit_record_id TEXT,
  last_addressed_sim_id TEXT, is_blackholed INTEGER DEFAULT 0, syndication_date INTEGER DEFAULT 0,
  syndication_type INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL,
  text TEXT, replace INTEGER DEFAULT 0, service_center TEXT, handle_id INTEGER DEFAULT 0,
  subject TEXT, country TEXT, attributedBody BLOB, version INTEGER DEFAULT 0,
  type INTEGER DEFAULT 0, service TEXT, account TEXT, account_guid TEXT, error INTEGER DEFAULT 0,
  date INTEGER, date_read INTEGER, date_delivered INTEGER, is_delivered INTEGER DEFAULT 0,
  is_finished INTEGER DEFAULT 0, is_emote INTEGER DEFAULT 0, is_from_me INTEGER DEFAULT 0,
  is_empty INTEGER DEFAULT 0, is_delayed INTEGER DEFAULT 0, is_auto_reply INTEGER DEFAULT 0,
  is_prepared INTEGER DEFAULT 0, is_read INTEGER DEFAULT 0, is_system_message INTEGER DEFAULT 0,
  is_sent INTEGER DEFAULT 0, has_dd_results INTEGER DEFAULT 0,
  is_service_message INTEGER DEFAULT 0, is_forward INTEGER DEFAULT 0,
  was_downgraded INTEGER DEFAULT 0, is_archive INTEGER DEFAULT 0,
  cache_has_attachments INTEGER DEFAULT 0, cache_roomnames TEXT,
  was_data_detected INTEGER DEFAULT 0, was_deduplicated INTEGER DEFAULT 0,
  is_audio_message INTEGER DEFAULT 0, is_played INTEGER DEFAULT 0, date_played INTEGER,
  item_type INTEGER DEFAULT 0, other_handle INTEGER DEFAULT 0, group_title TEXT,
  group_action_type INTEGER DEFAULT 0, share_status INTEGER DEFAULT 0,
  share_direction INTEGER DEFAULT 0, is_expirable INTEGER DEFAULT 0,
  expire_state INTEGER DEFAULT 0, message_action_type INTEGER DEFAULT 0,
  message_source INTEGER DEFAULT 0, associated_message_guid TEXT,
  associated_message_type INTEGER DEFAULT 0, balloon_bundle_id TEXT, payload_data BLOB,
  expressive_send_style_id TEXT, associated_message_range_location INTEGER DEFAULT 0,
  associated_message_range_length INTEGER DEFAULT 0, time_expressive_send_played INTEGER,
  message_summary_info BLOB, ck_sync_state INTEGER DEFAULT 0, ck_record_id TEXT,
  ck_record_change_tag TEXT, destination_caller_id TEXT, sr_ck_sync_state INTEGER DEFAULT 0,
  sr_ck_record_id TEXT, sr_ck_record_change_tag TEXT, is_corrupt INTEGER DEFAULT 0,
  reply_to_guid TEXT, sort_id INTEGER, is_spam INTEGER DEFAULT 0,
  has_unseen_mention INTEGER DEFAULT 0, thread_originator_guid TEXT,
  thread_originator_part TEXT);
CREATE TABLE IF NOT EXISTS attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT,
  guid TEXT UNIQUE NOT NULL, created_date INTEGER DEFAULT 0, start_date INTEGER DEFAULT 0,
  filename TEXT, uti TEXT, mime_type TEXT, transfer_state INTEGER DEFAULT 0,
  is_outgoing INTEGER DEFAULT 0, user_info BLOB, transfer_name TEXT, total_bytes INTEGER DEFAULT 0,
  is_sticker INTEGER DEFAULT 0, sticker_user_info BLOB, attribution_info BLOB,
  hide_attachment INTEGER DEFAULT 0, ck_sync_state INTEGER DEFAULT 0,
  ck_server_change_token_blob BLOB, ck_record_id TEXT, original_guid TEXT UNIQUE NOT NULL,
  sr_ck_sync_state INTEGER DEFAULT 0, sr_ck_server_change_token_blob BLOB, sr_ck_record_id TEXT,
  is_commsafety_sensitive INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS chat_handle_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,
  handle_id INTEGER REFERENCES handle (ROWID) ON DELETE CASCADE, UNIQUE(chat_id, handle_id));
CREATE TABLE IF NOT EXISTS chat_message_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,
  message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE, message_date INTEGER DEFAULT 0,
  PRIMARY KEY (chat_id, message_id));
CREATE TABLE IF NOT EXISTS message_attachment_join (
  message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE,
  attachment_id INTEGER REFERENCES attachment (ROWID) ON DELETE CASCADE,
  UNIQUE(message_id, attachment_id));
CREATE INDEX IF NOT EXISTS message_idx_handle ON message(handle_id, date);
CREATE INDEX IF NOT EXISTS message_idx_cache_has_attachments ON message(cache_has_attachments);
CREATE INDEX IF NOT EXISTS chat_message_join_idx_message_id_only ON chat_message_join(message_id);
CREATE INDEX IF NOT EXISTS chat_message_join_idx_message_date_id_chat_id
  ON chat_message_join(chat_id, message_date, message_id);
CREATE INDEX IF NOT EXISTS message_attachment_join_idx_message_id ON message_attachment_join(message_id);
CREATE INDEX IF NOT EXISTS chat_idx_chat_identifier ON chat(chat_identifier);
INSERT OR IGNORE INTO _SqliteDatabaseProperties (key, value) VALUES ('_ClientVersion', '14006');
)sql";

}  // namespace

int64_t storedDate(ns::Date date, DateUnit unit) {
  double sinceReference = date.timeIntervalSinceReferenceDate();
  if (unit == DateUnit::Seconds) return static_cast<int64_t>(std::floor(sinceReference));
  return static_cast<int64_t>(std::llround(sinceReference * 1e9));
}

// The statements are prepared on *db_, so db_ must be declared before them in the class for it to
// be set when they are built.
MessageDatabaseWriter::MessageDatabaseWriter(std::unique_ptr<sqlite::Database> db, DateUnit unit)
    : db_(std::move(db)),
      unit_(unit),
      insertMessage_(*db_,
                     "INSERT INTO message (guid, text, handle_id, service, date, date_read, "
                     "date_delivered, is_delivered, is_finished, is_from_me, is_sent, is_read) "
                     "VALUES (?, ?, ?, ?, ?, 0, 0, 1, 1, ?, ?, ?)"),
      joinMessage_(*db_,
                   "INSERT INTO chat_message_join (chat_id, message_id, message_date) "
                   "VALUES (?, ?, ?)") {}

std::unique_ptr<MessageDatabaseWriter> MessageDatabaseWriter::create(std::string_view devicePath,
                                                                     DateUnit unit,
                                                                     std::string* error) {
  const ns::FileManager& files = ns::FileManager::defaultManager();
  // The database's directory may not exist on a fresh device, so it is created first. The device
  // path is then mapped to a host path for SQLite.
  files.createDirectory(ns::deletingLastPathComponent(devicePath));
  auto db = sqlite::Database::createWithSchema(files.hostPath(devicePath), kSchema, error);
  if (!db) return nullptr;
  return std::unique_ptr<MessageDatabaseWriter>(new MessageDatabaseWriter(std::move(db), unit));
}

int64_t MessageDatabaseWriter::addHandle(std::string_view id, std::string_view service) {
  // OR IGNORE together with UNIQUE(id, service) makes adding the same address and service again a
  // no-op. The SELECT then returns the existing ROWID in either case, and -1 only when no row is
  // found.
  sqlite::Statement insert(
      *db_,
      "INSERT OR IGNORE INTO handle (id, country, service, uncanonicalized_id) "
      "VALUES (?, 'us', ?, ?)");
  insert.bind(1, id);
  insert.bind(2, service);
  insert.bind(3, id);
  insert.step();
  sqlite::Statement find(*db_, "SELECT ROWID FROM handle WHERE id = ? AND service = ?");
  find.bind(1, id);
  find.bind(2, service);
  return find.step() == sqlite::Statement::Step::Row ? find.int64(0) : -1;
}

int64_t MessageDatabaseWriter::addChat(std::string_view guid, std::string_view chatIdentifier,
                                       std::string_view service, int style,
                                       const std::vector<int64_t>& handles,
                                       std::string_view displayName) {
  // state is fixed at 3 for every chat written here.
  sqlite::Statement insert(*db_,
                           "INSERT INTO chat (guid, style, state, chat_identifier, service_name, "
                           "display_name) VALUES (?, ?, 3, ?, ?, ?)");
  insert.bind(1, guid);
  insert.bind(2, static_cast<int64_t>(style));
  insert.bind(3, chatIdentifier);
  insert.bind(4, service);
  // An empty display name is stored as NULL rather than as "".
  if (displayName.empty()) {
    insert.bindNull(5);
  } else {
    insert.bind(5, displayName);
  }
  // A GUID already in the chat table breaks its UNIQUE constraint, and the method returns -1
  // before joining any handles.
  if (insert.step() != sqlite::Statement::Step::Done) return -1;
  int64_t chat = db_->lastInsertRowID();
  for (int64_t handle : handles) {
    // Duplicate handles in the list are dropped by OR IGNORE, and a failing join is not reported.
    sqlite::Statement join(*db_, "INSERT OR IGNORE INTO chat_handle_join VALUES (?, ?)");
    join.bind(1, chat);
    join.bind(2, handle);
    join.step();
  }
  return chat;
}

int64_t MessageDatabaseWriter::addMessage(int64_t chat, const Message& message) {
  return addMessageWithStoredDate(chat, message, storedDate(message.date, unit_));
}

// Takes the stored value as given, so a caller can write a date in a unit other than the writer's.
int64_t MessageDatabaseWriter::addMessageWithStoredDate(int64_t chat, const Message& message,
                                                        int64_t date) {
  // reset lets the shared statement run again after its last step; every parameter is rebound
  // below.
  insertMessage_.reset();
  insertMessage_.bind(1, message.guid);
  // A missing text is stored as NULL, not "", so the reader's COALESCE falls through to the
  // attributed body.
  if (message.text) {
    insertMessage_.bind(2, *message.text);
  } else {
    insertMessage_.bindNull(2);
  }
  insertMessage_.bind(3, message.handle);
  insertMessage_.bind(4, message.service);
  insertMessage_.bind(5, date);
  // One flag fills is_from_me and is_sent, and its inverse fills is_read, so incoming messages are
  // written as already read.
  insertMessage_.bind(6, static_cast<int64_t>(message.isFromMe));
  insertMessage_.bind(7, static_cast<int64_t>(message.isFromMe));
  insertMessage_.bind(8, static_cast<int64_t>(!message.isFromMe));
  if (insertMessage_.step() != sqlite::Statement::Step::Done) return -1;
  int64_t id = db_->lastInsertRowID();
  joinMessage_.reset();
  joinMessage_.bind(1, chat);
  joinMessage_.bind(2, id);
  // message_date repeats the message's stored date in the same unit.
  joinMessage_.bind(3, date);
  // If the join fails, the message row stays in the table but -1 is returned.
  if (joinMessage_.step() != sqlite::Statement::Step::Done) return -1;
  return id;
}

int64_t MessageDatabaseWriter::addAttachment(int64_t message, std::string_view filename,
                                             std::string_view mimeType) {
  sqlite::Statement insert(*db_,
                           "INSERT INTO attachment (guid, original_guid, filename, mime_type, "
                           "transfer_name, transfer_state) VALUES (?, ?, ?, ?, ?, 5)");
  // The GUID uses the table's attachment count plus one: message 42 with 3 attachments already
  // stored gets "at_42_4".
  sqlite::Statement count(*db_, "SELECT COUNT(*) FROM attachment");
  count.step();
  std::string guid = ns::stringWithFormat("at_%d_%d", message, count.int64(0) + 1);
  insert.bind(1, guid);
  // The same value fills original_guid, which is UNIQUE NOT NULL as well.
  insert.bind(2, guid);
  insert.bind(3, filename);
  // An empty MIME type is stored as NULL. The transcript store reads that as "" and classifies the
  // file by its extension.
  if (mimeType.empty()) {
    insert.bindNull(4);
  } else {
    insert.bind(4, mimeType);
  }
  // transfer_name is the file name without its directories.
  insert.bind(5, ns::lastPathComponent(filename));
  if (insert.step() != sqlite::Statement::Step::Done) return -1;
  int64_t attachment = db_->lastInsertRowID();
  sqlite::Statement join(*db_, "INSERT INTO message_attachment_join VALUES (?, ?)");
  join.bind(1, message);
  join.bind(2, attachment);
  sqlite::Statement mark(*db_, "UPDATE message SET cache_has_attachments = 1 WHERE ROWID = ?");
  mark.bind(1, message);
  // The join runs before the mark. If the join fails, the mark is skipped and -1 is returned,
  // though the attachment row remains.
  if (join.step() != sqlite::Statement::Step::Done ||
      mark.step() != sqlite::Statement::Step::Done) {
    return -1;
  }
  return attachment;
}

}  // namespace ck

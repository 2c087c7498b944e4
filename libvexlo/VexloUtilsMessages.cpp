#include "libvexlo/VexloUtilsMessages.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "libvexlo/VXLog.h"
#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VexloUtilsMessageSenders.h"
#include "libvexlo/VexloUtilsMessagesAttachments.h"
#include "platform/chatkit/AttributedBody.h"
#include "platform/chatkit/ChatKitObjects.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/sqlite/DeviceDatabase.h"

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
std::unique_ptr<sqlite::Database> openMessageDatabase(std::string* problem = nullptr) {
  sqlite::OpenStatus status;
  std::string error;
  auto db = sqlite::openDeviceDatabase(kMessageDatabasePath, &status, &error);
  if (status == sqlite::OpenStatus::Missing) {
    if (problem) *problem = "there is no message database";
    return db;
  }
  if (!db) {
    VXLogError("Error while opening the message database. Error: '%s'", error);
    if (problem) *problem = error;
    return db;
  }
  // The sort of a whole conversation spills to temporary files beyond the page cache, so memory
  // stays flat whatever the conversation's length. Reading only; the database is never written.
  db->exec("PRAGMA cache_size = -8192");
  return db;
}

// The tables every query here needs, and what their absence means to a person.
std::optional<std::string> layoutProblem(sqlite::Database& db) {
  sqlite::Query tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
  if (!tables.ok()) return tables.errorMessage();
  std::vector<std::string> found;
  sqlite::Statement::Step step;
  while ((step = tables.step()) == sqlite::Statement::Step::Row) {
    if (auto name = tables.statement().text(0)) found.emplace_back(*name);
  }
  if (step == sqlite::Statement::Step::Error) return tables.errorMessage();
  auto has = [&](std::string_view name) {
    return std::find(found.begin(), found.end(), name) != found.end();
  };
  if (!has("message")) return std::string("it has no message table; is it a message database?");
  if (!has("chat_message_join")) return std::string(kOldMessageDatabase);
  for (const char* table : {"chat", "handle", "chat_handle_join"}) {
    if (!has(table)) return ns::stringWithFormat("it has no %@ table", std::string(table));
  }
  return std::nullopt;
}

ns::Array guidArray(const std::vector<std::string>& guids) {
  ns::Array array;
  array.reserve(guids.size());
  for (const std::string& guid : guids) array.push_back(guid);
  return array;
}

constexpr const char* kConversationStatement =
    "SELECT message_guid, text, date, is_from_me, id, cache_has_attachments, filename, "
    "attributedBody, MESSAGE_ROWID from (SELECT * FROM ((SELECT m.ROWID as MESSAGE_ROWID, m.guid "
    "as "
    "message_guid, m.text, m.date, m.handle_id, m.is_from_me, m.cache_has_attachments, "
    "m.attributedBody FROM message m WHERE ROWID in (SELECT message_id FROM chat_message_join "
    "WHERE chat_id in (select ROWID FROM chat WHERE %@)) ORDER BY m.date %@) LEFT JOIN handle h "
    "on handle_id=h.ROWID) LEFT JOIN message_attachment_join mj on MESSAGE_ROWID=mj.message_id) "
    "LEFT JOIN attachment a on a.ROWID=attachment_id %@";

// SQLite flattens the inner selection into the joins and drops its ORDER BY, so the order is
// stated where it counts: on the outer selection.
constexpr const char* kConversationOrder = " ORDER BY date %@, MESSAGE_ROWID %@, attachment_id ASC";

// One row of the conversation's statement, copied out of SQLite.
struct MessageRow {
  int64_t rowID = 0;
  std::optional<std::string> guid;
  std::string text;
  int64_t date = 0;
  int64_t isFromMe = 0;
  std::optional<std::string> handle;
  int64_t cacheHasAttachments = 0;
  std::optional<std::string> filename;
};

// The rows of one conversation read as records, one at a time: the statement stays open between
// rows, so records are made as the reader asks for them and nothing else is kept.
class ConversationRows {
 public:
  ConversationRows(const ck::CKConversation& conversation,
                   const std::vector<std::string>& excludedGuids, int64_t order)
      : conversation_(conversation), excluded_(excludedGuids), order_(order) {}

  // Opens the database and starts the statement. False with *problem when it cannot.
  bool start(std::string* problem) {
    const std::vector<std::string>& guids = conversation_.chat().guids;
    db_ = openMessageDatabase(problem);
    if (!db_) return false;
    if (auto layout = layoutProblem(*db_)) {
      VXLogError("Error while reading the message database: %@", *layout);
      *problem = *layout;
      return false;
    }
    const char* direction = order_ == 1 ? "DESC" : "ASC";
    std::string sql = ns::stringWithFormat(kConversationStatement, chatFilter(guids.size()),
                                           direction, exclusionClause(excluded_.size())) +
                      ns::stringWithFormat(kConversationOrder, direction, direction);
    VXLogLine("********** sqlStatement => %@", sql);
    query_.emplace(*db_, sql);
    if (!query_->ok()) {
      *problem = query_->errorMessage();
      return false;
    }
    int parameter = 1;
    sqlite::Statement& statement = query_->statement();
    for (const std::string& guid : guids) statement.bind(parameter++, guid);
    for (const std::string& guid : excluded_) statement.bind(parameter++, guid);
    return true;
  }

  // Copies the next message that has text out of the statement. A message with attachments
  // gives its attachment rows, then (when words were sent with them) one row of those words. False
  // at the end, or on a read error (then *problem says what SQLite reported and the rows so far
  // are not the whole conversation).
  bool nextRow(MessageRow& row, std::string* problem) {
    if (ahead_) {
      row = std::move(*ahead_);
      ahead_.reset();
      return true;
    }
    MessageRow current;
    if (!nextStatementRow(current, problem)) {
      if (failed_ || !words_) return false;
      row = std::move(*words_);
      words_.reset();
      return true;
    }
    std::optional<MessageRow> words;
    if (current.filename && !(words_ && words_->rowID == current.rowID)) {
      std::string text = ck::textBesideAttachments(current.text);
      if (!text.empty()) {
        words = current;
        words->text = std::move(text);
        words->filename.reset();
      }
    }
    if (words_ && words_->rowID != current.rowID) {
      // The previous message's attachments are all out: its words come before this row.
      row = std::move(*words_);
      words_ = std::move(words);
      ahead_ = std::move(current);
      return true;
    }
    if (words) words_ = std::move(words);
    row = std::move(current);
    return true;
  }

  // Fills record with the next message that has text; nextRow's rules.
  bool next(ns::Dictionary& record, std::string* problem) {
    MessageRow row;
    if (!nextRow(row, problem)) return false;
    makeRecord(row, record);
    return true;
  }

  // The record of a row, which gives up its text (a message may be tens of megabytes) and GUID.
  // Rows may be read on one thread and made into records on another, one thread at a time.
  void makeRecord(MessageRow& row, ns::Dictionary& record) {
    record.clear();
    record.reserve(8);  // every key a record can have
    if (row.guid) record.set("guid", std::move(*row.guid));
    record.set("Text", std::move(row.text));
    record.set("Date", messageDate(row.date));
    record.set("is_from_me", row.isFromMe);
    if (!senders_) senders_.emplace(conversation_);
    if (row.isFromMe > 0) {
      record.set("Name", senders_->ownName());
    } else if (row.handle) {
      const MessageSender& sender = senders_->resolve(*row.handle);
      record.set("Name", sender.name);
      if (sender.label) record.set("label", *sender.label);
    }
    record.set("cache_has_attachments", row.cacheHasAttachments);
    noteAttachments(row);
    // The row comes from the attachment table: the record stands for that file.
    if (row.filename) VXSetAttachment(record, attachmentPath(*row.filename));
  }

  // Takes what a row tells about the conversation's attachments into the two flags.
  void noteAttachments(const MessageRow& row) {
    if (row.cacheHasAttachments > 0) hasAttachments_ = true;
    if (row.filename && !hasMultiMediaAttachments_) {
      std::string extension = ns::pathExtension(attachmentPath(*row.filename));
      hasMultiMediaAttachments_ = !isImageOrPDFExtension(extension);
      VXLogLine("hasMultiMediaAttachments: %d for fileExtension: %@",
                hasMultiMediaAttachments_ ? 1 : 0, extension);
    }
  }

  bool failed() const { return failed_; }
  bool hasAttachments() const { return hasAttachments_; }
  bool hasMultiMediaAttachments() const { return hasMultiMediaAttachments_; }

 private:
  // The statement's next row that has text, copied out.
  bool nextStatementRow(MessageRow& row, std::string* problem) {
    sqlite::Statement& statement = query_->statement();
    // A finished statement would start over if stepped again.
    while (!ended_) {
      sqlite::Statement::Step step = query_->step();
      if (step == sqlite::Statement::Step::Done) break;
      if (step == sqlite::Statement::Step::Error) {
        *problem = query_->errorMessage();
        failed_ = true;
        break;
      }
      if (auto text = statement.text(1)) {
        row.text.assign(*text);
      } else {
        // Newer systems keep some messages only as an archived attributed string; rows with
        // neither (a group renamed, a member added) are no messages to report.
        auto body = statement.blob(7);
        std::optional<std::string> decoded;
        if (body) decoded = ck::attributedBodyText(body->data(), body->size());
        if (!decoded) continue;
        row.text = std::move(*decoded);
      }
      row.guid = optionalText(statement, 0);
      row.date = statement.int64(2);
      row.isFromMe = statement.int64(3);
      row.handle = optionalText(statement, 4);
      row.cacheHasAttachments = statement.int64(5);
      row.filename = optionalText(statement, 6);
      row.rowID = statement.int64(8);
      return true;
    }
    ended_ = true;
    return false;
  }

  static std::optional<std::string> optionalText(sqlite::Statement& statement, int column) {
    auto text = statement.text(column);
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
  }

  const ck::CKConversation& conversation_;
  const std::vector<std::string>& excluded_;
  int64_t order_;
  std::unique_ptr<sqlite::Database> db_;
  std::optional<MessageSenders> senders_;
  std::optional<sqlite::Query> query_;
  std::optional<MessageRow> words_;  // the words of the message whose attachments are being read
  std::optional<MessageRow> ahead_;  // a row read while handing out the words before it
  bool failed_ = false;
  bool ended_ = false;
  bool hasAttachments_ = false;
  bool hasMultiMediaAttachments_ = false;
};

// Batches of rows or records on their way from one thread to the next.
constexpr size_t kBatchSize = 512;
constexpr size_t kBatchesAhead = 4;

template <class Item>
class Batches {
 public:
  // Hands a batch over (leaving batch empty); waits while kBatchesAhead wait. False once the
  // taker stopped.
  bool put(std::vector<Item>& batch) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return stopped_ || waiting_.size() < kBatchesAhead; });
    if (stopped_) return false;
    waiting_.push_back(std::move(batch));
    batch.clear();
    batch.reserve(kBatchSize);
    ready_.notify_one();
    return true;
  }
  // No more batches will come.
  void finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    ready_.notify_one();
  }
  // The next batch; false when all were taken and no more will come.
  bool take(std::vector<Item>& batch) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return finished_ || !waiting_.empty(); });
    if (waiting_.empty()) return false;
    batch = std::move(waiting_.front());
    waiting_.pop_front();
    space_.notify_one();
    return true;
  }
  // The taker wants no more: the putter stops at its next batch.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    waiting_.clear();
    space_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_, space_;
  std::deque<std::vector<Item>> waiting_;  // guarded by mutex_
  bool finished_ = false;                  // guarded by mutex_
  bool stopped_ = false;                   // guarded by mutex_
};

// The whole-conversation road's records for the report engine, read when the engine asks.
class ConversationSource : public VXRecordSource {
 public:
  ConversationSource(std::shared_ptr<const ck::CKConversation> conversation,
                     std::vector<std::string> excludedGuids, int64_t order)
      : conversation_(std::move(conversation)),
        excluded_(std::move(excludedGuids)),
        order_(order) {}

  bool forEachRecord(const Visitor& visit, ns::Error* error) override {
    VXLogInfo("Getting all messages for GUIDs => %@", guidArray(conversation_->chat().guids));
    ConversationRows rows(*conversation_, excluded_, order_);
    std::string problem;
    bool read = rows.start(&problem);
    if (read) {
      // Reading, making records and writing overlap, each on a thread of its own: stepping the
      // statement alone takes as long as SQLite's shell takes for the whole query. At most
      // kBatchesAhead batches wait between two threads, so memory stays flat.
      Batches<MessageRow> rowBatches;
      Batches<ns::Dictionary> recordBatches;
      std::thread reader([&] {
        std::vector<MessageRow> batch;
        MessageRow row;
        while (rows.nextRow(row, &problem)) {
          batch.push_back(std::move(row));
          if (batch.size() == kBatchSize && !rowBatches.put(batch)) break;
        }
        if (!batch.empty()) rowBatches.put(batch);
        rowBatches.finish();
      });
      std::thread maker([&] {
        std::vector<MessageRow> raw;
        std::vector<ns::Dictionary> records;
        bool taken = true;
        while (taken && rowBatches.take(raw)) {
          records.resize(raw.size());
          for (size_t i = 0; i < raw.size(); ++i) rows.makeRecord(raw[i], records[i]);
          taken = recordBatches.put(records);
        }
        // The writer stopped: the reader stops at its next batch.
        rowBatches.stop();
        recordBatches.finish();
      });
      std::vector<ns::Dictionary> batch;
      bool going = true;
      while (going && recordBatches.take(batch)) {
        for (const ns::Dictionary& each : batch) {
          if (!visit(each)) {
            going = false;
            break;
          }
        }
      }
      recordBatches.stop();
      maker.join();
      reader.join();
      read = going ? !rows.failed() : true;
    }
    if (!read && error) {
      *error = ns::Error::withMessage(
          kMessageDatabaseError,
          ns::stringWithFormat("The message database could not be read: %@", problem));
    }
    return read;
  }

  std::string description() const override {
    return ns::stringWithFormat("<messages of %@>", conversation_->displayName());
  }

 private:
  std::shared_ptr<const ck::CKConversation> conversation_;
  std::vector<std::string> excluded_;
  int64_t order_;
};

// The whole conversation as the report screen holds it: counted, read when the report is written.
class CountedConversation : public VXCountedRecordSource {
 public:
  CountedConversation(std::shared_ptr<const ck::CKConversation> conversation,
                      std::vector<std::string> excludedGuids, int64_t count, bool newestFirst)
      : conversation_(std::move(conversation)),
        excluded_(std::move(excludedGuids)),
        count_(count),
        newestFirst_(newestFirst) {}

  bool forEachRecord(const Visitor& visit, ns::Error* error) override {
    return ConversationSource(conversation_, excluded_, newestFirst_ ? 1 : 0)
        .forEachRecord(visit, error);
  }
  int64_t recordCount() const override { return count_; }
  std::shared_ptr<VXRecordSource> inDateOrder(bool newestFirst) const override {
    return std::make_shared<CountedConversation>(conversation_, excluded_, count_, newestFirst);
  }
  std::string description() const override {
    return ns::stringWithFormat("<%ld messages of %@>", count_, conversation_->displayName());
  }

 private:
  std::shared_ptr<const ck::CKConversation> conversation_;
  std::vector<std::string> excluded_;
  int64_t count_;
  bool newestFirst_;
};

}  // namespace

std::optional<ConversationSurvey> surveyConversation(
    std::shared_ptr<const ck::CKConversation> conversation,
    std::vector<std::string> excludedGuids) {
  VXLogInfo("Getting all messages for GUIDs => %@", guidArray(conversation->chat().guids));
  ConversationRows rows(*conversation, excludedGuids, 1);
  std::string problem;
  if (!rows.start(&problem)) return std::nullopt;
  int64_t count = 0;
  MessageRow row;
  while (rows.nextRow(row, &problem)) {
    rows.noteAttachments(row);
    VXProgress::tick(++count);
  }
  // A conversation with messages missing would pass for the whole one.
  if (rows.failed()) return std::nullopt;
  ConversationSurvey survey;
  survey.records = std::make_shared<CountedConversation>(std::move(conversation),
                                                         std::move(excludedGuids), count, true);
  survey.hasAttachments = rows.hasAttachments();
  survey.hasMultiMediaAttachments = rows.hasMultiMediaAttachments();
  return survey;
}

ns::Date messageDate(int64_t stored) {
  // Whole seconds, truncated: a message of 23:59:59.999999999 stays in its minute, day and year.
  constexpr int64_t kNanosecondsAbove = 100000000000;
  constexpr int64_t kBillion = 1000000000;
  int64_t seconds = stored > kNanosecondsAbove ? stored / kBillion : stored;
  return ns::Date::fromReferenceDate(static_cast<double>(seconds));
}

std::optional<std::string> messageDatabaseProblem() {
  std::string problem;
  auto db = openMessageDatabase(&problem);
  if (!db) return problem;
  return layoutProblem(*db);
}

int64_t totalMessageCount(const ck::CKConversation& conversation) {
  auto db = openMessageDatabase();
  if (!db) return 0;
  const std::vector<std::string>& guids = conversation.chat().guids;
  std::string sql = ns::stringWithFormat(
      "SELECT count (*) as count FROM message m WHERE ROWID in (SELECT message_id FROM "
      "chat_message_join WHERE chat_id in (select ROWID FROM chat WHERE %@))",
      chatFilter(guids.size()));
  sqlite::Query query(*db, sql);
  if (!query.ok()) return 0;
  for (size_t i = 0; i < guids.size(); ++i) {
    query.statement().bind(static_cast<int>(i + 1), guids[i]);
  }
  return query.step() == sqlite::Statement::Step::Row ? query.statement().int64(0) : 0;
}

void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids,
                                const MessagesCompletion& completion) {
  allMessagesForConversation(conversation, excludedGuids, 1, completion);
}

void allMessagesForConversation(const ck::CKConversation& conversation,
                                const std::vector<std::string>& excludedGuids, int64_t order,
                                const MessagesCompletion& completion) {
  VXLogInfo("Getting all messages for GUIDs => %@", guidArray(conversation.chat().guids));
  ns::Array records;
  ConversationRows rows(conversation, excludedGuids, order);
  std::string problem;
  if (rows.start(&problem)) {
    ns::Dictionary record;
    while (rows.next(record, &problem)) {
      records.push_back(std::move(record));
      VXProgress::tick(static_cast<int64_t>(records.size()));
    }
    // A conversation with messages missing would pass for the whole one: deliver none, so the
    // caller says it could not load them.
    if (rows.failed()) records.clear();
  }
  if (completion) completion(records, rows.hasAttachments(), rows.hasMultiMediaAttachments());
}

std::shared_ptr<VXRecordSource> messageRecordSource(
    std::shared_ptr<const ck::CKConversation> conversation, std::vector<std::string> excludedGuids,
    SortOrder order) {
  return std::make_shared<ConversationSource>(std::move(conversation), std::move(excludedGuids),
                                              VXSortOrderCode(order));
}

}  // namespace VexloUtils

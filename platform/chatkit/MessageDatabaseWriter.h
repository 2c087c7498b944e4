// Writes a message database in the phone's own schema (sms.db): chats, handles, messages with
// their dates as the phone stores them, attachments, and the join tables between them.
// Tests and the demo device build their conversations with it; the benchmark fills it with a
// million messages inside one transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/sqlite/Database.h"

namespace ck {

inline constexpr const char* kMessageDatabasePath = "/var/mobile/Library/SMS/sms.db";

// Chat styles of the chat table.
inline constexpr int kChatStyleGroup = 43;
inline constexpr int kChatStyleOneToOne = 45;

// How message dates are stored: nanoseconds since 2001 on current systems, seconds since 2001 on
// systems before 11.
enum class DateUnit { Nanoseconds, Seconds };

// The stored form of a date.
int64_t storedDate(ns::Date date, DateUnit unit);

class MessageDatabaseWriter {
 public:
  // Creates (or opens) the database at a device path in WAL mode with every table and index of
  // the schema. Null on failure, with SQLite's message in *error.
  static std::unique_ptr<MessageDatabaseWriter> create(
      std::string_view devicePath = kMessageDatabasePath, DateUnit unit = DateUnit::Nanoseconds,
      std::string* error = nullptr);

  // A sender's address ("+15551234567" or an e-mail address) on a service ("SMS", "iMessage").
  int64_t addHandle(std::string_view id, std::string_view service = "iMessage");
  // A chat with its participants. The chat identifier is the handle's id for one-to-one chats.
  int64_t addChat(std::string_view guid, std::string_view chatIdentifier, std::string_view service,
                  int style, const std::vector<int64_t>& handles,
                  std::string_view displayName = {});

  struct Message {
    std::string guid;
    std::optional<std::string> text;
    ns::Date date;
    int64_t handle = 0;  // 0 for own messages in one-to-one chats
    bool isFromMe = false;
    std::string service = "iMessage";
  };
  // Adds a message to a chat; returns its ROWID or -1.
  int64_t addMessage(int64_t chat, const Message& message);
  // Adds a message with a raw stored date (odd values, old systems).
  int64_t addMessageWithStoredDate(int64_t chat, const Message& message, int64_t storedDate);
  // Adds an attachment to a message and marks the message as having attachments. The file name
  // is stored as given, in the phone's "~/Library/SMS/Attachments/..." form.
  int64_t addAttachment(int64_t message, std::string_view filename, std::string_view mimeType = {});

  bool begin() { return db_->exec("BEGIN"); }
  bool commit() { return db_->exec("COMMIT"); }
  sqlite::Database& database() { return *db_; }
  DateUnit dateUnit() const { return unit_; }

 private:
  MessageDatabaseWriter(std::unique_ptr<sqlite::Database> db, DateUnit unit);
  std::unique_ptr<sqlite::Database> db_;
  DateUnit unit_;
  sqlite::Statement insertMessage_;
  sqlite::Statement joinMessage_;
};

}  // namespace ck

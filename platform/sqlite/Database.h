// A thin RAII wrapper over the SQLite C API. No exceptions: every operation reports failure
// through its result, and errorMessage() gives the database's own text.
//
// A Database and its Statements belong to one thread at a time; SQLite is built serialized, but
// the product opens one connection per operation and never shares it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite {

class Database {
 public:
  enum class Mode { ReadOnly, ReadWriteCreate };

  // Opens the file at a host path. Read-only connections wait up to busyTimeoutMs for a writer's
  // lock. On failure the result is null and *error (when given) holds SQLite's message; the
  // handle SQLite allocated on the failed open is closed here.
  static std::unique_ptr<Database> open(const std::string& hostPath, Mode mode,
                                        int busyTimeoutMs = 2000, std::string* error = nullptr);
  // Creates (or opens) a database for writing in WAL mode, as the phone keeps its databases, and
  // runs the schema's statements. Null on failure, with SQLite's message in *error.
  static std::unique_ptr<Database> createWithSchema(const std::string& hostPath,
                                                    std::string_view schema,
                                                    std::string* error = nullptr);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs statements without results (schema, pragmas, transactions). False on error.
  bool exec(std::string_view sql);
  std::string errorMessage() const;
  int64_t lastInsertRowID() const;
  sqlite3* handle() const { return db_; }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
  int busyTimeoutMs_ =
      0;  // read by the busy handler, which SQLite calls on this connection's thread
};

class Statement {
 public:
  enum class Step { Row, Done, Error };

  // Prepares sql on db; ok() tells whether it worked (the database's message says why not).
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }

  // Parameters count from 1. False when the index is out of range or the statement failed.
  bool bind(int index, int64_t value);
  bool bind(int index, double value);
  bool bind(int index, std::string_view text);
  bool bindNull(int index);
  bool bindBlob(int index, std::span<const uint8_t> bytes);
  // Clears the results of the last run so the statement can run again with new bindings.
  void reset();

  // Advances to the next row. A busy database is waited for by the connection's busy timeout;
  // after Error or Done, further steps are the caller's mistake, not retried here.
  Step step();

  int columnCount() const;
  bool isNull(int column) const;
  int64_t int64(int column) const;
  double real(int column) const;
  // The column's text, valid until the next step or reset; nullopt for NULL.
  std::optional<std::string_view> text(int column) const;
  // The column's bytes, valid until the next step or reset; nullopt for NULL.
  std::optional<std::span<const uint8_t>> blob(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace sqlite

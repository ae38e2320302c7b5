// Small RAII helpers over SQLite for the service's store: one prepared statement with bound
// values (kept prepared per connection once the store caches that connection's statements), and
// a write transaction rolled back unless committed. Storage errors throw
// std::runtime_error, which the routes answer as an internal error.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/sqlite_store.h"

namespace dd::services {

// The statements prepared once on each of the store's connections, by their text. A connection
// is used by one thread at a time (the writer under its mutex, a reader by its lease), so an
// entry is taken and given back under the registry's lock only; a statement already taken (the
// same text twice at once on one connection) is prepared afresh and finalized after use.
class SqlStatementCache {
 public:
  struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool taken = false;
  };
  // Caches the statements of `db` from now on.
  static void Enable(sqlite3* db) {
    std::lock_guard lock(Mutex());
    Map().try_emplace(db);
  }
  // Finalizes the cached statements of `db`; called before the connection closes.
  static void Disable(sqlite3* db) {
    std::lock_guard lock(Mutex());
    auto it = Map().find(db);
    if (it == Map().end()) return;
    for (auto& [sql, e] : it->second) sqlite3_finalize(e.stmt);
    Map().erase(it);
  }
  // The cached statement for `sql` on `db`, marked taken; nullptr when not cached or taken.
  static Entry* Take(sqlite3* db, const char* sql) {
    std::lock_guard lock(Mutex());
    auto it = Map().find(db);
    if (it == Map().end()) return nullptr;
    Entry& e = it->second[sql];
    if (e.taken) return nullptr;
    if (!e.stmt && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &e.stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(e.stmt);
      e.stmt = nullptr;
      return nullptr;  // prepared afresh by the caller, which reports the error
    }
    e.taken = true;
    return &e;
  }
  static void Give(Entry* e) {
    sqlite3_reset(e->stmt);
    sqlite3_clear_bindings(e->stmt);
    std::lock_guard lock(Mutex());
    e->taken = false;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::unordered_map<sqlite3*, std::unordered_map<std::string, Entry>>& Map() {
    static std::unordered_map<sqlite3*, std::unordered_map<std::string, Entry>> m;
    return m;
  }
};

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql) : db_(db), cached_(SqlStatementCache::Take(db, sql)) {
    if (cached_) {
      stmt_ = cached_->stmt;
      return;
    }
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail("prepare");
  }
  SqlStatement(sqlite3* db, const std::string& sql) : SqlStatement(db, sql.c_str()) {}
  ~SqlStatement() {
    if (cached_) SqlStatementCache::Give(cached_);
    else sqlite3_finalize(stmt_);
  }
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  SqlStatement& Bind(int i, std::int64_t v) {
    if (sqlite3_bind_int64(stmt_, i, v) != SQLITE_OK) Fail("bind");
    return *this;
  }
  SqlStatement& BindText(int i, const std::string& v) {
    if (sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail("bind");
    return *this;
  }
  // Empty text binds NULL, so that unique columns allow many rows without one.
  SqlStatement& BindTextOrNull(int i, const std::string& v) {
    if (v.empty()) {
      if (sqlite3_bind_null(stmt_, i) != SQLITE_OK) Fail("bind");
      return *this;
    }
    return BindText(i, v);
  }
  // True while a row is there.
  bool Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail("step");
  }
  // False on a unique-constraint conflict, true when done.
  bool StepUnique() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) return true;
    if (rc == SQLITE_CONSTRAINT) return false;
    Fail("step");
  }
  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    auto p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string("storage ") + what + " failed: " + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  SqlStatementCache::Entry* cached_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class SqlTransaction {
 public:
  explicit SqlTransaction(sqlite3* db) : db_(db) { Run("BEGIN IMMEDIATE"); }
  ~SqlTransaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  void Commit() {
    Run("COMMIT");
    done_ = true;
  }

 private:
  void Run(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("storage transaction failed: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  bool done_ = false;
};

// The reader connections of a store: a reader is taken for one call and given back; a call
// finding none free waits for one.
class SqliteStore::Pool {
 public:
  explicit Pool(std::vector<sqlite3*> connections) : all_(connections), free_(std::move(connections)) {
    for (auto* db : all_) SqlStatementCache::Enable(db);
  }
  ~Pool() {
    for (auto* db : all_) {
      SqlStatementCache::Disable(db);
      sqlite3_close(db);
    }
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  class Lease {
   public:
    explicit Lease(Pool& pool) : pool_(pool) {
      std::unique_lock lock(pool_.mutex_);
      pool_.wake_.wait(lock, [this] { return !pool_.free_.empty(); });
      db_ = pool_.free_.back();
      pool_.free_.pop_back();
    }
    ~Lease() {
      {
        std::lock_guard lock(pool_.mutex_);
        pool_.free_.push_back(db_);
      }
      pool_.wake_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    sqlite3* get() const { return db_; }

   private:
    Pool& pool_;
    sqlite3* db_ = nullptr;
  };

 private:
  std::vector<sqlite3*> all_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<sqlite3*> free_;
};

}  // namespace dd::services

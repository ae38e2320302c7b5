// Small RAII helpers over SQLite for the service's store: one prepared statement with bound
// values, and a write transaction rolled back unless committed. Storage errors throw
// std::runtime_error, which the routes answer as an internal error.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/store.h"

namespace dd::services {

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail("prepare");
  }
  SqlStatement(sqlite3* db, const std::string& sql) : SqlStatement(db, sql.c_str()) {}
  ~SqlStatement() { sqlite3_finalize(stmt_); }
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
class Store::Pool {
 public:
  explicit Pool(std::vector<sqlite3*> connections) : all_(connections), free_(std::move(connections)) {}
  ~Pool() {
    for (auto* db : all_) sqlite3_close(db);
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

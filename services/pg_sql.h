// Small RAII helpers over libpq for the PostgreSQL store: a result, text parameters, the named
// statements every connection prepares once, a transaction rolled back unless committed, and
// the pool of connections. Failures throw std::runtime_error; a unique-key conflict throws
// PgUniqueViolation, which the store turns into "taken".
#pragma once

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/pg_store.h"

namespace dd::services::pg {

struct UniqueViolation : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The statements, prepared under their index's name ("s0", "s1" ...) on every connection.
enum class Sql : int {
  FindById, FindByEmail, FindByPhone, FindVisitorByDevice, IssueId, InsertRegistered, InsertVisitor, ExpireVisitors,
  DeleteAccount, DropExpiredSessions, InsertSession, TrimSessions, TouchAccount, HasLiveSession, RefreshSession,
  EndSessions, PutResetCode, TakeResetTry, DropSpentResetCode, UseResetCode, SetPassword, Gems, SetGems, AddGems,
  InsertOrder, FindOrder, SettleOrder, UnclaimedOrders, PaidOrders, ClaimOrder, GrantGems, InsertPurchase,
  FindPurchase, ConsumePurchase, AcceptEnvelope, DropEnvelopes, QueueMail, DropSpentMail, TakeMail, MailSent,
  NextMailDue, UnconsumedPurchases,
  Count
};
const char* SqlText(Sql s);
// The schema versions, in order; each runs once in the transaction that records it.
const std::vector<const char*>& Migrations();

class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  int Rows() const { return PQntuples(r_); }
  bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  std::string Text(int row, int col) const { return IsNull(row, col) ? std::string() : PQgetvalue(r_, row, col); }
  std::int64_t Int(int row, int col) const { return IsNull(row, col) ? 0 : std::stoll(PQgetvalue(r_, row, col)); }
  // The rows an INSERT, UPDATE or DELETE touched.
  int Affected() const {
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::stoi(n) : 0;
  }

 private:
  PGresult* r_;
};

// Parameters in text form; an empty optional text binds NULL.
class Params {
 public:
  Params& Int(std::int64_t v) {
    values_.push_back(std::to_string(v));
    nulls_.push_back(false);
    return *this;
  }
  Params& Text(const std::string& v) {
    values_.push_back(v);
    nulls_.push_back(false);
    return *this;
  }
  Params& TextOrNull(const std::string& v) {
    values_.push_back(v);
    nulls_.push_back(v.empty());
    return *this;
  }
  std::vector<const char*> Pointers() const {
    std::vector<const char*> out;
    for (std::size_t i = 0; i < values_.size(); ++i) out.push_back(nulls_[i] ? nullptr : values_[i].c_str());
    return out;
  }

 private:
  std::vector<std::string> values_;
  std::vector<bool> nulls_;
};

// Runs a prepared statement; throws on failure.
Result Run(PGconn* db, Sql statement, const Params& params = Params());
// Runs plain SQL (no parameters); throws on failure.
void Exec(PGconn* db, const char* sql);

// BEGIN ... COMMIT, rolled back when left by an exception or an early return.
class Transaction {
 public:
  explicit Transaction(PGconn* db) : db_(db) { Exec(db_, "BEGIN"); }
  ~Transaction() {
    if (!done_) PQclear(PQexec(db_, "ROLLBACK"));
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  PGconn* db_;
  bool done_ = false;
};

// Connects and prepares every statement; nothing, with the reason, when it cannot.
PGconn* Connect(const std::string& connection, std::string& error);

}  // namespace dd::services::pg

namespace dd::services {

// The connections of a PostgreSQL store: one is taken for one call and given back; a call
// finding none free waits for one. A connection found broken is reset and prepared again.
class PgStore::Pool {
 public:
  Pool(std::string connection, std::vector<PGconn*> connections)
      : connection_(std::move(connection)), all_(connections), free_(std::move(connections)) {}
  ~Pool() {
    for (auto* db : all_) PQfinish(db);
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  class Lease {
   public:
    explicit Lease(Pool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return db_; }

   private:
    Pool& pool_;
    PGconn* db_ = nullptr;
  };

 private:
  std::string connection_;
  std::vector<PGconn*> all_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<PGconn*> free_;
};

}  // namespace dd::services

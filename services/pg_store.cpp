// The PostgreSQL store: connecting, migrating, the pool, and the statements run.
#include "services/pg_store.h"

#include <algorithm>
#include <set>

#include "platform/net/crypto.h"
#include "services/credentials.h"
#include "services/pg_sql.h"

namespace dd::services {

namespace pg {

// CreateSession keeps this many sessions of an account, the highest ids. With eight live ones, a
// ninth sign-in inserts its row and then the trim removes the oldest.
constexpr int kSessionsKept = 8;

namespace {

// The advisory lock processes take to migrate one at a time.
constexpr const char* kMigrationLock = "SELECT pg_advisory_lock(7346021)";
// The lock belongs to the database session, not to a transaction, so COMMIT and ROLLBACK leave it
// held. It has to be released on the connection that took it, with the same key.
constexpr const char* kMigrationUnlock = "SELECT pg_advisory_unlock(7346021)";

// Takes over the result and frees it before throwing, so callers must not touch r afterwards. The
// state is copied out first because it lives inside the result. 23505 is PostgreSQL's code for a
// unique-key conflict, which callers catch apart from other failures; a null result has no state
// and becomes a plain runtime_error.
[[noreturn]] void Fail(PGconn* db, PGresult* r, const char* what) {
  std::string state = r && PQresultErrorField(r, PG_DIAG_SQLSTATE) ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : "";
  std::string message = std::string("storage ") + what + " failed: " + PQerrorMessage(db);
  PQclear(r);
  if (state == "23505") throw UniqueViolation(message);
  throw std::runtime_error(message);
}

// Prepared statements belong to one connection, so each new one goes through this. The tables must
// already exist, since the server resolves names while preparing. It stops at the first failure
// and leaves closing the connection to the caller.
bool Prepare(PGconn* db, std::string& error) {
  for (int i = 0; i < static_cast<int>(Sql::Count); ++i) {
    std::string name = "s" + std::to_string(i);
    PGresult* r = PQprepare(db, name.c_str(), SqlText(static_cast<Sql>(i)), 0, nullptr);
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) error = "cannot prepare a statement: " + std::string(PQerrorMessage(db));
    PQclear(r);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// The name is built just as Prepare builds it, so the enum value is the only link between call and
// statement. The returned Result owns the rows and frees them.
Result Run(PGconn* db, Sql statement, const Params& params) {
  auto values = params.Pointers();
  std::string name = "s" + std::to_string(static_cast<int>(statement));
  // The pointers lead into the strings held by params, which outlives this call. The null lengths
  // and formats and the final 0 mean text both ways, which is why Result parses numbers from
  // strings.
  PGresult* r = PQexecPrepared(db, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
  auto status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(db, r, "statement");
  return Result(r);
}

// Without parameters PQexec accepts several commands in one string, which lets a whole schema
// version run in one call. It stops at the first command that fails, and the status checked here
// is then that command's.
void Exec(PGconn* db, const char* sql) {
  PGresult* r = PQexec(db, sql);
  auto status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(db, r, "command");
  PQclear(r);
}

// On success the caller owns the connection and must close it or hand it to a pool.
PGconn* Connect(const std::string& connection, std::string& error) {
  PGconn* db = PQconnectdb(connection.c_str());
  if (!db || PQstatus(db) != CONNECTION_OK) {
    // libpq's message names host and database, never the password.
    error = "cannot connect to PostgreSQL: " + std::string(db ? PQerrorMessage(db) : "out of memory");
    while (!error.empty() && error.back() == '\n') error.pop_back();
    // libpq returns an object even for a failed connection, and that must be finished too. The
    // message is copied into error before this, as it belongs to the connection.
    PQfinish(db);
    return nullptr;
  }
  if (!Prepare(db, error)) {
    PQfinish(db);
    return nullptr;
  }
  return db;
}

namespace {

// Brings the schema to the current version under the advisory lock, one transaction a step.
bool Migrate(PGconn* db, std::string& error) {
  try {
    Exec(db, kMigrationLock);
    // Releases the lock on every way out: success, the refusal of a newer schema, or an exception.
    // A step's Transaction lives in the loop below, so it has rolled back before this destructor
    // runs; inside a failed transaction the unlock would be refused.
    struct Unlock {
      PGconn* db;
      ~Unlock() { PQclear(PQexec(db, kMigrationUnlock)); }
    } unlock{db};
    Exec(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // Read only once the lock is held, so a process that waited sees the steps another has just
    // recorded. An empty table gives 0, meaning that every step is still to run.
    PGresult* r = PQexec(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) Fail(db, r, "reading the schema version");
    int version = std::stoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    const auto& steps = Migrations();
    // A database ahead of this program is refused, since its tables may no longer fit the
    // statements here.
    if (version > static_cast<int>(steps.size())) {
      error = "the database is of schema version " + std::to_string(version) + ", newer than this service's " +
              std::to_string(steps.size());
      return false;
    }
    // The version is also the index of the next step. A new database has 0, so step 0 runs and 1
    // is recorded; at the next start v begins at 1, equal to the size, and nothing runs.
    for (int v = version; v < static_cast<int>(steps.size()); ++v) {
      Transaction t(db);
      Exec(db, steps[static_cast<std::size_t>(v)]);
      // Recorded in the step's own transaction. PostgreSQL rolls back table creation as well, so a
      // step that fails halfway leaves neither tables nor a number and can run again.
      Exec(db, ("INSERT INTO schema_version (version) VALUES (" + std::to_string(v + 1) + ")").c_str());
      t.Commit();
    }
    return true;
  } catch (const std::exception& e) {
    error = std::string("cannot bring the PostgreSQL schema up to date: ") + e.what();
    return false;
  }
}

}  // namespace

}  // namespace pg

using pg::Params;
using pg::Result;
using pg::Run;
using pg::Sql;

// Blocks without a time limit until a connection is free. A method that took a second lease while
// holding one could wait for itself, so helpers such as IssueAccountId receive the PGconn instead
// of the pool.
PgStore::Pool::Lease::Lease(Pool& pool) : pool_(pool) {
  std::unique_lock lock(pool_.mutex_);
  pool_.wake_.wait(lock, [this] { return !pool_.free_.empty(); });
  db_ = pool_.free_.back();
  pool_.free_.pop_back();
  // The mutex is given up before the connection is checked, so a slow reconnect holds up this
  // caller and not the others.
  lock.unlock();
  // A connection the server dropped (a restart, a fail-over) is made again, with its statements.
  if (PQstatus(db_) != CONNECTION_OK || PQtransactionStatus(db_) == PQTRANS_UNKNOWN) {
    // PQreset reconnects within the same PGconn, so the pointer kept in the pool's list stays
    // valid. The new server session knows none of the prepared statements, hence the loop below.
    PQreset(db_);
    std::string error;
    for (int i = 0; i < static_cast<int>(Sql::Count); ++i) {
      std::string name = "s" + std::to_string(i);
      PQclear(PQprepare(db_, name.c_str(), pg::SqlText(static_cast<Sql>(i)), 0, nullptr));
    }
  }
}

// Methods declare the Lease before the Transaction, so destruction in reverse order ends the
// transaction before the connection returns here. The other order would let the next caller
// receive it with a transaction still open.
PgStore::Pool::Lease::~Lease() {
  {
    std::lock_guard lock(pool_.mutex_);
    pool_.free_.push_back(db_);
  }
  // Notified after the inner block has released the mutex, so the woken thread can take it at
  // once. One connection came back, so one waiter is enough.
  pool_.wake_.notify_one();
}

using Lease = PgStore::Pool::Lease;

std::unique_ptr<PgStore> PgStore::Open(const std::string& connection, int connections, std::string& error) {
  std::vector<PGconn*> all;
  // Closes the connections opened so far; until the Pool is built at the end, nothing else owns
  // them.
  auto fail = [&] {
    for (auto* db : all) PQfinish(db);
    return nullptr;
  };
  {
    // Migrated first: the pool's statements are prepared against the tables.
    PGconn* setup = PQconnectdb(connection.c_str());
    bool ok = setup && PQstatus(setup) == CONNECTION_OK;
    if (!ok) error = "cannot connect to PostgreSQL: " + std::string(setup ? PQerrorMessage(setup) : "out of memory");
    ok = ok && pg::Migrate(setup, error);
    PQfinish(setup);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    if (!ok) return fail();
  }
  // Zero or a negative count still opens one connection; with an empty pool the first Lease would
  // wait forever.
  for (int i = 0; i < std::max(1, connections); ++i) {
    PGconn* db = pg::Connect(connection, error);
    if (!db) return fail();
    all.push_back(db);
  }
  return std::unique_ptr<PgStore>(new PgStore(std::make_unique<Pool>(connection, std::move(all))));
}

PgStore::PgStore(std::unique_ptr<Pool> pool) : pool_(std::move(pool)) {}
// Defined here because destroying the unique_ptr needs the full definition of Pool, which comes
// from pg_sql.h.
PgStore::~PgStore() = default;

namespace {

// NULL texts come back as empty strings, the reverse of TextOrNull when the account was written.
Account ReadAccount(const Result& r, int row) {
  Account a;
  a.id = r.Int(row, 0);
  a.kind = r.Int(row, 1) == static_cast<int>(AccountKind::Visitor) ? AccountKind::Visitor : AccountKind::Registered;
  a.email = r.Text(row, 2);
  a.phone = r.Text(row, 3);
  a.passwordHash = r.Text(row, 4);
  a.deviceHash = r.Text(row, 5);
  a.createdAt = r.Int(row, 6);
  a.gems = r.Int(row, 7);
  return a;
}

std::optional<Account> OneAccount(const Result& r) {
  if (r.Rows() == 0) return std::nullopt;
  return ReadAccount(r, 0);
}

// A value that is neither Paid nor Failed reads as Pending, so an unknown number is never taken
// for a payment.
OrderStatus StatusOf(std::int64_t v) {
  switch (v) {
    case static_cast<int>(OrderStatus::Paid): return OrderStatus::Paid;
    case static_cast<int>(OrderStatus::Failed): return OrderStatus::Failed;
    default: return OrderStatus::Pending;
  }
}

Order ReadOrder(const Result& r, int row) {
  Order o;
  o.id = r.Text(row, 0);
  o.account = r.Int(row, 1);
  o.goodId = static_cast<int>(r.Int(row, 2));
  o.itemType = static_cast<int>(r.Int(row, 3));
  o.itemCount = r.Int(row, 4);
  o.amountMinor = r.Int(row, 5);
  o.currency = r.Text(row, 6);
  o.usdCents = r.Int(row, 7);
  o.channel = r.Text(row, 8);
  o.title = r.Text(row, 9);
  o.iconUrl = r.Text(row, 10);
  o.tokenHash = r.Text(row, 11);
  o.status = StatusOf(r.Int(row, 12));
  o.createdAt = r.Int(row, 13);
  // Int turns NULL into 0, so the test is needed to keep an unclaimed order apart from one claimed
  // at time 0.
  if (!r.IsNull(row, 14)) o.claimedAt = r.Int(row, 14);
  return o;
}

std::optional<Order> OneOrder(const Result& r) {
  if (r.Rows() == 0) return std::nullopt;
  return ReadOrder(r, 0);
}

// A purchase from the first four columns (id, account, product, time); consumedAt left empty.
StorePurchase ReadPurchase(const Result& r, int row) {
  return StorePurchase{r.Text(row, 0), r.Int(row, 1), r.Text(row, 2), r.Int(row, 3), std::nullopt};
}

std::vector<Order> ReadOrders(const Result& r) {
  std::vector<Order> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadOrder(r, i));
  return out;
}

// A random id of the range, recorded so it is never handed out again. In the caller's
// transaction: the record goes with the account or not at all.
std::int64_t IssueAccountId(PGconn* db) {
  constexpr std::uint64_t kSpan = static_cast<std::uint64_t>(kAccountIdEnd - kFirstRandomAccountId);
  // Repeats until a number is new. The insert does nothing on a conflict, so zero affected rows
  // means the id was issued before, perhaps to an account since deleted: issued_account_ids has no
  // reference to accounts and keeps its rows. Were the range 1000 up to 1500, a draw of 1234 would
  // give 1234 % 500 = 234 and so id 1234.
  for (;;) {
    std::uint64_t r = 0;
    for (auto b : platform::crypto::RandomBytes(8)) r = (r << 8) | b;
    auto id = kFirstRandomAccountId + static_cast<std::int64_t>(r % kSpan);
    if (Run(db, Sql::IssueId, Params().Int(id)).Affected() > 0) return id;
  }
}

}  // namespace

std::optional<Account> PgStore::FindById(std::int64_t id) {
  Lease db(*pool_);
  return OneAccount(Run(db.get(), Sql::FindById, Params().Int(id)));
}

std::optional<Account> PgStore::FindByEmail(const std::string& email) {
  // An empty email is stored as NULL, which equals nothing in SQL, so the answer is known without
  // taking a connection.
  if (email.empty()) return std::nullopt;
  Lease db(*pool_);
  return OneAccount(Run(db.get(), Sql::FindByEmail, Params().Text(email)));
}

std::optional<Account> PgStore::FindByPhone(const std::string& phone) {
  if (phone.empty()) return std::nullopt;
  Lease db(*pool_);
  return OneAccount(Run(db.get(), Sql::FindByPhone, Params().Text(phone)));
}

std::optional<Account> PgStore::FindVisitorByDevice(const std::string& deviceHash) {
  if (deviceHash.empty()) return std::nullopt;
  Lease db(*pool_);
  return OneAccount(Run(db.get(), Sql::FindVisitorByDevice, Params().Text(deviceHash)));
}

std::optional<std::int64_t> PgStore::CreateRegistered(const std::string& email, const std::string& phone,
                                                      const std::string& passwordHash, std::int64_t now) {
  Lease db(*pool_);
  pg::Transaction t(db.get());
  std::int64_t id = IssueAccountId(db.get());
  try {
    Run(db.get(), Sql::InsertRegistered,
        Params().Int(id).TextOrNull(email).TextOrNull(phone).TextOrNull(passwordHash).Int(now));
  } catch (const pg::UniqueViolation&) {
    // The email or phone is taken. The failed insert has already aborted the transaction, so
    // leaving without Commit rolls it back, and the issued id with it. Missing emails and phones
    // are bound as NULL, which a UNIQUE column accepts any number of times.
    return std::nullopt;
  }
  t.Commit();
  return id;
}

std::int64_t PgStore::CreateVisitor(const std::string& deviceHash, std::int64_t now) {
  Lease db(*pool_);
  pg::Transaction t(db.get());
  std::int64_t id = IssueAccountId(db.get());
  Run(db.get(), Sql::InsertVisitor, Params().Int(id).TextOrNull(deviceHash).Int(now));
  t.Commit();
  return id;
}

// Removes visitors last seen before the cutoff, but only those with no gems, orders or purchases.
// One seen exactly at the cutoff stays.
int PgStore::ExpireVisitors(std::int64_t cutoff) {
  Lease db(*pool_);
  return Run(db.get(), Sql::ExpireVisitors, Params().Int(cutoff)).Affected();
}

// The foreign keys cascade, so sessions, orders, purchases and the reset code go with the account.
bool PgStore::DeleteAccount(std::int64_t id) {
  Lease db(*pool_);
  return Run(db.get(), Sql::DeleteAccount, Params().Int(id)).Affected() > 0;
}

std::int64_t PgStore::CreateSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                                    std::int64_t now) {
  Lease db(*pool_);
  pg::Transaction t(db.get());
  Run(db.get(), Sql::DropExpiredSessions, Params().Int(account).Int(now));
  auto r = Run(db.get(), Sql::InsertSession, Params().Int(account).Text(tokenHash).Int(expiresAt).Int(now));
  std::int64_t id = r.Rows() ? r.Int(0, 0) : 0;
  // Must follow the insert: the new row has the highest id and is therefore among those kept.
  Run(db.get(), Sql::TrimSessions, Params().Int(account).Int(pg::kSessionsKept));
  Run(db.get(), Sql::TouchAccount, Params().Int(now).Int(account));
  t.Commit();
  return id;
}

bool PgStore::HasLiveSession(std::int64_t account, std::int64_t now) {
  Lease db(*pool_);
  return Run(db.get(), Sql::HasLiveSession, Params().Int(account).Int(now)).Rows() > 0;
}

// No session id is passed; the newest live session gets the new hash and expiry, so the old
// token's hash is gone. Without a live session nothing changes and last_seen_at is left alone.
bool PgStore::RefreshSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                             std::int64_t now) {
  Lease db(*pool_);
  pg::Transaction t(db.get());
  if (Run(db.get(), Sql::RefreshSession, Params().Text(tokenHash).Int(expiresAt).Int(account).Int(now)).Affected() == 0)
    return false;
  Run(db.get(), Sql::TouchAccount, Params().Int(now).Int(account));
  t.Commit();
  return true;
}

void PgStore::EndSessions(std::int64_t account) {
  Lease db(*pool_);
  Run(db.get(), Sql::EndSessions, Params().Int(account));
}

// There is one row per account, so a new code replaces the old one and sets its attempts back to
// 0.
void PgStore::PutResetCode(std::int64_t account, const std::string& codeHash, std::int64_t expiresAt) {
  Lease db(*pool_);
  Run(db.get(), Sql::PutResetCode, Params().Int(account).Text(codeHash).Int(expiresAt));
}

ResetOutcome PgStore::ResetPassword(std::int64_t account, const std::string& codeHash,
                                    const std::string& newPasswordHash, std::int64_t now, int maxAttempts) {
  Lease db(*pool_);
  // Runs outside a transaction, so the try is counted at once and stays counted however the call
  // ends. The limit is checked in the same update: with maxAttempts 3, the third try returns
  // attempts 3 and a fourth finds no row.
  auto tried = Run(db.get(), Sql::TakeResetTry, Params().Int(account).Int(now).Int(maxAttempts));
  std::optional<std::string> stored;
  std::int64_t attempts = 0;
  if (tried.Rows()) {
    stored = tried.Text(0, 0);
    attempts = tried.Int(0, 1);
  }
  // A missing, expired, used-up or wrong code all give the same outcome. A right code on the last
  // permitted try still passes, because the count matters only after a mismatch.
  if (!stored || !ConstantTimeEqual(*stored, codeHash)) {
    if (!stored || attempts >= maxAttempts)
      Run(db.get(), Sql::DropSpentResetCode, Params().Int(account).Int(now).Int(maxAttempts));
    return ResetOutcome::WrongCode;
  }
  // Removing the code, setting the password and ending all sessions take effect together. If a new
  // code was put in after the try above, the hash no longer matches, the delete touches no row and
  // the password stays.
  pg::Transaction t(db.get());
  // Only the try that removes the code sets the password.
  if (Run(db.get(), Sql::UseResetCode, Params().Int(account).Text(*stored)).Affected() == 0)
    return ResetOutcome::WrongCode;
  Run(db.get(), Sql::SetPassword, Params().TextOrNull(newPasswordHash).Int(account));
  Run(db.get(), Sql::EndSessions, Params().Int(account));
  t.Commit();
  return ResetOutcome::Done;
}

std::optional<std::int64_t> PgStore::Gems(std::int64_t account) {
  Lease db(*pool_);
  auto r = Run(db.get(), Sql::Gems, Params().Int(account));
  // No row means no such account, which differs from an account holding 0.
  if (!r.Rows()) return std::nullopt;
  return r.Int(0, 0);
}

bool PgStore::SetGems(std::int64_t account, std::int64_t gems) {
  Lease db(*pool_);
  return Run(db.get(), Sql::SetGems, Params().Int(gems).Int(account)).Affected() > 0;
}

// The sum is capped inside one update, so concurrent additions are not lost. With 90 gems, delta
// 20 and max 100, 20 >= 100 - 90 holds and the balance becomes 100; with delta 5 it becomes 95.
// Comparing with max - gems avoids forming a sum that could overflow.
std::optional<std::int64_t> PgStore::AddGems(std::int64_t account, std::int64_t delta, std::int64_t max) {
  Lease db(*pool_);
  auto r = Run(db.get(), Sql::AddGems, Params().Int(delta).Int(max).Int(account));
  if (!r.Rows()) return std::nullopt;
  return r.Int(0, 0);
}

bool PgStore::CreateOrder(const Order& o) {
  Lease db(*pool_);
  try {
    Run(db.get(), Sql::InsertOrder,
        Params()
            .Text(o.id)
            .Int(o.account)
            .Int(o.goodId)
            .Int(o.itemType)
            .Int(o.itemCount)
            .Int(o.amountMinor)
            .Text(o.currency)
            .Int(o.usdCents)
            .Text(o.channel)
            .Text(o.title)
            .Text(o.iconUrl)
            .Text(o.tokenHash)
            .Int(o.createdAt));
  } catch (const pg::UniqueViolation&) {
    // The order id is already in use; the existing row is left as it was.
    return false;
  }
  return true;
}

std::optional<Order> PgStore::FindOrder(const std::string& id) {
  Lease db(*pool_);
  return OneOrder(Run(db.get(), Sql::FindOrder, Params().Text(id)));
}

// Only a pending order changes, and the row is then read back, so the caller learns the status
// that holds. Settling as Failed an order already Paid returns Paid.
std::optional<OrderStatus> PgStore::SettleOrder(const std::string& id, OrderStatus to) {
  Lease db(*pool_);
  Run(db.get(), Sql::SettleOrder, Params().Int(static_cast<int>(to)).Text(id));
  auto order = OneOrder(Run(db.get(), Sql::FindOrder, Params().Text(id)));
  if (!order) return std::nullopt;
  return order->status;
}

std::vector<Order> PgStore::UnclaimedOrders(std::int64_t account, int limit) {
  Lease db(*pool_);
  return ReadOrders(Run(db.get(), Sql::UnclaimedOrders, Params().Int(account).Int(limit)));
}

std::vector<Order> PgStore::PaidOrders(std::int64_t account, int limit) {
  Lease db(*pool_);
  return ReadOrders(Run(db.get(), Sql::PaidOrders, Params().Int(account).Int(limit)));
}

ClaimResult PgStore::Claim(std::int64_t account, const std::vector<std::string>& ids, std::int64_t now,
                           std::int64_t maxGems) {
  Lease db(*pool_);
  pg::Transaction t(db.get());
  ClaimResult result;
  std::vector<Order> orders;
  // An id given twice is looked at once, so it cannot appear twice in the result.
  std::set<std::string> seen;
  // Every id is checked before anything is written, so one unknown, foreign or unpaid order
  // refuses the whole claim. Orders claimed earlier are passed over without an error, which lets a
  // caller repeat a claim and get an empty grant.
  for (const auto& id : ids) {
    if (!seen.insert(id).second) continue;
    auto found = OneOrder(Run(db.get(), Sql::FindOrder, Params().Text(id)));
    if (!found) return {ClaimOutcome::NoSuchOrder, {}};
    Order order = std::move(*found);
    if (order.account != account) return {ClaimOutcome::NotYours, {}};
    if (order.status != OrderStatus::Paid) return {ClaimOutcome::NotPaid, {}};
    if (!order.claimedAt) orders.push_back(std::move(order));
  }
  for (auto& order : orders) {
    // The conditional update decides: of claims racing on one order, one sets it.
    if (Run(db.get(), Sql::ClaimOrder, Params().Int(now).Text(order.id)).Affected() == 0) continue;
    // Only item type 1 adds to the gem balance, capped at maxGems; other types are just reported
    // in granted. The credit shares the transaction with the claim mark, so neither is stored
    // without the other.
    if (order.itemType == 1 && order.itemCount > 0)
      Run(db.get(), Sql::GrantGems, Params().Int(order.itemCount).Int(maxGems).Int(account));
    order.claimedAt = now;
    result.granted.push_back(std::move(order));
  }
  t.Commit();
  return result;
}

bool PgStore::CreatePurchase(const StorePurchase& p) {
  Lease db(*pool_);
  try {
    Run(db.get(), Sql::InsertPurchase, Params().Text(p.transactionId).Int(p.account).Text(p.productId).Int(p.purchasedAt));
  } catch (const pg::UniqueViolation&) {
    // The transaction id is the primary key, so the same purchase cannot be recorded a second
    // time, whichever account presents it.
    return false;
  }
  return true;
}

std::optional<StorePurchase> PgStore::FindPurchase(const std::string& transactionId) {
  Lease db(*pool_);
  auto r = Run(db.get(), Sql::FindPurchase, Params().Text(transactionId));
  if (!r.Rows()) return std::nullopt;
  StorePurchase p = ReadPurchase(r, 0);
  // Read here and not in ReadPurchase, because UnconsumedPurchases selects four columns and has no
  // column 4.
  if (!r.IsNull(0, 4)) p.consumedAt = r.Int(0, 4);
  return p;
}

std::vector<StorePurchase> PgStore::UnconsumedPurchases(std::int64_t account, int limit) {
  Lease db(*pool_);
  auto r = Run(db.get(), Sql::UnconsumedPurchases, Params().Int(account).Int(limit));
  std::vector<StorePurchase> out;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadPurchase(r, i));
  return out;
}

// The first time sticks: consumed at 500 and called again at 900, it updates nothing and returns
// 500. An empty result means there is no such purchase.
std::optional<std::int64_t> PgStore::ConsumePurchase(const std::string& transactionId, std::int64_t now) {
  Lease db(*pool_);
  Run(db.get(), Sql::ConsumePurchase, Params().Int(now).Text(transactionId));
  auto r = Run(db.get(), Sql::FindPurchase, Params().Text(transactionId));
  if (!r.Rows() || r.IsNull(0, 4)) return std::nullopt;
  return r.Int(0, 4);
}

// True when the signature is new or its earlier record has expired. With one stored until 1000, a
// repeat at 900 touches no row and is refused, while at 1000 the row is taken over with the new
// expiry.
bool PgStore::AcceptEnvelope(const std::string& sign, std::int64_t expiresAt, std::int64_t now) {
  Lease db(*pool_);
  return Run(db.get(), Sql::AcceptEnvelope, Params().Text(sign).Int(expiresAt).Int(now)).Affected() > 0;
}

// Uses the same bound as AcceptEnvelope, expires_at <= now, so it removes only records that would
// no longer refuse a repeat.
int PgStore::DropExpiredEnvelopes(std::int64_t now) {
  Lease db(*pool_);
  return Run(db.get(), Sql::DropEnvelopes, Params().Int(now)).Affected();
}

void PgStore::QueueMail(const std::string& sealed, std::int64_t now) {
  Lease db(*pool_);
  Run(db.get(), Sql::QueueMail, Params().Text(sealed).Int(now));
}

std::vector<OutboxMail> PgStore::TakeMail(std::int64_t now, std::int64_t retryMillis, int maxAttempts, int limit,
                                          int& dropped) {
  Lease db(*pool_);
  // Mail at its limit is dropped only once its last wait has passed, which leaves the sender of
  // the final try time to report MailSent.
  dropped = Run(db.get(), Sql::DropSpentMail, Params().Int(maxAttempts).Int(now)).Affected();
  // Taking a mail already counts the try and moves its next time forward. If the process stops
  // before MailSent deletes the row, the mail simply falls due again.
  auto r = Run(db.get(), Sql::TakeMail, Params().Int(now).Int(limit).Int(retryMillis));
  std::vector<OutboxMail> out;
  // RETURNING gives the count after the increment, so 1 is taken off to report the tries made
  // before this one: 0 for a first try.
  for (int i = 0; i < r.Rows(); ++i)
    out.push_back(OutboxMail{r.Int(i, 0), r.Text(i, 1), static_cast<int>(r.Int(i, 2)) - 1});
  // The order of rows from RETURNING is not fixed by the subquery's ORDER BY, so they are sorted
  // by id, oldest first.
  std::sort(out.begin(), out.end(), [](const OutboxMail& a, const OutboxMail& b) { return a.id < b.id; });
  return out;
}

void PgStore::MailSent(std::int64_t id) {
  Lease db(*pool_);
  Run(db.get(), Sql::MailSent, Params().Int(id));
}

std::optional<std::int64_t> PgStore::NextMailDue() {
  Lease db(*pool_);
  auto r = Run(db.get(), Sql::NextMailDue);
  // MIN over an empty table still gives one row, holding NULL, so the null test is what detects an
  // empty outbox.
  if (!r.Rows() || r.IsNull(0, 0)) return std::nullopt;
  return r.Int(0, 0);
}

// Always reports failure with the reason in error, and touches neither the path nor the database.
bool PgStore::Backup(const std::filesystem::path&, std::string& error) {
  error = "the PostgreSQL store is backed up by PostgreSQL's own tools (pg_dump, or its replication)";
  return false;
}

}  // namespace dd::services

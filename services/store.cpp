// The SQLite schema and statements of the service.
#include "services/store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <stdexcept>

#include "services/credentials.h"
#include "services/sql.h"

namespace dd::services {

namespace {

// CreateSession trims each account to this many sessions: with 8 live ones, a ninth sign-in
// removes the oldest.
constexpr int kSessionsKept = 8;

// Runs at every start, so each statement has to tolerate what already exists. IF NOT EXISTS leaves
// an existing table as it is: a column added here does not reach older databases. AUTOINCREMENT
// never reuses an id, which lets the queries below take the highest id as the newest row.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  kind          INTEGER NOT NULL,
  email         TEXT UNIQUE,
  phone         TEXT UNIQUE,
  password_hash TEXT,
  device_hash   TEXT,
  created_at    INTEGER NOT NULL,
  gems          INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS accounts_device ON accounts(device_hash);
CREATE TABLE IF NOT EXISTS sessions (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id  INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  token_hash  TEXT NOT NULL,
  expires_at  INTEGER NOT NULL,
  created_at  INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account_id);
CREATE TABLE IF NOT EXISTS orders (
  id            TEXT PRIMARY KEY,
  account_id    INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  good_id       INTEGER NOT NULL,
  item_type     INTEGER NOT NULL,
  item_count    INTEGER NOT NULL,
  amount_minor  INTEGER NOT NULL,
  currency      TEXT NOT NULL,
  usd_cents     INTEGER NOT NULL,
  channel       TEXT NOT NULL,
  title         TEXT NOT NULL,
  icon_url      TEXT NOT NULL,
  token_hash    TEXT NOT NULL,
  status        INTEGER NOT NULL,
  created_at    INTEGER NOT NULL,
  claimed_at    INTEGER
);
CREATE INDEX IF NOT EXISTS orders_account ON orders(account_id, status, claimed_at);
CREATE TABLE IF NOT EXISTS store_purchases (
  transaction_id TEXT PRIMARY KEY,
  account_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  product_id     TEXT NOT NULL,
  purchased_at   INTEGER NOT NULL,
  consumed_at    INTEGER
);
CREATE TABLE IF NOT EXISTS reset_codes (
  account_id  INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  code_hash   TEXT NOT NULL,
  expires_at  INTEGER NOT NULL,
  attempts    INTEGER NOT NULL DEFAULT 0
);
)sql";

// ReadAccount reads these by position, so the order here and its indices 0 to 7 must change
// together.
constexpr const char* kAccountColumns = "id, kind, email, phone, password_hash, device_hash, created_at, gems";

}  // namespace

namespace {
using Statement = SqlStatement;
using Transaction = SqlTransaction;
}  // namespace

// Returns a store that is ready for use, or null with the reason in `error`; exceptions from the
// setup statements are caught here.
std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, std::string& error) {
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking of the connection, so every method that touches db_
  // after opening must hold mutex_.
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message belongs to that
    // handle, so it is copied before the close; closing a null handle does nothing.
    error = "cannot open the database " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // Password hashes live here: owner only (the journal files take the same mode).
  ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
  // The store owns the connection from here on, so a failing setup statement closes it through the
  // destructor.
  std::unique_ptr<Store> store(new Store(db));
  try {
    store->Exec("PRAGMA journal_mode=WAL");
    store->Exec("PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection, not in the file. Without it the ON DELETE CASCADE
    // clauses do nothing, and DeleteAccount would leave sessions, orders, purchases and reset
    // codes behind.
    store->Exec("PRAGMA foreign_keys=ON");
    // Waits up to 5 seconds for a lock held by another connection before a statement fails.
    store->Exec("PRAGMA busy_timeout=5000");
    store->Exec(kSchema);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return store;
}

Store::Store(sqlite3* db) : db_(db) {}

// sqlite3_close refuses while statements are open. The methods keep theirs in local variables, so
// none outlives its call.
Store::~Store() { sqlite3_close(db_); }

// Takes no lock, because Open calls it before anyone else has the store. One call may hold several
// statements, as kSchema does.
void Store::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is allocated by SQLite, so it is copied and freed before the throw.
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error("storage setup failed: " + text);
  }
}

namespace {

// Expects a statement standing on a row selected with kAccountColumns. NULL text columns come back
// as empty strings, and a kind other than Visitor reads as Registered.
template <typename Stmt>
Account ReadAccount(const Stmt& s) {
  Account a;
  a.id = s.Int(0);
  a.kind = s.Int(1) == static_cast<int>(AccountKind::Visitor) ? AccountKind::Visitor : AccountKind::Registered;
  a.email = s.Text(2);
  a.phone = s.Text(3);
  a.passwordHash = s.Text(4);
  a.deviceHash = s.Text(5);
  a.createdAt = s.Int(6);
  a.gems = s.Int(7);
  return a;
}

}  // namespace

// The lock is declared before the statement, so the statement is finalized while the lock is still
// held; the other methods keep this order too.
std::optional<Account> Store::FindById(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?1").c_str());
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

std::optional<Account> Store::FindByEmail(const std::string& email) {
  // Accounts without an e-mail store NULL, which `=` never matches, so an empty address is
  // answered without a query.
  if (email.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  Statement s(db_, (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE email = ?1").c_str());
  s.BindTextOrNull(1, email);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

std::optional<Account> Store::FindByPhone(const std::string& phone) {
  if (phone.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  Statement s(db_, (std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE phone = ?1").c_str());
  s.BindTextOrNull(1, phone);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

// device_hash is indexed but not unique, so several visitors may share one; the highest id, the
// newest, wins.
std::optional<Account> Store::FindVisitorByDevice(const std::string& deviceHash) {
  if (deviceHash.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  Statement s(db_, (std::string("SELECT ") + kAccountColumns +
                    " FROM accounts WHERE kind = ?1 AND device_hash = ?2 ORDER BY id DESC LIMIT 1")
                       .c_str());
  s.Bind(1, static_cast<int>(AccountKind::Visitor)).BindTextOrNull(2, deviceHash);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

// An empty e-mail or phone is stored as NULL, so many accounts may lack one. The UNIQUE columns
// decide whether an address is taken, which leaves no gap between a check and the insert.
std::optional<std::int64_t> Store::CreateRegistered(const std::string& email, const std::string& phone,
                                                    const std::string& passwordHash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO accounts (kind, email, phone, password_hash, created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
  s.Bind(1, static_cast<int>(AccountKind::Registered))
      .BindTextOrNull(2, email)
      .BindTextOrNull(3, phone)
      .BindTextOrNull(4, passwordHash)
      .Bind(5, now);
  if (!s.StepUnique()) return std::nullopt;
  // The row id belongs to the connection, so it must be read before the lock is released, or
  // another thread's insert could replace it.
  return sqlite3_last_insert_rowid(db_);
}

// Does not look for an existing visitor of the device; a second call with the same hash makes a
// second account.
std::int64_t Store::CreateVisitor(const std::string& deviceHash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO accounts (kind, device_hash, created_at) VALUES (?1, ?2, ?3)");
  s.Bind(1, static_cast<int>(AccountKind::Visitor)).BindTextOrNull(2, deviceHash).Bind(3, now);
  s.Step();
  return sqlite3_last_insert_rowid(db_);
}

bool Store::DeleteAccount(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM accounts WHERE id = ?1");
  s.Bind(1, id);
  s.Step();
  // Counts only the accounts row itself, not the rows removed by the cascade, so it tells whether
  // the account existed.
  return sqlite3_changes(db_) > 0;
}

// Drops expired sessions, inserts the new one and trims the rest in one transaction; an exception
// at any step undoes all of them.
std::int64_t Store::CreateSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                                  std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  {
    Statement s(db_, "DELETE FROM sessions WHERE account_id = ?1 AND expires_at <= ?2");
    s.Bind(1, account).Bind(2, now);
    s.Step();
  }
  std::int64_t id = 0;
  {
    // token_hash is NOT NULL and an empty hash binds NULL, so an empty one throws instead of being
    // stored.
    Statement s(db_, "INSERT INTO sessions (account_id, token_hash, expires_at, created_at) VALUES (?1, ?2, ?3, ?4)");
    s.Bind(1, account).BindTextOrNull(2, tokenHash).Bind(3, expiresAt).Bind(4, now);
    s.Step();
    id = sqlite3_last_insert_rowid(db_);
  }
  {
    // Runs after the insert so that the new session, having the highest id, is among those kept.
    Statement s(db_,
                "DELETE FROM sessions WHERE account_id = ?1 AND id NOT IN "
                "(SELECT id FROM sessions WHERE account_id = ?1 ORDER BY id DESC LIMIT ?2)");
    s.Bind(1, account).Bind(2, kSessionsKept);
    s.Step();
  }
  t.Commit();
  return id;
}

// A session whose expires_at equals `now` is already expired, matching the `<=` with which
// CreateSession deletes.
bool Store::HasLiveSession(std::int64_t account, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT 1 FROM sessions WHERE account_id = ?1 AND expires_at > ?2 LIMIT 1");
  s.Bind(1, account).Bind(2, now);
  return s.Step();
}

// Changes the newest live row in place, so its id and created_at stay and the previous token hash
// is gone. Expired sessions are not revived.
bool Store::RefreshSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                           std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "UPDATE sessions SET token_hash = ?1, expires_at = ?2 WHERE id = "
              "(SELECT id FROM sessions WHERE account_id = ?3 AND expires_at > ?4 ORDER BY id DESC LIMIT 1)");
  s.BindTextOrNull(1, tokenHash).Bind(2, expiresAt).Bind(3, account).Bind(4, now);
  s.Step();
  return sqlite3_changes(db_) > 0;
}

// An account without sessions is not an error; nothing is deleted.
void Store::EndSessions(std::int64_t account) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM sessions WHERE account_id = ?1");
  s.Bind(1, account);
  s.Step();
}

// account_id is the primary key, so an account has at most one code. A new code overwrites the old
// one and starts again at 0 attempts.
void Store::PutResetCode(std::int64_t account, const std::string& codeHash, std::int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT INTO reset_codes (account_id, code_hash, expires_at, attempts) VALUES (?1, ?2, ?3, 0) "
              "ON CONFLICT(account_id) DO UPDATE SET code_hash = excluded.code_hash, "
              "expires_at = excluded.expires_at, attempts = 0");
  s.Bind(1, account).BindTextOrNull(2, codeHash).Bind(3, expiresAt);
  s.Step();
}

// The read, the decision and the writes share one write transaction, so two calls cannot both use
// the same code or the same last attempt.
ResetOutcome Store::ResetPassword(std::int64_t account, const std::string& codeHash,
                                  const std::string& newPasswordHash, std::int64_t now, int maxAttempts) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  std::string stored;
  std::int64_t expiresAt = 0, attempts = 0;
  {
    Statement s(db_, "SELECT code_hash, expires_at, attempts FROM reset_codes WHERE account_id = ?1");
    s.Bind(1, account);
    // Leaves without a commit; the transaction's destructor rolls back, and nothing had been
    // written.
    if (!s.Step()) return ResetOutcome::WrongCode;
    stored = s.Text(0);
    expiresAt = s.Int(1);
    attempts = s.Int(2);
  }
  bool usable = expiresAt > now && attempts < maxAttempts;
  bool matches = ConstantTimeEqual(stored, codeHash);
  if (!usable || !matches) {
    // With maxAttempts 5, wrong codes raise the count from 0 to 4; the fifth finds 4 + 1 >= 5 and
    // deletes the row. An expired code is deleted even when it matches.
    if (!usable || attempts + 1 >= maxAttempts) {
      Statement s(db_, "DELETE FROM reset_codes WHERE account_id = ?1");
      s.Bind(1, account);
      s.Step();
    } else {
      Statement s(db_, "UPDATE reset_codes SET attempts = attempts + 1 WHERE account_id = ?1");
      s.Bind(1, account);
      s.Step();
    }
    // The failed attempt must be committed although the reset is refused; a rollback would forget
    // the count.
    t.Commit();
    return ResetOutcome::WrongCode;
  }
  {
    Statement s(db_, "UPDATE accounts SET password_hash = ?1 WHERE id = ?2");
    s.BindTextOrNull(1, newPasswordHash).Bind(2, account);
    s.Step();
  }
  // Deleting the code makes it usable once, and deleting the sessions ends every sign-in made with
  // the old password.
  for (const char* sql : {"DELETE FROM reset_codes WHERE account_id = ?1", "DELETE FROM sessions WHERE account_id = ?1"}) {
    Statement s(db_, sql);
    s.Bind(1, account);
    s.Step();
  }
  t.Commit();
  return ResetOutcome::Done;
}

// Nothing means that there is no such account, which keeps it apart from a balance of 0.
std::optional<std::int64_t> Store::Gems(std::int64_t account) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT gems FROM accounts WHERE id = ?1");
  s.Bind(1, account);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

// Overwrites the balance without a range check. Setting the value it already has still counts as a
// changed row, so false means no such account.
bool Store::SetGems(std::int64_t account, std::int64_t gems) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "UPDATE accounts SET gems = ?1 WHERE id = ?2");
  s.Bind(1, gems).Bind(2, account);
  s.Step();
  return sqlite3_changes(db_) > 0;
}

// One UPDATE reads and writes the balance, so no other change can slip in between. With max 1000
// and gems 900 the room is 100: a delta of 150 gives 1000, a delta of 50 gives 950. A balance
// already above max comes down to max.
std::optional<std::int64_t> Store::AddGems(std::int64_t account, std::int64_t delta, std::int64_t max) {
  std::lock_guard lock(mutex_);
  // min(gems + delta, max) without overflowing: compare delta with the room left.
  Statement s(db_,
              "UPDATE accounts SET gems = CASE WHEN ?1 >= ?2 - gems THEN ?2 ELSE gems + ?1 END "
              "WHERE id = ?3 RETURNING gems");
  s.Bind(1, delta).Bind(2, max).Bind(3, account);
  if (!s.Step()) return std::nullopt;
  std::int64_t gems = s.Int(0);
  // Steps to the end, because the update commits when its statement completes; a failure there
  // then throws instead of passing unnoticed.
  while (s.Step()) {
  }
  return gems;
}

}  // namespace dd::services

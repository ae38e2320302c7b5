// The SQLite store: its schema, migrations, connections and the account, session, replay and
// outbox statements.
#include "services/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "platform/net/crypto.h"
#include "services/credentials.h"
#include "services/sql.h"

namespace dd::services {

namespace {

constexpr int kSessionsKept = 8;

// The tables of version 1, run only on a file whose user_version is 0. IF NOT EXISTS matters
// because such a file may already hold them. Databases at version 1 or later do not run this text
// again, so a schema change belongs in a new entry of kMigrations. The unique email and phone
// columns still allow many rows without one, since SQLite treats NULLs as distinct.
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

// ReadAccount reads these by position, 0 to 7, so both must change together.
constexpr const char* kAccountColumns = "id, kind, email, phone, password_hash, device_hash, created_at, gems";

}  // namespace

using Statement = SqlStatement;
using Transaction = SqlTransaction;

namespace {

// Schema versions after the first, each run once in the transaction that raises
// PRAGMA user_version to it. Files made before versions were counted hold version 0 and the
// first version's tables.
constexpr const char* kMigrations[] = {
    // 2: account ids drawn at random and never handed out twice, the replay window, the mail
    // outbox, and the time a visitor was last seen.
    R"sql(
CREATE TABLE IF NOT EXISTS issued_account_ids (id INTEGER PRIMARY KEY);
INSERT OR IGNORE INTO issued_account_ids (id) SELECT id FROM accounts;
CREATE TABLE IF NOT EXISTS envelope_signatures (
  sign        TEXT PRIMARY KEY,
  expires_at  INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS envelope_signatures_expiry ON envelope_signatures(expires_at);
CREATE TABLE IF NOT EXISTS mail_outbox (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  sealed       TEXT NOT NULL,
  created_at   INTEGER NOT NULL,
  next_try_at  INTEGER NOT NULL,
  attempts     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS mail_outbox_due ON mail_outbox(next_try_at);
ALTER TABLE accounts ADD COLUMN last_seen_at INTEGER;
UPDATE accounts SET last_seen_at = created_at;
CREATE INDEX IF NOT EXISTS accounts_seen ON accounts(kind, last_seen_at);
)sql",
};
// The entry at index v - 1 takes the schema from version v to v + 1, so one entry gives version 2.
// New entries go at the end; moving or removing one would shift the versions of existing files.
constexpr int kSchemaVersion = 1 + static_cast<int>(std::size(kMigrations));

// SQLite leaves the handle null when it has no memory to allocate one, and then there is no
// connection to ask for a message.
std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Gives back a connection the caller must close, or null with error set. SQLITE_OPEN_NOMUTEX turns
// off SQLite's own locking of the connection, so two threads must not use it at once: the writer
// is guarded by mutex_, a reader by its lease.
sqlite3* OpenConnection(const std::filesystem::path& file, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open the database " + file.string() + ": " + ErrorOf(db);
    // A failed open can still leave a handle that has to be closed; closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // Set before anything that locks: another process opening the same file at the same time
  // then waits instead of failing with "database is locked".
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// Runs one or more statements and sets error only on failure. Statements before the failing one
// keep their effect unless the caller has opened a transaction. The message is allocated by SQLite
// and must go back through sqlite3_free.
bool Run(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : ErrorOf(db);
  sqlite3_free(message);
  return false;
}

std::int64_t UserVersion(sqlite3* db) {
  SqlStatement s(db, "PRAGMA user_version");
  return s.Step() ? s.Int(0) : 0;
}

// Brings the schema to the current version, one transaction per step.
bool Migrate(sqlite3* db, std::string& error) {
  // The write lock is taken before the version is read, so a second process starting on the same
  // file waits and then finds the work done. This one transaction covers all the steps, so a
  // failure in any of them leaves the file at its old version.
  if (!Run(db, "BEGIN IMMEDIATE", error)) return false;
  bool ok = true;
  try {
    std::int64_t version = UserVersion(db);
    // A newer schema may hold things this code does not know, so the file is refused and left
    // unchanged.
    if (version > kSchemaVersion) {
      error = "the database is of schema version " + std::to_string(version) + ", newer than this service's " +
              std::to_string(kSchemaVersion);
      ok = false;
    }
    if (ok && version < 1) ok = Run(db, kSchema, error) && Run(db, "PRAGMA user_version = 1", error);
    // From version 0, kSchema runs first and sets 1; then v = 1 runs kMigrations[0] and sets 2,
    // where the loop ends. A file at version 1 starts directly with v = 1, and one at version 2
    // runs nothing.
    for (int v = static_cast<int>(std::max<std::int64_t>(version, 1)); ok && v < kSchemaVersion; ++v) {
      std::string bump = "PRAGMA user_version = " + std::to_string(v + 1);
      ok = Run(db, kMigrations[v - 1], error) && Run(db, bump.c_str(), error);
    }
  } catch (const std::exception& e) {
    // UserVersion reports errors by throwing; caught here so that the rollback below still runs.
    error = e.what();
    ok = false;
  }
  std::string ignored;
  if (!ok) {
    // The rollback's own message goes to a separate string, keeping the error that caused it.
    Run(db, "ROLLBACK", ignored);
    return false;
  }
  return Run(db, "COMMIT", error);
}

// PRAGMA quick_check: empty when the file is sound, else what it found.
std::string QuickCheck(sqlite3* db) {
  // A check that cannot even run counts as damage: the exception's text is returned in place of
  // the findings.
  try {
    SqlStatement s(db, "PRAGMA quick_check");
    std::string found;
    while (s.Step()) {
      std::string line = s.Text(0);
      if (line == "ok") continue;
      // The length is tested before adding, so a badly damaged file gives a message of about 300
      // characters plus at most one more line.
      if (found.size() < 300) found += (found.empty() ? "" : "; ") + line;
    }
    return found;
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, std::string& error) {
  return Open(file, OpenOptions{}, error);
}

// Returns null with error set on any failure, after closing every connection opened so far. On
// success the store owns the writer and its Pool owns the readers.
std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, const OpenOptions& options, std::string& error) {
  sqlite3* db = OpenConnection(file, error);
  if (!db) return nullptr;
  // Password hashes live here: owner only (the journal files take the same mode).
  ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
  // Usable only until the readers are opened, since it closes nothing but the writer.
  auto fail = [&](const std::string& why) {
    error = why;
    sqlite3_close(db);
    return nullptr;
  };
  std::string why;
  // FULL: a write the client is told succeeded survives a power cut, not only a crash.
  if (!Run(db, "PRAGMA journal_mode=WAL", why) || !Run(db, "PRAGMA synchronous=FULL", why) ||
      !Run(db, "PRAGMA foreign_keys=ON", why))
    return fail("cannot use the database " + file.string() + ": " + why);
  // Checked before Migrate, so a damaged file is reported before the schema steps write to it.
  if (options.check) {
    std::string damage = QuickCheck(db);
    if (!damage.empty())
      return fail("the database " + file.string() + " is damaged (" + damage +
                  "); restore it from a backup (see the services' README)");
  }
  if (!Migrate(db, why)) return fail("cannot bring the database " + file.string() + " up to date: " + why);
  std::vector<sqlite3*> readers;
  // At least one reader is opened even when options.readers is 0 or less, because a lease on an
  // empty pool would wait forever. WAL mode is recorded in the file and so holds for these
  // connections too, while synchronous and foreign_keys are set per connection and matter only to
  // the writer.
  for (int i = 0; i < std::max(1, options.readers); ++i) {
    sqlite3* r = OpenConnection(file, error);
    // query_only makes SQLite refuse changes through a reader, which would otherwise bypass
    // mutex_.
    if (!r || !Run(r, "PRAGMA query_only=1", why)) {
      // When r is null, OpenConnection has already set error.
      if (r) error = "cannot open a reader of the database: " + why;
      sqlite3_close(r);
      for (auto* each : readers) sqlite3_close(each);
      sqlite3_close(db);
      return nullptr;
    }
    readers.push_back(r);
  }
  return std::unique_ptr<SqliteStore>(new SqliteStore(db, std::make_unique<Pool>(std::move(readers))));
}

// Statement caching starts here, after the setup in Open, whose statements are prepared and
// finalized one by one. The readers are enabled by their Pool.
SqliteStore::SqliteStore(sqlite3* writer, std::unique_ptr<Pool> readers) : db_(writer), readers_(std::move(readers)) {
  SqlStatementCache::Enable(db_);
}

// The readers go first, so the writer is the last of the store's connections to close. Cached
// statements must be finalized before sqlite3_close, which refuses to close a connection that
// still has some. No call may still be running.
SqliteStore::~SqliteStore() {
  readers_.reset();
  SqlStatementCache::Disable(db_);
  sqlite3_close(db_);
}

// Takes no lock, unlike the other writer calls, so nothing else may be using db_ meanwhile.
void SqliteStore::Exec(const char* sql) {
  std::string error;
  if (!Run(db_, sql, error)) throw std::runtime_error("storage setup failed: " + error);
}

std::int64_t SqliteStore::WriterPragma(const char* name) {
  std::lock_guard lock(mutex_);
  Statement s(db_, std::string("PRAGMA ") + name);
  return s.Step() ? s.Int(0) : 0;
}

// Copies into a ".part" file next to the target and renames it at the end, so the target name
// holds either the previous backup or a complete new one. Each failure handled here removes the
// partial file.
bool SqliteStore::Backup(const std::filesystem::path& file, std::string& error) {
  auto temp = file;
  temp += ".part";
  std::filesystem::remove(temp);
  sqlite3* out = nullptr;
  if (sqlite3_open_v2(temp.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot write the backup " + temp.string() + ": " + ErrorOf(out);
    sqlite3_close(out);
    return false;
  }
  ::chmod(temp.c_str(), S_IRUSR | S_IWUSR);
  int rc = SQLITE_OK;
  {
    // The copy reads through a leased reader, so in WAL mode the writer can go on meanwhile. The
    // lease ends with this block, before the work that needs only the copy.
    Pool::Lease reader(*readers_);
    sqlite3_backup* backup = sqlite3_backup_init(out, "main", reader.get(), "main");
    if (!backup) {
      error = "cannot start the backup: " + ErrorOf(out);
      sqlite3_close(out);
      std::filesystem::remove(temp);
      return false;
    }
    // -1 copies all remaining pages in one step, so the copy shows the database at a single
    // moment.
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
  }
  // SQLITE_DONE means the pages were copied; an error from finishing the backup is then read from
  // the target connection. Any other result stays in rc and fails the test below.
  if (rc == SQLITE_DONE) rc = sqlite3_errcode(out);
  std::string ignored;
  // The copied header still says WAL. Switching to DELETE leaves a backup that is one file with no
  // journal files beside it.
  bool ok = (rc == SQLITE_DONE || rc == SQLITE_OK) && Run(out, "PRAGMA journal_mode=DELETE", ignored);
  if (!ok) error = "the backup failed: " + ErrorOf(out);
  sqlite3_close(out);
  // Renamed only after the connection is closed, so SQLite no longer has the file open under its
  // temporary name.
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
    error = "cannot move the backup to " + file.string();
    ok = false;
  }
  if (!ok) std::filesystem::remove(temp);
  return ok;
}

namespace {

// Indexes follow kAccountColumns. A NULL email, phone or hash reads as empty text, the reverse of
// BindTextOrNull, and a kind other than visitor reads as registered.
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

namespace {

// `where` becomes part of the SQL, so it must be fixed text with values passed through `bind`. It
// may also carry ORDER BY and LIMIT, as FindVisitorByDevice does; only the first row is read. The
// caller holds the connection.
std::optional<Account> FindAccount(sqlite3* db, const char* where, const std::function<void(Statement&)>& bind) {
  Statement s(db, std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where);
  bind(s);
  if (!s.Step()) return std::nullopt;
  return ReadAccount(s);
}

// A new account id: drawn at random from the range, and recorded so it is never drawn again
// even once its account is gone. Inside the writer's transaction.
std::int64_t IssueAccountId(sqlite3* db) {
  constexpr std::uint64_t kSpan = static_cast<std::uint64_t>(kAccountIdEnd - kFirstRandomAccountId);
  for (;;) {
    auto bytes = platform::crypto::RandomBytes(8);
    std::uint64_t r = 0;
    // Joins the bytes with the first one highest: 0x01 then 0x02 gives 0x0102.
    for (auto b : bytes) r = (r << 8) | b;
    // kSpan is a power of two, so the remainder is uniform.
    auto id = kFirstRandomAccountId + static_cast<std::int64_t>(r % kSpan);
    Statement s(db, "INSERT OR IGNORE INTO issued_account_ids (id) VALUES (?1)");
    s.Bind(1, id);
    s.Step();
    // INSERT OR IGNORE changes no row when the id was issued before, and the loop then draws
    // another. It ends only when a free id is found.
    if (sqlite3_changes(db) > 0) return id;
  }
}

}  // namespace

std::optional<Account> SqliteStore::FindById(std::int64_t id) {
  Pool::Lease db(*readers_);
  return FindAccount(db.get(), "id = ?1", [&](Statement& s) { s.Bind(1, id); });
}

std::optional<Account> SqliteStore::FindByEmail(const std::string& email) {
  // Accounts without an e-mail hold NULL, which no comparison matches, so an empty address is
  // answered without taking a reader.
  if (email.empty()) return std::nullopt;
  Pool::Lease db(*readers_);
  return FindAccount(db.get(), "email = ?1", [&](Statement& s) { s.BindTextOrNull(1, email); });
}

std::optional<Account> SqliteStore::FindByPhone(const std::string& phone) {
  if (phone.empty()) return std::nullopt;
  Pool::Lease db(*readers_);
  return FindAccount(db.get(), "phone = ?1", [&](Statement& s) { s.BindTextOrNull(1, phone); });
}

// Several visitors may share a device hash, as the column is not unique; the newest is chosen, the
// higher id winning when the times are equal.
std::optional<Account> SqliteStore::FindVisitorByDevice(const std::string& deviceHash) {
  if (deviceHash.empty()) return std::nullopt;
  Pool::Lease db(*readers_);
  return FindAccount(db.get(), "kind = ?1 AND device_hash = ?2 ORDER BY created_at DESC, id DESC LIMIT 1",
                     [&](Statement& s) {
                       s.Bind(1, static_cast<int>(AccountKind::Visitor)).BindTextOrNull(2, deviceHash);
                     });
}

// An empty result means the e-mail or phone is already taken. An empty one is stored as NULL and
// does not clash with others.
std::optional<std::int64_t> SqliteStore::CreateRegistered(const std::string& email, const std::string& phone,
                                                    const std::string& passwordHash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  std::int64_t id = IssueAccountId(db_);
  Statement s(db_,
              "INSERT INTO accounts (id, kind, email, phone, password_hash, created_at, last_seen_at) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)");
  s.Bind(1, id)
      .Bind(2, static_cast<int>(AccountKind::Registered))
      .BindTextOrNull(3, email)
      .BindTextOrNull(4, phone)
      .BindTextOrNull(5, passwordHash)
      .Bind(6, now);
  // Returning before Commit also rolls back the row IssueAccountId added, so the id of an account
  // that was not created can be drawn again.
  if (!s.StepUnique()) return std::nullopt;
  t.Commit();
  return id;
}

// Adds a new visitor on every call, even for a device hash already known; a caller wanting the
// existing one asks FindVisitorByDevice first.
std::int64_t SqliteStore::CreateVisitor(const std::string& deviceHash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  std::int64_t id = IssueAccountId(db_);
  Statement s(db_,
              "INSERT INTO accounts (id, kind, device_hash, created_at, last_seen_at) VALUES (?1, ?2, ?3, ?4, ?4)");
  s.Bind(1, id).Bind(2, static_cast<int>(AccountKind::Visitor)).BindTextOrNull(3, deviceHash).Bind(4, now);
  s.Step();
  t.Commit();
  return id;
}

// Removes visitors last seen strictly before the cutoff that have no gems, orders or purchases, so
// nothing paid for is lost. Their sessions and reset codes go by cascade but are not in the
// returned count, since sqlite3_changes leaves out rows deleted by foreign key actions.
int SqliteStore::ExpireVisitors(std::int64_t cutoff) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "DELETE FROM accounts WHERE kind = ?1 AND last_seen_at < ?2 AND gems = 0 "
              "AND NOT EXISTS (SELECT 1 FROM orders WHERE orders.account_id = accounts.id) "
              "AND NOT EXISTS (SELECT 1 FROM store_purchases WHERE store_purchases.account_id = accounts.id)");
  s.Bind(1, static_cast<int>(AccountKind::Visitor)).Bind(2, cutoff);
  s.Step();
  return sqlite3_changes(db_);
}

// Sessions, orders, purchases and reset codes go with the account by cascade, which works because
// Open turned foreign_keys on for the writer. The id stays in issued_account_ids and is not drawn
// again. False means there was no such account.
bool SqliteStore::DeleteAccount(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM accounts WHERE id = ?1");
  s.Bind(1, id);
  s.Step();
  return sqlite3_changes(db_) > 0;
}

std::int64_t SqliteStore::CreateSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                                  std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  {
    // A session is over at the very moment of expires_at: one ending at 100 is removed when now is
    // 100. HasLiveSession and RefreshSession use the same limit with > for live ones.
    Statement s(db_, "DELETE FROM sessions WHERE account_id = ?1 AND expires_at <= ?2");
    s.Bind(1, account).Bind(2, now);
    s.Step();
  }
  std::int64_t id = 0;
  {
    Statement s(db_,
                "INSERT INTO sessions (account_id, token_hash, expires_at, created_at) VALUES (?1, ?2, ?3, ?4) "
                "RETURNING id");
    // An empty hash binds NULL, which the NOT NULL column refuses, so the step throws and the
    // transaction rolls back.
    s.Bind(1, account).BindTextOrNull(2, tokenHash).Bind(3, expiresAt).Bind(4, now);
    if (s.Step()) id = s.Int(0);
    // A statement with RETURNING is complete only after it has been stepped past its last row.
    while (s.Step()) {
    }
  }
  {
    Statement s(db_,
                "DELETE FROM sessions WHERE account_id = ?1 AND id NOT IN "
                "(SELECT id FROM sessions WHERE account_id = ?1 ORDER BY id DESC LIMIT ?2)");
    // AUTOINCREMENT ids rise, so the highest ids are the newest sessions. With 8 live ones, the
    // new session makes 9 and the one with the lowest id is dropped.
    s.Bind(1, account).Bind(2, kSessionsKept);
    s.Step();
  }
  {
    // ExpireVisitors goes by this time, so signing in keeps a visitor from being removed.
    Statement s(db_, "UPDATE accounts SET last_seen_at = ?1 WHERE id = ?2");
    s.Bind(1, now).Bind(2, account);
    s.Step();
  }
  t.Commit();
  return id;
}

// Looks only at whether the account has an unexpired session; the token is not compared here.
bool SqliteStore::HasLiveSession(std::int64_t account, std::int64_t now) {
  Pool::Lease db(*readers_);
  Statement s(db.get(), "SELECT 1 FROM sessions WHERE account_id = ?1 AND expires_at > ?2 LIMIT 1");
  s.Bind(1, account).Bind(2, now);
  return s.Step();
}

// Gives the newest live session a new token hash and expiry in place, keeping its id and adding no
// row. False means there was no live session, and last_seen_at is then left alone.
bool SqliteStore::RefreshSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                           std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  Statement s(db_,
              "UPDATE sessions SET token_hash = ?1, expires_at = ?2 WHERE id = "
              "(SELECT id FROM sessions WHERE account_id = ?3 AND expires_at > ?4 ORDER BY id DESC LIMIT 1)");
  s.BindTextOrNull(1, tokenHash).Bind(2, expiresAt).Bind(3, account).Bind(4, now);
  s.Step();
  // Must be read before the next statement on db_, which would replace the count.
  if (sqlite3_changes(db_) == 0) return false;
  Statement seen(db_, "UPDATE accounts SET last_seen_at = ?1 WHERE id = ?2");
  seen.Bind(1, now).Bind(2, account);
  seen.Step();
  t.Commit();
  return true;
}

void SqliteStore::EndSessions(std::int64_t account) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM sessions WHERE account_id = ?1");
  s.Bind(1, account);
  s.Step();
}

// The account id is the primary key, so an account has at most one code. A new one overwrites the
// old and sets attempts back to 0.
void SqliteStore::PutResetCode(std::int64_t account, const std::string& codeHash, std::int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT INTO reset_codes (account_id, code_hash, expires_at, attempts) VALUES (?1, ?2, ?3, 0) "
              "ON CONFLICT(account_id) DO UPDATE SET code_hash = excluded.code_hash, "
              "expires_at = excluded.expires_at, attempts = 0");
  s.Bind(1, account).BindTextOrNull(2, codeHash).Bind(3, expiresAt);
  s.Step();
}

// Works in two stages. The first counts the try in a statement that commits by itself, so a later
// rollback does not give the try back. The second, reached only with a matching code, uses up the
// code, sets the password and ends the sessions in one transaction. An absent, expired, exhausted
// or wrong code gives the same WrongCode.
ResetOutcome SqliteStore::ResetPassword(std::int64_t account, const std::string& codeHash,
                                  const std::string& newPasswordHash, std::int64_t now, int maxAttempts) {
  std::lock_guard lock(mutex_);
  std::optional<std::string> stored;
  std::int64_t attempts = 0;
  {
    // The attempt is taken before the code is compared: a try that finds none left is never
    // compared, however many arrive together.
    Statement s(db_,
                "UPDATE reset_codes SET attempts = attempts + 1 "
                "WHERE account_id = ?1 AND expires_at > ?2 AND attempts < ?3 RETURNING code_hash, attempts");
    s.Bind(1, account).Bind(2, now).Bind(3, maxAttempts);
    // RETURNING gives the values after the update, so attempts already includes this try.
    if (s.Step()) {
      stored = s.Text(0);
      attempts = s.Int(1);
    }
    // Stepping to the end completes the statement and its commit, so an error there is thrown by
    // Step rather than lost when the statement is reset.
    while (s.Step()) {
    }
  }
  if (!stored || !ConstantTimeEqual(*stored, codeHash)) {
    // With maxAttempts 3, the third wrong try reads attempts = 3 and deletes the code at once.
    // When nothing was stored, the delete clears a row that was left expired or used up.
    if (!stored || attempts >= maxAttempts) {
      Statement s(db_, "DELETE FROM reset_codes WHERE account_id = ?1 AND (expires_at <= ?2 OR attempts >= ?3)");
      s.Bind(1, account).Bind(2, now).Bind(3, maxAttempts);
      s.Step();
    }
    return ResetOutcome::WrongCode;
  }
  Transaction t(db_);
  {
    // Only the try that removes the code sets the password.
    Statement s(db_, "DELETE FROM reset_codes WHERE account_id = ?1 AND code_hash = ?2");
    s.Bind(1, account).BindText(2, *stored);
    s.Step();
    // Threads of this store are held off by mutex_, so no row here means another process on the
    // same file removed or replaced the code after the first stage.
    if (sqlite3_changes(db_) == 0) return ResetOutcome::WrongCode;
  }
  {
    Statement s(db_, "UPDATE accounts SET password_hash = ?1 WHERE id = ?2");
    s.BindTextOrNull(1, newPasswordHash).Bind(2, account);
    s.Step();
  }
  {
    // Sessions opened under the old password end together with it.
    Statement s(db_, "DELETE FROM sessions WHERE account_id = ?1");
    s.Bind(1, account);
    s.Step();
  }
  t.Commit();
  return ResetOutcome::Done;
}

// An empty result means no such account, as distinct from a balance of 0.
std::optional<std::int64_t> SqliteStore::Gems(std::int64_t account) {
  Pool::Lease db(*readers_);
  Statement s(db.get(), "SELECT gems FROM accounts WHERE id = ?1");
  s.Bind(1, account);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

// Stores the balance as given, with no limit applied. SQLite counts a matched row even when its
// value stays the same, so false means only that the account does not exist.
bool SqliteStore::SetGems(std::int64_t account, std::int64_t gems) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "UPDATE accounts SET gems = ?1 WHERE id = ?2");
  s.Bind(1, gems).Bind(2, account);
  s.Step();
  return sqlite3_changes(db_) > 0;
}

// Returns the new balance, or nothing for an unknown account. With 90 gems and a max of 100 the
// room is 10: a delta of 20 gives 100, a delta of 5 gives 95.
std::optional<std::int64_t> SqliteStore::AddGems(std::int64_t account, std::int64_t delta, std::int64_t max) {
  std::lock_guard lock(mutex_);
  // min(gems + delta, max) without overflowing: compare delta with the room left.
  Statement s(db_,
              "UPDATE accounts SET gems = CASE WHEN ?1 >= ?2 - gems THEN ?2 ELSE gems + ?1 END "
              "WHERE id = ?3 RETURNING gems");
  s.Bind(1, delta).Bind(2, max).Bind(3, account);
  if (!s.Step()) return std::nullopt;
  std::int64_t gems = s.Int(0);
  // Runs the statement to its end, where the change commits, before the balance is reported.
  while (s.Step()) {
  }
  return gems;
}

// True when the signature is new or its earlier window is over. If it is stored with expiry 200, a
// call at 150 fails the WHERE, changes no row and returns false; a call at 200 renews the row and
// returns true. Insert and test are one statement, so of two equal signatures arriving together
// only one is accepted.
bool SqliteStore::AcceptEnvelope(const std::string& sign, std::int64_t expiresAt, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // A row whose window has passed counts as absent: it takes the new expiry.
  Statement s(db_,
              "INSERT INTO envelope_signatures (sign, expires_at) VALUES (?1, ?2) ON CONFLICT(sign) DO UPDATE "
              "SET expires_at = excluded.expires_at WHERE envelope_signatures.expires_at <= ?3");
  s.BindText(1, sign).Bind(2, expiresAt).Bind(3, now);
  s.Step();
  return sqlite3_changes(db_) > 0;
}

// Uses the same limit as AcceptEnvelope, so it removes only rows which that call would already
// treat as absent.
int SqliteStore::DropExpiredEnvelopes(std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM envelope_signatures WHERE expires_at <= ?1");
  s.Bind(1, now);
  s.Step();
  return sqlite3_changes(db_);
}

// next_try_at starts at now, so the mail is due at once.
void SqliteStore::QueueMail(const std::string& sealed, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO mail_outbox (sealed, created_at, next_try_at, attempts) VALUES (?1, ?2, ?2, 0)");
  s.BindText(1, sealed).Bind(2, now);
  s.Step();
}

// Hands out due mail and moves its next try forward in the same transaction. A mail taken but not
// reported through MailSent therefore comes back after its wait, for instance when the sender
// stops halfway.
std::vector<OutboxMail> SqliteStore::TakeMail(std::int64_t now, std::int64_t retryMillis, int maxAttempts, int limit,
                                        int& dropped) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  {
    // Mail with no tries left is dropped only once the wait after its last try is over, giving
    // MailSent time to remove it first. With maxAttempts 3, a mail is handed out at attempts 0, 1
    // and 2, then deleted here.
    Statement s(db_, "DELETE FROM mail_outbox WHERE attempts >= ?1 AND next_try_at <= ?2");
    s.Bind(1, maxAttempts).Bind(2, now);
    s.Step();
    dropped = sqlite3_changes(db_);
  }
  std::vector<OutboxMail> out;
  {
    // The wait doubles with each try, using the value of attempts before this update. With
    // retryMillis 1000 it is 1000, then 2000, then 4000, up to 64000 from the seventh try on.
    Statement s(db_,
                "UPDATE mail_outbox SET attempts = attempts + 1, next_try_at = ?1 + ?3 * (1 << MIN(attempts, 6)) "
                "WHERE id IN (SELECT id FROM mail_outbox WHERE next_try_at <= ?1 ORDER BY next_try_at, id LIMIT ?2) "
                "RETURNING id, sealed, attempts");
    // RETURNING gives the raised count, so 1 is taken off below and a mail's first delivery
    // reports 0 earlier tries.
    s.Bind(1, now).Bind(2, limit).Bind(3, retryMillis);
    while (s.Step()) out.push_back(OutboxMail{s.Int(0), s.Text(1), static_cast<int>(s.Int(2)) - 1});
  }
  t.Commit();
  // SQLite does not promise the sequence of RETURNING rows, so they are sorted into the order they
  // were queued.
  std::sort(out.begin(), out.end(), [](const OutboxMail& a, const OutboxMail& b) { return a.id < b.id; });
  return out;
}

// Must follow a successful delivery, or TakeMail hands the mail out again. An id already gone is
// no error.
void SqliteStore::MailSent(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "DELETE FROM mail_outbox WHERE id = ?1");
  s.Bind(1, id);
  s.Step();
}

std::optional<std::int64_t> SqliteStore::NextMailDue() {
  Pool::Lease db(*readers_);
  Statement s(db.get(), "SELECT MIN(next_try_at) FROM mail_outbox");
  // MIN over an empty table still gives one row, holding NULL, so the NULL test is what detects an
  // empty outbox. The time returned may already have passed.
  if (!s.Step() || s.IsNull(0)) return std::nullopt;
  return s.Int(0);
}

}  // namespace dd::services

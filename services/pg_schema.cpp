// The PostgreSQL schema versions and the store's statements.
#include <array>

#include "services/pg_sql.h"

namespace dd::services::pg {

namespace {

// The order is a contract with ReadAccount, which reads these columns by number: id is 0, kind 1,
// and so on to gems at 7. A column added in the middle would shift every later field without an
// error as long as the texts still parse, so a new one goes at the end, with a matching read
// there. The macro is a bare string literal, so the compiler joins it to the "SELECT " and " FROM"
// beside it. last_seen_at is left out, being used only inside statements.
#define DD_ACCOUNT_COLUMNS "id, kind, email, phone, password_hash, device_hash, created_at, gems"
// ReadOrder takes these by position, from id at 0 to claimed_at at 14. The three selects of orders
// share the list, so one reader serves them all. claimed_at is the one column here that may be
// NULL, which stands for an order not yet claimed, and ReadOrder tests for it before reading.
// InsertOrder names its own columns instead: it writes status as 0 and leaves claimed_at out, so a
// new order starts unsettled and unclaimed.
#define DD_ORDER_COLUMNS                                                                                          \
  "id, account_id, good_id, item_type, item_count, amount_minor, currency, usd_cents, channel, title, icon_url, " \
  "token_hash, status, created_at, claimed_at"

// Times are Unix seconds for accounts, sessions and reset codes, Unix ms for the rest, as in
// the SQLite file.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE accounts (
  id            BIGINT PRIMARY KEY,
  kind          INTEGER NOT NULL,
  email         TEXT UNIQUE,
  phone         TEXT UNIQUE,
  password_hash TEXT,
  device_hash   TEXT,
  created_at    BIGINT NOT NULL,
  gems          BIGINT NOT NULL DEFAULT 0,
  last_seen_at  BIGINT
);
CREATE INDEX accounts_device ON accounts(device_hash);
CREATE INDEX accounts_seen ON accounts(kind, last_seen_at);
CREATE TABLE issued_account_ids (id BIGINT PRIMARY KEY);
CREATE TABLE sessions (
  id          BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  account_id  BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  token_hash  TEXT NOT NULL,
  expires_at  BIGINT NOT NULL,
  created_at  BIGINT NOT NULL
);
CREATE INDEX sessions_account ON sessions(account_id);
CREATE TABLE orders (
  id            TEXT PRIMARY KEY,
  account_id    BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  good_id       INTEGER NOT NULL,
  item_type     INTEGER NOT NULL,
  item_count    BIGINT NOT NULL,
  amount_minor  BIGINT NOT NULL,
  currency      TEXT NOT NULL,
  usd_cents     BIGINT NOT NULL,
  channel       TEXT NOT NULL,
  title         TEXT NOT NULL,
  icon_url      TEXT NOT NULL,
  token_hash    TEXT NOT NULL,
  status        INTEGER NOT NULL,
  created_at    BIGINT NOT NULL,
  claimed_at    BIGINT
);
CREATE INDEX orders_account ON orders(account_id, status, claimed_at);
CREATE TABLE store_purchases (
  transaction_id TEXT PRIMARY KEY,
  account_id     BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  product_id     TEXT NOT NULL,
  purchased_at   BIGINT NOT NULL,
  consumed_at    BIGINT
);
CREATE INDEX store_purchases_account ON store_purchases(account_id);
CREATE TABLE reset_codes (
  account_id  BIGINT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  code_hash   TEXT NOT NULL,
  expires_at  BIGINT NOT NULL,
  attempts    INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE envelope_signatures (
  sign        TEXT PRIMARY KEY,
  expires_at  BIGINT NOT NULL
);
CREATE INDEX envelope_signatures_expiry ON envelope_signatures(expires_at);
CREATE TABLE mail_outbox (
  id           BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  sealed       TEXT NOT NULL,
  created_at   BIGINT NOT NULL,
  next_try_at  BIGINT NOT NULL,
  attempts     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX mail_outbox_due ON mail_outbox(next_try_at);
)sql";

// Entry n belongs to the nth name of enum Sql, so both lists must change together: IssueId is 4,
// and the fifth text here is prepared as "s4". An entry too many fails to compile, but one too few
// leaves a null pointer at the end, and a swap goes unnoticed by the compiler. Parameters are sent
// as text without types, so the casts fix them, and $1, $2 follow the order of the Params calls in
// the store. In TakeMail the wait uses attempts before the increment: with $3 at 1000 it is 1000,
// 2000, 4000, up to 64000.
constexpr std::array<const char*, static_cast<std::size_t>(Sql::Count)> kStatements = {
    "SELECT " DD_ACCOUNT_COLUMNS " FROM accounts WHERE id = $1::bigint",
    "SELECT " DD_ACCOUNT_COLUMNS " FROM accounts WHERE email = $1",
    "SELECT " DD_ACCOUNT_COLUMNS " FROM accounts WHERE phone = $1",
    "SELECT " DD_ACCOUNT_COLUMNS
    " FROM accounts WHERE kind = 1 AND device_hash = $1 ORDER BY created_at DESC, id DESC LIMIT 1",
    "INSERT INTO issued_account_ids (id) VALUES ($1::bigint) ON CONFLICT DO NOTHING",
    "INSERT INTO accounts (id, kind, email, phone, password_hash, created_at, last_seen_at) "
    "VALUES ($1::bigint, 0, $2, $3, $4, $5::bigint, $5::bigint)",
    "INSERT INTO accounts (id, kind, device_hash, created_at, last_seen_at) VALUES ($1::bigint, 1, $2, $3::bigint, "
    "$3::bigint)",
    "DELETE FROM accounts WHERE kind = 1 AND last_seen_at < $1::bigint AND gems = 0 "
    "AND NOT EXISTS (SELECT 1 FROM orders WHERE orders.account_id = accounts.id) "
    "AND NOT EXISTS (SELECT 1 FROM store_purchases WHERE store_purchases.account_id = accounts.id)",
    "DELETE FROM accounts WHERE id = $1::bigint",
    "DELETE FROM sessions WHERE account_id = $1::bigint AND expires_at <= $2::bigint",
    "INSERT INTO sessions (account_id, token_hash, expires_at, created_at) VALUES ($1::bigint, $2, $3::bigint, "
    "$4::bigint) RETURNING id",
    "DELETE FROM sessions WHERE account_id = $1::bigint AND id NOT IN "
    "(SELECT id FROM sessions WHERE account_id = $1::bigint ORDER BY id DESC LIMIT $2::bigint)",
    "UPDATE accounts SET last_seen_at = $1::bigint WHERE id = $2::bigint",
    "SELECT 1 FROM sessions WHERE account_id = $1::bigint AND expires_at > $2::bigint LIMIT 1",
    "UPDATE sessions SET token_hash = $1, expires_at = $2::bigint WHERE id = "
    "(SELECT id FROM sessions WHERE account_id = $3::bigint AND expires_at > $4::bigint ORDER BY id DESC LIMIT 1)",
    "DELETE FROM sessions WHERE account_id = $1::bigint",
    "INSERT INTO reset_codes (account_id, code_hash, expires_at, attempts) VALUES ($1::bigint, $2, $3::bigint, 0) "
    "ON CONFLICT (account_id) DO UPDATE SET code_hash = EXCLUDED.code_hash, expires_at = EXCLUDED.expires_at, "
    "attempts = 0",
    // Concurrent tries of one row queue on its lock and each sees the count the one before it
    // left: no more than the limit are ever taken.
    "UPDATE reset_codes SET attempts = attempts + 1 WHERE account_id = $1::bigint AND expires_at > $2::bigint "
    "AND attempts < $3::integer RETURNING code_hash, attempts",
    "DELETE FROM reset_codes WHERE account_id = $1::bigint AND (expires_at <= $2::bigint OR attempts >= $3::integer)",
    "DELETE FROM reset_codes WHERE account_id = $1::bigint AND code_hash = $2",
    "UPDATE accounts SET password_hash = $1 WHERE id = $2::bigint",
    "SELECT gems FROM accounts WHERE id = $1::bigint",
    "UPDATE accounts SET gems = $1::bigint WHERE id = $2::bigint",
    "UPDATE accounts SET gems = CASE WHEN $1::bigint >= $2::bigint - gems THEN $2::bigint ELSE gems + $1::bigint END "
    "WHERE id = $3::bigint RETURNING gems",
    "INSERT INTO orders (id, account_id, good_id, item_type, item_count, amount_minor, currency, usd_cents, channel, "
    "title, icon_url, token_hash, status, created_at) VALUES ($1, $2::bigint, $3::integer, $4::integer, $5::bigint, "
    "$6::bigint, $7, $8::bigint, $9, $10, $11, $12, 0, $13::bigint)",
    "SELECT " DD_ORDER_COLUMNS " FROM orders WHERE id = $1",
    "UPDATE orders SET status = $1::integer WHERE id = $2 AND status = 0",
    "SELECT " DD_ORDER_COLUMNS
    " FROM orders WHERE account_id = $1::bigint AND status = 1 AND claimed_at IS NULL ORDER BY created_at, id "
    "LIMIT $2::bigint",
    "SELECT " DD_ORDER_COLUMNS
    " FROM orders WHERE account_id = $1::bigint AND status = 1 ORDER BY created_at DESC, id DESC LIMIT $2::bigint",
    "UPDATE orders SET claimed_at = $1::bigint WHERE id = $2 AND claimed_at IS NULL",
    "UPDATE accounts SET gems = CASE WHEN $1::bigint >= $2::bigint - gems THEN $2::bigint ELSE gems + $1::bigint END "
    "WHERE id = $3::bigint",
    "INSERT INTO store_purchases (transaction_id, account_id, product_id, purchased_at) VALUES ($1, $2::bigint, $3, "
    "$4::bigint)",
    "SELECT transaction_id, account_id, product_id, purchased_at, consumed_at FROM store_purchases WHERE "
    "transaction_id = $1",
    "UPDATE store_purchases SET consumed_at = $1::bigint WHERE transaction_id = $2 AND consumed_at IS NULL",
    "INSERT INTO envelope_signatures (sign, expires_at) VALUES ($1, $2::bigint) ON CONFLICT (sign) DO UPDATE "
    "SET expires_at = EXCLUDED.expires_at WHERE envelope_signatures.expires_at <= $3::bigint",
    "DELETE FROM envelope_signatures WHERE expires_at <= $1::bigint",
    "INSERT INTO mail_outbox (sealed, created_at, next_try_at, attempts) VALUES ($1, $2::bigint, $2::bigint, 0)",
    "DELETE FROM mail_outbox WHERE attempts >= $1::integer AND next_try_at <= $2::bigint",
    // SKIP LOCKED: processes taking mail at the same time each take others.
    "UPDATE mail_outbox SET attempts = attempts + 1, next_try_at = $1::bigint + $3::bigint * (1 << LEAST(attempts, 6)) "
    "WHERE id IN (SELECT id FROM mail_outbox WHERE next_try_at <= $1::bigint ORDER BY next_try_at, id "
    "LIMIT $2::bigint FOR UPDATE SKIP LOCKED) RETURNING id, sealed, attempts",
    "DELETE FROM mail_outbox WHERE id = $1::bigint",
    "SELECT MIN(next_try_at) FROM mail_outbox",
    "SELECT transaction_id, account_id, product_id, purchased_at FROM store_purchases WHERE account_id = $1::bigint "
    "AND consumed_at IS NULL ORDER BY purchased_at, transaction_id LIMIT $2::bigint",
};

}  // namespace

// The pointer is to a string literal, so it stays valid for the whole run and nobody frees it. The
// index is not checked: Sql::Count is the size of the table and not a statement, and passing it
// would read past the end. Callers that prepare everything loop while i is below Count.
const char* SqlText(Sql s) { return kStatements[static_cast<std::size_t>(s)]; }

// The position gives the version: the entry at index 0 brings a database to version 1, the next
// would bring it to 2. Databases record the number alone, so editing the text of a step that has
// already run changes nothing in them; a schema change is a new entry at the end. Reordering or
// removing entries would make recorded numbers stand for other steps. The list is built on the
// first call and shared after that.
const std::vector<const char*>& Migrations() {
  static const std::vector<const char*> kAll = {kVersion1};
  return kAll;
}

}  // namespace dd::services::pg

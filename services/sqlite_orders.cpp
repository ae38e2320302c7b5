// The SQLite statements of web payment orders and sandbox store purchases.
#include <set>

#include "services/sql.h"
#include "services/sqlite_store.h"

namespace dd::services {

namespace {

// Moves web orders from pending through settled to claimed, and store purchases from unconsumed to
// consumed, with a condition in the UPDATE guarding each change of state. Changes run on the
// writer connection db_ under mutex_, and those of several statements in one transaction; plain
// lookups lease a connection from readers_ instead. The order queries select kOrderColumns and
// pass through ReadOrder, which reads by position, so the list and the indexes there must change
// together.
constexpr const char* kOrderColumns =
    "id, account_id, good_id, item_type, item_count, amount_minor, currency, usd_cents, channel, title, icon_url, "
    "token_hash, status, created_at, claimed_at";

// A number that is neither paid nor failed reads as pending, so an unknown value does not pass for
// a paid order.
OrderStatus StatusOf(std::int64_t v) {
  switch (v) {
    case static_cast<int>(OrderStatus::Paid): return OrderStatus::Paid;
    case static_cast<int>(OrderStatus::Failed): return OrderStatus::Failed;
    default: return OrderStatus::Pending;
  }
}

// Indexes follow kOrderColumns, from id at 0 to claimed_at at 14. A NULL claimed_at leaves
// claimedAt empty, which is how Claim knows an order is still open.
Order ReadOrder(const SqlStatement& s) {
  Order o;
  o.id = s.Text(0);
  o.account = s.Int(1);
  o.goodId = static_cast<int>(s.Int(2));
  o.itemType = static_cast<int>(s.Int(3));
  o.itemCount = s.Int(4);
  o.amountMinor = s.Int(5);
  o.currency = s.Text(6);
  o.usdCents = s.Int(7);
  o.channel = s.Text(8);
  o.title = s.Text(9);
  o.iconUrl = s.Text(10);
  o.tokenHash = s.Text(11);
  o.status = StatusOf(s.Int(12));
  o.createdAt = s.Int(13);
  if (!s.IsNull(14)) o.claimedAt = s.Int(14);
  return o;
}

// Takes no lock itself: the caller must hold the connection, either the writer under mutex_ or a
// leased reader. Claim and SettleOrder pass db_, so they see the changes of their own transaction.
std::optional<Order> FindOrderLocked(sqlite3* db, const std::string& id) {
  SqlStatement s(db, std::string("SELECT ") + kOrderColumns + " FROM orders WHERE id = ?1");
  s.BindText(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadOrder(s);
}

std::vector<Order> ReadOrders(SqlStatement& s) {
  std::vector<Order> out;
  while (s.Step()) out.push_back(ReadOrder(s));
  return out;
}

}  // namespace

// The row starts pending and unclaimed whatever o.status and o.claimedAt hold. False means the
// insert broke a constraint, such as an id already taken, and nothing was stored.
bool SqliteStore::CreateOrder(const Order& o) {
  std::lock_guard lock(mutex_);
  SqlStatement s(db_,
                 "INSERT INTO orders (id, account_id, good_id, item_type, item_count, amount_minor, currency, usd_cents, "
                 "channel, title, icon_url, token_hash, status, created_at) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  s.BindText(1, o.id)
      .Bind(2, o.account)
      .Bind(3, o.goodId)
      .Bind(4, o.itemType)
      .Bind(5, o.itemCount)
      .Bind(6, o.amountMinor)
      .BindText(7, o.currency)
      .Bind(8, o.usdCents)
      .BindText(9, o.channel)
      .BindText(10, o.title)
      .BindText(11, o.iconUrl)
      .BindText(12, o.tokenHash)
      .Bind(13, static_cast<int>(OrderStatus::Pending))
      .Bind(14, o.createdAt);
  return s.StepUnique();
}

std::optional<Order> SqliteStore::FindOrder(const std::string& id) {
  Pool::Lease db(*readers_);
  return FindOrderLocked(db.get(), id);
}

std::optional<OrderStatus> SqliteStore::SettleOrder(const std::string& id, OrderStatus to) {
  std::lock_guard lock(mutex_);
  SqlTransaction t(db_);
  {
    // Only a pending order changes, so the first settlement wins: once an order is Paid, a later
    // call with Failed matches no row and gets Paid back.
    SqlStatement s(db_, "UPDATE orders SET status = ?1 WHERE id = ?2 AND status = ?3");
    s.Bind(1, static_cast<int>(to)).BindText(2, id).Bind(3, static_cast<int>(OrderStatus::Pending));
    s.Step();
  }
  auto order = FindOrderLocked(db_, id);
  t.Commit();
  if (!order) return std::nullopt;
  return order->status;
}

// Oldest first, with the id deciding between equal times so the sequence is stable. SQLite takes a
// negative limit as no limit.
std::vector<Order> SqliteStore::UnclaimedOrders(std::int64_t account, int limit) {
  Pool::Lease db(*readers_);
  SqlStatement s(db.get(), std::string("SELECT ") + kOrderColumns +
                          " FROM orders WHERE account_id = ?1 AND status = ?2 AND claimed_at IS NULL "
                          "ORDER BY created_at, id LIMIT ?3");
  s.Bind(1, account).Bind(2, static_cast<int>(OrderStatus::Paid)).Bind(3, limit);
  return ReadOrders(s);
}

// Newest first, and claimed orders are included, unlike in UnclaimedOrders.
std::vector<Order> SqliteStore::PaidOrders(std::int64_t account, int limit) {
  Pool::Lease db(*readers_);
  SqlStatement s(db.get(), std::string("SELECT ") + kOrderColumns +
                          " FROM orders WHERE account_id = ?1 AND status = ?2 ORDER BY created_at DESC, id DESC LIMIT ?3");
  s.Bind(1, account).Bind(2, static_cast<int>(OrderStatus::Paid)).Bind(3, limit);
  return ReadOrders(s);
}

// The first loop checks the ids before anything is written, and a failed check returns with the
// transaction uncommitted, so one bad id refuses the whole call. The second loop marks the orders
// and adds their gems in the same transaction, so neither is stored without the other.
ClaimResult SqliteStore::Claim(std::int64_t account, const std::vector<std::string>& ids, std::int64_t now,
                         std::int64_t maxGems) {
  std::lock_guard lock(mutex_);
  SqlTransaction t(db_);
  ClaimResult result;
  std::vector<Order> orders;
  std::set<std::string> seen;
  for (const auto& id : ids) {
    // An id sent twice counts once.
    if (!seen.insert(id).second) continue;
    auto order = FindOrderLocked(db_, id);
    if (!order) return {ClaimOutcome::NoSuchOrder, {}};
    if (order->account != account) return {ClaimOutcome::NotYours, {}};
    if (order->status != OrderStatus::Paid) return {ClaimOutcome::NotPaid, {}};
    // An order claimed earlier is passed over without an error, so repeating a claim succeeds with
    // that order absent from granted.
    if (!order->claimedAt) orders.push_back(std::move(*order));
  }
  for (auto& order : orders) {
    {
      SqlStatement s(db_, "UPDATE orders SET claimed_at = ?1 WHERE id = ?2 AND claimed_at IS NULL");
      s.Bind(1, now).BindText(2, order.id);
      s.Step();
      // The count belongs to the last finished statement on db_, so it is read before another
      // runs. Zero means the order was not marked here, and its gems must not be added.
      if (sqlite3_changes(db_) == 0) continue;
    }
    // Only item type 1 adds gems; other orders are just marked and returned. With 90 gems and a
    // maximum of 100 the room is 10, so a count of 20 gives 100 and a count of 5 gives 95.
    if (order.itemType == 1 && order.itemCount > 0) {
      // min(gems + count, max) without overflowing: compare the count with the room left.
      SqlStatement s(db_, "UPDATE accounts SET gems = CASE WHEN ?1 >= ?2 - gems THEN ?2 ELSE gems + ?1 END WHERE id = ?3");
      s.Bind(1, order.itemCount).Bind(2, maxGems).Bind(3, account);
      s.Step();
    }
    order.claimedAt = now;
    result.granted.push_back(std::move(order));
  }
  t.Commit();
  return result;
}

bool SqliteStore::CreatePurchase(const StorePurchase& p) {
  std::lock_guard lock(mutex_);
  SqlStatement s(db_,
                 "INSERT INTO store_purchases (transaction_id, account_id, product_id, purchased_at) VALUES (?1, ?2, ?3, ?4)");
  s.BindText(1, p.transactionId).Bind(2, p.account).BindText(3, p.productId).Bind(4, p.purchasedAt);
  return s.StepUnique();
}

std::optional<StorePurchase> SqliteStore::FindPurchase(const std::string& transactionId) {
  Pool::Lease db(*readers_);
  SqlStatement s(db.get(),
                 "SELECT transaction_id, account_id, product_id, purchased_at, consumed_at FROM store_purchases "
                 "WHERE transaction_id = ?1");
  s.BindText(1, transactionId);
  if (!s.Step()) return std::nullopt;
  StorePurchase p{s.Text(0), s.Int(1), s.Text(2), s.Int(3), std::nullopt};
  if (!s.IsNull(4)) p.consumedAt = s.Int(4);
  return p;
}

std::vector<StorePurchase> SqliteStore::UnconsumedPurchases(std::int64_t account, int limit) {
  Pool::Lease db(*readers_);
  SqlStatement s(db.get(),
                 "SELECT transaction_id, account_id, product_id, purchased_at FROM store_purchases "
                 "WHERE account_id = ?1 AND consumed_at IS NULL ORDER BY purchased_at, transaction_id LIMIT ?2");
  s.Bind(1, account).Bind(2, limit);
  std::vector<StorePurchase> out;
  while (s.Step()) out.push_back(StorePurchase{s.Text(0), s.Int(1), s.Text(2), s.Int(3), std::nullopt});
  return out;
}

// The first call fixes the time and later ones return it: after a call with now 100, one with now
// 200 changes nothing and gives back 100. An unknown transaction id gives an empty result.
std::optional<std::int64_t> SqliteStore::ConsumePurchase(const std::string& transactionId, std::int64_t now) {
  std::lock_guard lock(mutex_);
  SqlTransaction t(db_);
  {
    SqlStatement s(db_, "UPDATE store_purchases SET consumed_at = ?1 WHERE transaction_id = ?2 AND consumed_at IS NULL");
    s.Bind(1, now).BindText(2, transactionId);
    s.Step();
  }
  std::optional<std::int64_t> at;
  {
    SqlStatement s(db_, "SELECT consumed_at FROM store_purchases WHERE transaction_id = ?1");
    s.BindText(1, transactionId);
    if (s.Step()) at = s.Int(0);
  }
  t.Commit();
  return at;
}

}  // namespace dd::services

// The service's stores on their own, SQLite and PostgreSQL: account ids, the reset code's
// attempts and claims under concurrent calls, the replay window across processes, the mail
// outbox, idle visitors; and the SQLite file's settings, concurrent opening, online backup
// and an old file brought up to date.
#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "services/sql.h"
#include "services/sqlite_store.h"
#include "tests/services/pg_server.h"
#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

// The SQLite file's own behaviour.
class ServiceSqliteStoreTest : public ::testing::Test {
 protected:
  // Each call opens the same file anew, so a second call stands for a restart or another process.
  // A failure is recorded and null is returned, since ASSERT cannot be used in a function with a
  // result.
  std::unique_ptr<Store> Open() {
    std::string error;
    auto s = SqliteStore::Open(file, error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  TempDir dir;
  // Its initializer reads `dir`, so it must stay declared after it: members are initialized in the
  // order of declaration.
  std::filesystem::path file = dir.path / "services.sqlite";
};

// What every backend must hold; run on SQLite and on a real PostgreSQL server.
class ServiceStoreTest : public ::testing::TestWithParam<StoreBackend> {
 protected:
  // The PostgreSQL server is shared, but each test gets a new database there, so tests do not see
  // each other's rows. Without a server the PostgreSQL run fails; it is not skipped.
  void SetUp() override {
    settings.backend = GetParam();
    settings.sqliteFile = dir.path / "services.sqlite";
    if (GetParam() == StoreBackend::Postgres) {
      std::string why;
      auto* server = PgServer::Shared(&why);
      ASSERT_TRUE(server) << why;
      settings.postgres = server->NewDatabase();
    }
  }
  // Opens the backend under test with the same settings each time, so that a repeated call finds
  // the data of the earlier one.
  std::unique_ptr<Store> Open() {
    std::string error;
    auto s = OpenStore(settings, error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  TempDir dir;
  StoreSettings settings;
};

INSTANTIATE_TEST_SUITE_P(Backends, ServiceStoreTest, ::testing::Values(StoreBackend::Sqlite, StoreBackend::Postgres),
                         [](const auto& info) { return info.param == StoreBackend::Sqlite ? "Sqlite" : "Postgres"; });

TEST_F(ServiceSqliteStoreTest, WritesAreSyncedAndManyOpenersWaitForEachOther) {
  // Eight openers of a new file at once: none fails with "database is locked".
  std::vector<std::unique_ptr<SqliteStore>> stores(8);
  // Both vectors have their full size before the threads start and each thread writes only its own
  // slot, so no lock is needed. The index is captured by value because the loop goes on changing
  // it.
  std::vector<std::string> errors(stores.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < stores.size(); ++i)
    threads.emplace_back([&, i] { stores[i] = SqliteStore::Open(file, errors[i]); });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < stores.size(); ++i) ASSERT_TRUE(stores[i]) << errors[i];
  EXPECT_EQ(stores[0]->WriterPragma("synchronous"), 2) << "FULL";
  // A writer that meets a lock waits up to 5000 ms for it before giving up.
  EXPECT_EQ(stores[0]->WriterPragma("busy_timeout"), 5000);
  EXPECT_EQ(stores[0]->WriterPragma("user_version"), 2);
}

TEST(SqlStatementCacheTest, AReusedStatementStartsUnboundAndTheSameTextNestsAndCloses) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  dd::services::SqlStatementCache::Enable(db);
  sqlite3_exec(db, "CREATE TABLE t (v INTEGER)", nullptr, nullptr, nullptr);
  const char* insert = "INSERT INTO t (v) VALUES (?1)";
  // The temporary ends with this line, which frees the statement for reuse by the next one.
  dd::services::SqlStatement(db, insert).Bind(1, 7).Step();
  dd::services::SqlStatement(db, insert).Step();  // the cached statement again: its 7 is gone
  const char* count = "SELECT COUNT(*), COUNT(v) FROM t";
  {
    // The table now holds 7 and NULL, so COUNT(*) is 2 and COUNT(v) is 1. While `outer` stands on
    // its row, `inner` needs a statement of its own: sharing one would reset the row that `outer`
    // is read from afterwards.
    dd::services::SqlStatement outer(db, count);
    ASSERT_TRUE(outer.Step());
    dd::services::SqlStatement inner(db, count);  // the same text while the first is mid-step
    ASSERT_TRUE(inner.Step());
    EXPECT_EQ(inner.Int(0), 2);
    EXPECT_EQ(outer.Int(1), 1) << "the second insert bound NULL";
  }
  // Must come before the close: sqlite3_close answers SQLITE_BUSY while a prepared statement is
  // left, so cached ones have to be finalized first. The block above has already ended its two
  // statements.
  dd::services::SqlStatementCache::Disable(db);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK) << "no statement left unfinalized";
}

TEST_P(ServiceStoreTest, AccountIdsAreRandomWithinTheRangeClientsRead) {
  auto store = Open();
  std::set<std::int64_t> ids;
  for (int i = 0; i < 200; ++i) {
    // Odd rounds create visitors and even ones registered accounts, so both paths are checked. The
    // visitors share one device and the registered accounts an empty phone; neither may count as a
    // duplicate.
    auto id = i % 2 ? store->CreateVisitor("device", 100) : *store->CreateRegistered("u" + std::to_string(i), "", "h", 100);
    EXPECT_GE(id, kFirstRandomAccountId);
    EXPECT_LT(id, kAccountIdEnd);
    EXPECT_TRUE(store->FindById(id));
    ids.insert(id);
  }
  // The set drops duplicates, so 200 entries mean that no id came up twice.
  EXPECT_EQ(ids.size(), 200u);
  // No id is its neighbour's plus one: counting from a known id finds nothing.
  int neighbours = 0;
  for (auto id : ids) neighbours += ids.count(id + 1) > 0;
  EXPECT_EQ(neighbours, 0);
}

TEST_F(ServiceSqliteStoreTest, AnOldFileKeepsItsAccountsAndGetsTheNewTables) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The accounts table alone, in an earlier shape. In this new table the two rows get the ids 1
    // and 2, which the checks below rely on.
    const char* old =
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, email TEXT UNIQUE, "
        "phone TEXT UNIQUE, password_hash TEXT, device_hash TEXT, created_at INTEGER NOT NULL, gems INTEGER NOT NULL "
        "DEFAULT 0);"
        "INSERT INTO accounts (kind, email, created_at, gems) VALUES (0, 'old@example.com', 5, 12);"
        "INSERT INTO accounts (kind, device_hash, created_at) VALUES (1, 'dev', 5);";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Opening the file is what brings it up to date; no separate step is called.
  auto store = Open();
  auto old = store->FindByEmail("old@example.com");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->id, 1);
  EXPECT_EQ(old->gems, 12);
  EXPECT_EQ(store->FindVisitorByDevice("dev")->id, 2);
  // Old accounts keep their small ids, while new ones come from the random range even in an old
  // file.
  EXPECT_GE(store->CreateVisitor("dev2", 6), kFirstRandomAccountId);
  // The old file had no table for envelopes, so accepting one shows that it was added.
  EXPECT_TRUE(store->AcceptEnvelope("sig", 100, 0));
  // The old idle visitor (seen at 5, no gems) goes; the registered account stays.
  EXPECT_EQ(store->ExpireVisitors(6), 1);
  EXPECT_TRUE(store->FindById(1));
  EXPECT_FALSE(store->FindById(2));
}

TEST_P(ServiceStoreTest, ResetCodeAttemptsHoldUnderConcurrentTries) {
  auto store = Open();
  auto id = *store->CreateRegistered("r@example.com", "", "old", 1);
  // Four wrong tries leave the fifth for the right code; five wrong ones use the code up.
  for (int wrong : {4, 5}) {
    // Storing a code replaces the previous one and starts its tries afresh. With four wrong tries
    // the right code is the fifth and passes; with five wrong ones the limit of 5 is already
    // reached and even the right code is refused.
    store->PutResetCode(id, "right", 1000);
    for (int i = 0; i < wrong; ++i) EXPECT_EQ(store->ResetPassword(id, "wrong", "new", 10, 5), ResetOutcome::WrongCode);
    EXPECT_EQ(store->ResetPassword(id, "right", "new", 10, 5), wrong == 4 ? ResetOutcome::Done : ResetOutcome::WrongCode);
  }
  EXPECT_EQ(store->FindById(id)->passwordHash, "new");
  // An expired code is refused, right or not.
  store->PutResetCode(id, "right", 1000);
  // The time equals the expiry of 1000, so a code is already invalid at that very moment.
  EXPECT_EQ(store->ResetPassword(id, "right", "newer", 1000, 5), ResetOutcome::WrongCode);

  // 16 threads guessing at once, the right code among 64 guesses: at most five are compared,
  // so the right one gets through only when it is among the first five taken.
  for (int round = 0; round < 4; ++round) {
    store->PutResetCode(id, "right", 1000);
    std::atomic<int> next{0}, done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
      threads.emplace_back([&] {
        // The shared counter gives each guess number to one thread. When number 40 is handed out,
        // at most 15 of the 40 earlier guesses can still be under way in the other threads, so at
        // least 25 have finished. The five tries are therefore used up before the right code
        // arrives, whatever the scheduling.
        for (int g; (g = next++) < 64;)
          if (store->ResetPassword(id, g == 40 ? "right" : "wrong", "guessed", 10, 5) == ResetOutcome::Done) ++done;
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(done.load(), 0) << "the 41st guess was compared";
  }
}

TEST_P(ServiceStoreTest, TheReplayWindowOutlivesTheProcess) {
  {
    auto store = Open();
    // The arguments are the signature, the time until which it is remembered, and the present
    // time. The same signature is refused at 20 and, from a reopened store, at 30.
    EXPECT_TRUE(store->AcceptEnvelope("A1", 1000, 10));
    EXPECT_FALSE(store->AcceptEnvelope("A1", 1000, 20));
  }
  auto store = Open();
  EXPECT_FALSE(store->AcceptEnvelope("A1", 1000, 30)) << "after a restart";
  // At 1000 the entry that ran until 1000 no longer counts, so the signature is accepted again and
  // now remembered until 3000.
  EXPECT_TRUE(store->AcceptEnvelope("A1", 3000, 1000)) << "once the window has passed";
  EXPECT_TRUE(store->AcceptEnvelope("B2", 1500, 1000));
  // At 2000 the entry for B2, valid until 1500, is dropped, while A1 stays until 3000.
  EXPECT_EQ(store->DropExpiredEnvelopes(2000), 1);
}

TEST_P(ServiceStoreTest, OutboxHandsMailOutUntilSentRetriesAndGivesUp) {
  auto store = Open();
  store->QueueMail("m1", 100);
  store->QueueMail("m2", 100);
  int dropped = 0;
  // Taking a mail does not remove it; it only moves its next due time, here from 100 to 110 with a
  // pause of 10. A sender that dies therefore loses nothing, and MailSent is what ends a mail's
  // life.
  auto taken = store->TakeMail(100, 10, 3, 16, dropped);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].sealed, "m1");
  EXPECT_TRUE(store->TakeMail(105, 10, 3, 16, dropped).empty()) << "taken, not yet due again";
  store->MailSent(taken[0].id);
  store = Open();  // m2's sender "died": it comes due again, in a new process too
  taken = store->TakeMail(110, 10, 3, 16, dropped);
  ASSERT_EQ(taken.size(), 1u);
  // The count covers the tries before this one: m2 was taken once, at 100.
  EXPECT_EQ(taken[0].attempts, 1);
  // The second take at 110 sets a pause of 20, so m2 is due at 130. The third take there sets one
  // of 40, which leads to 170.
  EXPECT_EQ(*store->NextMailDue(), 130) << "the pause doubles";
  EXPECT_EQ(store->TakeMail(130, 10, 3, 16, dropped).size(), 1u);
  // At 170 three tries have been made, so the mail is dropped instead of handed out, and no due
  // time remains.
  EXPECT_TRUE(store->TakeMail(170, 10, 3, 16, dropped).empty());
  EXPECT_EQ(dropped, 1) << "given up after three tries";
  EXPECT_FALSE(store->NextMailDue());
}

TEST_P(ServiceStoreTest, IdleVisitorsWithoutGemsOrOrdersExpire) {
  auto store = Open();
  // Five accounts created at 100 that differ in what should keep them: nothing, gems, an order, a
  // recent session, being registered. With the limit at 400 only the first may go.
  auto idle = store->CreateVisitor("a", 100);
  auto rich = store->CreateVisitor("b", 100);
  store->SetGems(rich, 5);
  auto buyer = store->CreateVisitor("c", 100);
  // The order is neither paid nor settled; its existence alone is enough to keep the visitor.
  Order o;
  o.id = "order-1";
  o.account = buyer;
  o.currency = "USD";
  ASSERT_TRUE(store->CreateOrder(o));
  auto seen = store->CreateVisitor("d", 100);
  // The session starts at 500, which counts as the visitor's last sign of life and lies after the
  // limit.
  store->CreateSession(seen, "t", 10000, 500);
  auto registered = *store->CreateRegistered("e@example.com", "", "h", 100);
  EXPECT_EQ(store->ExpireVisitors(400), 1);
  EXPECT_FALSE(store->FindById(idle));
  for (auto id : {rich, buyer, seen, registered}) EXPECT_TRUE(store->FindById(id));
}

TEST_F(ServiceSqliteStoreTest, BackupCopiesWhileTheStoreServes) {
  auto store = Open();
  auto id = *store->CreateRegistered("b@example.com", "", "h", 1);
  store->SetGems(id, 42);
  auto copy = dir.path / "copy.sqlite";
  std::string error;
  ASSERT_TRUE(store->Backup(copy, error)) << error;
  // Written to the live store only, so the copy must still show 42.
  store->SetGems(id, 43);  // after the copy
  auto restored = SqliteStore::Open(copy, error);
  ASSERT_TRUE(restored) << error;
  EXPECT_EQ(restored->Gems(id), 42);
  // The partial file must not be left behind once the backup has succeeded.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "copy.sqlite.part"));
}

TEST_P(ServiceStoreTest, ConcurrentClaimsGrantEachOrderOnce) {
  auto store = Open();
  auto account = store->CreateVisitor("claimer", 1);
  std::vector<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    Order o;
    o.id = "o" + std::to_string(i);
    o.account = account;
    o.itemType = 1;
    o.itemCount = 10;
    o.currency = "USD";
    o.createdAt = i;
    ASSERT_TRUE(store->CreateOrder(o));
    // Settling returns the state the order has after the call. The first result stands, so a late
    // failure report cannot turn a paid order into a failed one.
    ASSERT_EQ(store->SettleOrder(o.id, OrderStatus::Paid), OrderStatus::Paid);
    EXPECT_EQ(store->SettleOrder(o.id, OrderStatus::Failed), OrderStatus::Paid) << "a settled order keeps its state";
    ids.push_back(o.id);
  }
  Order taken;
  // The id alone makes an order a duplicate, even for the same account.
  taken.id = "o0";
  taken.account = account;
  EXPECT_FALSE(store->CreateOrder(taken)) << "the id is taken";
  std::atomic<int> granted{0};
  std::vector<std::thread> threads;
  // Eight threads claim the same 20 orders five times each, 40 calls in all. A claim lists only
  // what it granted itself, so the sum must be 20, and the gems 20 * 10 = 200; anything higher
  // would mean that an order was paid out twice.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round)
        granted += static_cast<int>(store->Claim(account, ids, 100, 2147483647).granted.size());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted.load(), 20);
  EXPECT_EQ(store->Gems(account), 200);
  EXPECT_TRUE(store->UnclaimedOrders(account, 100).empty());
  EXPECT_EQ(store->PaidOrders(account, 100).size(), 20u);
  EXPECT_EQ(store->Claim(account, {"nope"}, 100, 10).outcome, ClaimOutcome::NoSuchOrder);
  // Order o1 is claimed by now, yet another account is told that it is not its own: ownership is
  // settled before the order's state.
  EXPECT_EQ(store->Claim(account + 1, {"o1"}, 100, 10).outcome, ClaimOutcome::NotYours);
}

TEST_P(ServiceStoreTest, AccountsSessionsAndPurchasesRoundTrip) {
  auto store = Open();
  auto id = store->CreateRegistered("a@example.com", "123", "hash", 10);
  ASSERT_TRUE(id);
  // Either the e-mail or the phone is enough for a conflict; the refused call returns an empty
  // result.
  EXPECT_FALSE(store->CreateRegistered("a@example.com", "", "hash", 10)) << "the e-mail is taken";
  EXPECT_FALSE(store->CreateRegistered("", "123", "hash", 10)) << "the phone is taken";
  EXPECT_EQ(store->FindByPhone("123")->id, *id);
  EXPECT_FALSE(store->HasLiveSession(*id, 10));
  EXPECT_GT(store->CreateSession(*id, "tok", 100, 10), 0);
  EXPECT_TRUE(store->HasLiveSession(*id, 50));
  // The first token runs until 100. Refreshing at 50 extends the session to 200, which is why it
  // is still live at 150.
  EXPECT_TRUE(store->RefreshSession(*id, "tok2", 200, 50));
  EXPECT_TRUE(store->HasLiveSession(*id, 150));
  store->EndSessions(*id);
  // Once the sessions are ended, a refresh cannot bring one back; it takes a new sign-in.
  EXPECT_FALSE(store->RefreshSession(*id, "tok3", 300, 60));
  // The last argument is the cap. The account starts with no gems, so the sum lands exactly on the
  // largest 32-bit value without overflowing.
  EXPECT_EQ(store->AddGems(*id, 2147483647, 2147483647), 2147483647);
  EXPECT_TRUE(store->CreatePurchase(StorePurchase{"tx1", *id, "gems", 5, std::nullopt}));
  EXPECT_FALSE(store->CreatePurchase(StorePurchase{"tx1", *id, "gems", 5, std::nullopt}));
  // Returns the time of consumption on record: the second call passes 9 but still gets 7. An
  // unknown transaction gives an empty result, which is distinct from one already consumed.
  EXPECT_EQ(store->ConsumePurchase("tx1", 7), 7);
  EXPECT_EQ(store->ConsumePurchase("tx1", 9), 7) << "consumed once";
  EXPECT_FALSE(store->ConsumePurchase("tx2", 9));
  EXPECT_TRUE(store->DeleteAccount(*id));
  EXPECT_FALSE(store->FindPurchase("tx1")) << "gone with the account";
  // Deleting again reports false, since there is no account left to remove.
  EXPECT_FALSE(store->DeleteAccount(*id));
}

}  // namespace
}  // namespace dd::services::testing

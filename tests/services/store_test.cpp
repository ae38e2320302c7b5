// The service's SQLite store on its own: its settings, concurrent opening, account ids, the
// reset code's attempts under concurrent tries, the replay window, the mail outbox, idle
// visitors, the online backup and an old file brought up to date.
#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "services/store.h"
#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

class ServiceStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<Store> Open() {
    std::string error;
    auto s = Store::Open(file, error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  TempDir dir;
  std::filesystem::path file = dir.path / "services.sqlite";
};

TEST_F(ServiceStoreTest, WritesAreSyncedAndManyOpenersWaitForEachOther) {
  // Eight openers of a new file at once: none fails with "database is locked".
  std::vector<std::unique_ptr<Store>> stores(8);
  std::vector<std::string> errors(stores.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < stores.size(); ++i)
    threads.emplace_back([&, i] { stores[i] = Store::Open(file, errors[i]); });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < stores.size(); ++i) ASSERT_TRUE(stores[i]) << errors[i];
  EXPECT_EQ(stores[0]->WriterPragma("synchronous"), 2) << "FULL";
  EXPECT_EQ(stores[0]->WriterPragma("busy_timeout"), 5000);
  EXPECT_EQ(stores[0]->WriterPragma("user_version"), 2);
}

TEST_F(ServiceStoreTest, AccountIdsAreRandomWithinTheRangeClientsRead) {
  auto store = Open();
  std::set<std::int64_t> ids;
  for (int i = 0; i < 200; ++i) {
    auto id = i % 2 ? store->CreateVisitor("device", 100) : *store->CreateRegistered("u" + std::to_string(i), "", "h", 100);
    EXPECT_GE(id, kFirstRandomAccountId);
    EXPECT_LT(id, kAccountIdEnd);
    EXPECT_TRUE(store->FindById(id));
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 200u);
  // No id is its neighbour's plus one: counting from a known id finds nothing.
  int neighbours = 0;
  for (auto id : ids) neighbours += ids.count(id + 1) > 0;
  EXPECT_EQ(neighbours, 0);
}

TEST_F(ServiceStoreTest, AnOldFileKeepsItsAccountsAndGetsTheNewTables) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* old =
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL, email TEXT UNIQUE, "
        "phone TEXT UNIQUE, password_hash TEXT, device_hash TEXT, created_at INTEGER NOT NULL, gems INTEGER NOT NULL "
        "DEFAULT 0);"
        "INSERT INTO accounts (kind, email, created_at, gems) VALUES (0, 'old@example.com', 5, 12);"
        "INSERT INTO accounts (kind, device_hash, created_at) VALUES (1, 'dev', 5);";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  auto store = Open();
  auto old = store->FindByEmail("old@example.com");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->id, 1);
  EXPECT_EQ(old->gems, 12);
  EXPECT_EQ(store->FindVisitorByDevice("dev")->id, 2);
  EXPECT_GE(store->CreateVisitor("dev2", 6), kFirstRandomAccountId);
  EXPECT_TRUE(store->AcceptEnvelope("sig", 100, 0));
  // The old idle visitor (seen at 5, no gems) goes; the registered account stays.
  EXPECT_EQ(store->ExpireVisitors(6), 1);
  EXPECT_TRUE(store->FindById(1));
  EXPECT_FALSE(store->FindById(2));
}

TEST_F(ServiceStoreTest, ResetCodeAttemptsHoldUnderConcurrentTries) {
  auto store = Open();
  auto id = *store->CreateRegistered("r@example.com", "", "old", 1);
  // Four wrong tries leave the fifth for the right code; five wrong ones use the code up.
  for (int wrong : {4, 5}) {
    store->PutResetCode(id, "right", 1000);
    for (int i = 0; i < wrong; ++i) EXPECT_EQ(store->ResetPassword(id, "wrong", "new", 10, 5), ResetOutcome::WrongCode);
    EXPECT_EQ(store->ResetPassword(id, "right", "new", 10, 5), wrong == 4 ? ResetOutcome::Done : ResetOutcome::WrongCode);
  }
  EXPECT_EQ(store->FindById(id)->passwordHash, "new");
  // An expired code is refused, right or not.
  store->PutResetCode(id, "right", 1000);
  EXPECT_EQ(store->ResetPassword(id, "right", "newer", 1000, 5), ResetOutcome::WrongCode);

  // 16 threads guessing at once, the right code among 64 guesses: at most five are compared,
  // so the right one gets through only when it is among the first five taken.
  for (int round = 0; round < 4; ++round) {
    store->PutResetCode(id, "right", 1000);
    std::atomic<int> next{0}, done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
      threads.emplace_back([&] {
        for (int g; (g = next++) < 64;)
          if (store->ResetPassword(id, g == 40 ? "right" : "wrong", "guessed", 10, 5) == ResetOutcome::Done) ++done;
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(done.load(), 0) << "the 41st guess was compared";
  }
}

TEST_F(ServiceStoreTest, TheReplayWindowOutlivesTheProcess) {
  {
    auto store = Open();
    EXPECT_TRUE(store->AcceptEnvelope("A1", 1000, 10));
    EXPECT_FALSE(store->AcceptEnvelope("A1", 1000, 20));
  }
  auto store = Open();
  EXPECT_FALSE(store->AcceptEnvelope("A1", 1000, 30)) << "after a restart";
  EXPECT_TRUE(store->AcceptEnvelope("A1", 3000, 1000)) << "once the window has passed";
  EXPECT_TRUE(store->AcceptEnvelope("B2", 1500, 1000));
  EXPECT_EQ(store->DropExpiredEnvelopes(2000), 1);
}

TEST_F(ServiceStoreTest, OutboxHandsMailOutUntilSentRetriesAndGivesUp) {
  auto store = Open();
  store->QueueMail("m1", 100);
  store->QueueMail("m2", 100);
  int dropped = 0;
  auto taken = store->TakeMail(100, 10, 3, 16, dropped);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].sealed, "m1");
  EXPECT_TRUE(store->TakeMail(105, 10, 3, 16, dropped).empty()) << "taken, not yet due again";
  store->MailSent(taken[0].id);
  store = Open();  // m2's sender "died": it comes due again, in a new process too
  taken = store->TakeMail(110, 10, 3, 16, dropped);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].attempts, 1);
  EXPECT_EQ(*store->NextMailDue(), 130) << "the pause doubles";
  EXPECT_EQ(store->TakeMail(130, 10, 3, 16, dropped).size(), 1u);
  EXPECT_TRUE(store->TakeMail(170, 10, 3, 16, dropped).empty());
  EXPECT_EQ(dropped, 1) << "given up after three tries";
  EXPECT_FALSE(store->NextMailDue());
}

TEST_F(ServiceStoreTest, IdleVisitorsWithoutGemsOrOrdersExpire) {
  auto store = Open();
  auto idle = store->CreateVisitor("a", 100);
  auto rich = store->CreateVisitor("b", 100);
  store->SetGems(rich, 5);
  auto buyer = store->CreateVisitor("c", 100);
  Order o;
  o.id = "order-1";
  o.account = buyer;
  o.currency = "USD";
  ASSERT_TRUE(store->CreateOrder(o));
  auto seen = store->CreateVisitor("d", 100);
  store->CreateSession(seen, "t", 10000, 500);
  auto registered = *store->CreateRegistered("e@example.com", "", "h", 100);
  EXPECT_EQ(store->ExpireVisitors(400), 1);
  EXPECT_FALSE(store->FindById(idle));
  for (auto id : {rich, buyer, seen, registered}) EXPECT_TRUE(store->FindById(id));
}

TEST_F(ServiceStoreTest, BackupCopiesWhileTheStoreServes) {
  auto store = Open();
  auto id = *store->CreateRegistered("b@example.com", "", "h", 1);
  store->SetGems(id, 42);
  auto copy = dir.path / "copy.sqlite";
  std::string error;
  ASSERT_TRUE(store->Backup(copy, error)) << error;
  store->SetGems(id, 43);  // after the copy
  auto restored = Store::Open(copy, error);
  ASSERT_TRUE(restored) << error;
  EXPECT_EQ(restored->Gems(id), 42);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "copy.sqlite.part"));
}

}  // namespace
}  // namespace dd::services::testing

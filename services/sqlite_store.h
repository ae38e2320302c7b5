// The store in one SQLite file, the embedded default and the single-machine server: one writer
// connection behind a mutex beside a pool of reader connections (WAL lets them read while the
// writer writes); every statement binds its values, every write is synced to disk before it
// returns (synchronous=FULL). Schema versions are counted in PRAGMA user_version.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "services/store.h"

struct sqlite3;

namespace dd::services {

class SqliteStore final : public Store {
 public:
  struct OpenOptions {
    int readers = 4;  // reader connections beside the writer
    // Runs the integrity check (PRAGMA quick_check) before serving.
    bool check = true;
  };
  // Opens (or creates) the file, checks it and brings its schema to the current version.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, std::string& error);
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, const OpenOptions& options,
                                           std::string& error);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::optional<Account> FindById(std::int64_t id) override;
  std::optional<Account> FindByEmail(const std::string& email) override;
  std::optional<Account> FindByPhone(const std::string& phone) override;
  std::optional<Account> FindVisitorByDevice(const std::string& deviceHash) override;
  std::optional<std::int64_t> CreateRegistered(const std::string& email, const std::string& phone,
                                               const std::string& passwordHash, std::int64_t now) override;
  std::int64_t CreateVisitor(const std::string& deviceHash, std::int64_t now) override;
  int ExpireVisitors(std::int64_t cutoff) override;
  bool DeleteAccount(std::int64_t id) override;
  std::int64_t CreateSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                             std::int64_t now) override;
  bool HasLiveSession(std::int64_t account, std::int64_t now) override;
  bool RefreshSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt, std::int64_t now) override;
  void EndSessions(std::int64_t account) override;
  void PutResetCode(std::int64_t account, const std::string& codeHash, std::int64_t expiresAt) override;
  ResetOutcome ResetPassword(std::int64_t account, const std::string& codeHash, const std::string& newPasswordHash,
                             std::int64_t now, int maxAttempts) override;
  std::optional<std::int64_t> Gems(std::int64_t account) override;
  bool SetGems(std::int64_t account, std::int64_t gems) override;
  std::optional<std::int64_t> AddGems(std::int64_t account, std::int64_t delta, std::int64_t max) override;
  bool CreateOrder(const Order& order) override;
  std::optional<Order> FindOrder(const std::string& id) override;
  std::optional<OrderStatus> SettleOrder(const std::string& id, OrderStatus to) override;
  std::vector<Order> UnclaimedOrders(std::int64_t account, int limit) override;
  std::vector<Order> PaidOrders(std::int64_t account, int limit) override;
  ClaimResult Claim(std::int64_t account, const std::vector<std::string>& ids, std::int64_t now,
                    std::int64_t maxGems) override;
  bool CreatePurchase(const StorePurchase& purchase) override;
  std::optional<StorePurchase> FindPurchase(const std::string& transactionId) override;
  std::vector<StorePurchase> UnconsumedPurchases(std::int64_t account, int limit) override;
  std::optional<std::int64_t> ConsumePurchase(const std::string& transactionId, std::int64_t now) override;
  bool AcceptEnvelope(const std::string& sign, std::int64_t expiresAt, std::int64_t now) override;
  int DropExpiredEnvelopes(std::int64_t now) override;
  void QueueMail(const std::string& sealed, std::int64_t now) override;
  std::vector<OutboxMail> TakeMail(std::int64_t now, std::int64_t retryMillis, int maxAttempts, int limit,
                                   int& dropped) override;
  void MailSent(std::int64_t id) override;
  std::optional<std::int64_t> NextMailDue() override;
  // Through SQLite's online backup: pages of a consistent snapshot while the store serves.
  bool Backup(const std::filesystem::path& file, std::string& error) override;
  // The value of a pragma on the writer connection (for checks of its settings).
  std::int64_t WriterPragma(const char* name);

 private:
  class Pool;
  SqliteStore(sqlite3* writer, std::unique_ptr<Pool> readers);
  void Exec(const char* sql);

  sqlite3* db_;  // the writer
  std::mutex mutex_;
  std::unique_ptr<Pool> readers_;
};

}  // namespace dd::services

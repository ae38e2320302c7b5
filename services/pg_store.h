// The store on PostgreSQL (through libpq), for any number of service processes on one
// database: a pool of connections, every statement prepared once per connection, the schema
// brought up to date at open under an advisory lock (so processes starting together migrate
// once), and every read-then-write one statement or a transaction under READ COMMITTED whose
// conditional updates decide (a claim, a reset try, a replayed signature, a taken mail).
#pragma once

#include <memory>
#include <string>

#include "services/store.h"

namespace dd::services {

class PgStore final : public Store {
 public:
  // `connection` is a libpq connection string; `connections` the size of the pool.
  static std::unique_ptr<PgStore> Open(const std::string& connection, int connections, std::string& error);
  ~PgStore() override;
  PgStore(const PgStore&) = delete;
  PgStore& operator=(const PgStore&) = delete;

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
  bool RefreshSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                      std::int64_t now) override;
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
  // PostgreSQL's own tools back it up (pg_dump, or its replication): false with that advice.
  bool Backup(const std::filesystem::path& file, std::string& error) override;

  class Pool;

 private:
  explicit PgStore(std::unique_ptr<Pool> pool);
  std::unique_ptr<Pool> pool_;
};

}  // namespace dd::services

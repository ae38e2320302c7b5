// The service's data in one SQLite file: accounts with their wallet, sign-in sessions and
// password reset codes, web payment orders and sandbox store purchases. One connection behind a
// mutex; every statement binds its values.
// Storage failures throw std::runtime_error (the routes answer them as an internal error).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace dd::services {

enum class AccountKind : int { Registered = 0, Visitor = 1 };

struct Account {
  std::int64_t id = 0;
  AccountKind kind = AccountKind::Registered;
  std::string email;         // lower case; empty when none
  std::string phone;         // empty when none
  std::string passwordHash;  // empty for a visitor
  std::string deviceHash;    // SHA-256 of a visitor's device id
  std::int64_t createdAt = 0;
  std::int64_t gems = 0;
};

enum class ResetOutcome : int { Done = 0, WrongCode = 1 };

enum class OrderStatus : int { Pending = 0, Paid = 1, Failed = 2 };

// A web payment order: the good it buys, the amount in the currency it was shown in (minor
// units: cents, kopecks), and the good's price in US cents for the reward records.
struct Order {
  std::string id;
  std::int64_t account = 0;
  int goodId = 0;  // the catalogue row
  int itemType = 0;
  std::int64_t itemCount = 0;
  std::int64_t amountMinor = 0;
  std::string currency;  // "USD" or "RUB"
  std::int64_t usdCents = 0;
  std::string channel;
  std::string title;
  std::string iconUrl;
  std::string tokenHash;  // SHA-256 of the page token
  OrderStatus status = OrderStatus::Pending;
  std::int64_t createdAt = 0;  // Unix ms
  std::optional<std::int64_t> claimedAt;
};

enum class ClaimOutcome : int { Done = 0, NoSuchOrder = 1, NotYours = 2, NotPaid = 3 };

struct ClaimResult {
  ClaimOutcome outcome = ClaimOutcome::Done;
  std::vector<Order> granted;  // the orders this claim granted (none that were claimed before)
};

// A purchase of the sandbox store.
struct StorePurchase {
  std::string transactionId;
  std::int64_t account = 0;
  std::string productId;
  std::int64_t purchasedAt = 0;  // Unix ms
  std::optional<std::int64_t> consumedAt;
};

class Store {
 public:
  static std::unique_ptr<Store> Open(const std::filesystem::path& file, std::string& error);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::optional<Account> FindById(std::int64_t id);
  std::optional<Account> FindByEmail(const std::string& email);
  std::optional<Account> FindByPhone(const std::string& phone);
  std::optional<Account> FindVisitorByDevice(const std::string& deviceHash);

  // The new account's id; nothing when the e-mail or the phone is taken.
  std::optional<std::int64_t> CreateRegistered(const std::string& email, const std::string& phone,
                                               const std::string& passwordHash, std::int64_t now);
  std::int64_t CreateVisitor(const std::string& deviceHash, std::int64_t now);
  // Removes the account with its sessions, reset code and wallet; false when there was none.
  bool DeleteAccount(std::int64_t id);

  // A new sign-in session (expired ones of the account are dropped, the newest few kept).
  std::int64_t CreateSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                             std::int64_t now);
  bool HasLiveSession(std::int64_t account, std::int64_t now);
  // Gives the newest live session a new token and expiry; false when there is none.
  bool RefreshSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt, std::int64_t now);
  void EndSessions(std::int64_t account);

  // Replaces the account's reset code.
  void PutResetCode(std::int64_t account, const std::string& codeHash, std::int64_t expiresAt);
  // In one transaction: when the account's code matches, is unexpired and has attempts left,
  // sets the new password hash, drops the code and ends the sessions; otherwise counts a
  // failed attempt (a code that runs out of attempts or time is dropped).
  ResetOutcome ResetPassword(std::int64_t account, const std::string& codeHash, const std::string& newPasswordHash,
                             std::int64_t now, int maxAttempts);

  std::optional<std::int64_t> Gems(std::int64_t account);
  bool SetGems(std::int64_t account, std::int64_t gems);
  // Adds `delta` (at least 0), saturating at `max`; the new balance, nothing without account.
  std::optional<std::int64_t> AddGems(std::int64_t account, std::int64_t delta, std::int64_t max);

  // Orders (order_store.cpp). False when the id is taken.
  bool CreateOrder(const Order& order);
  std::optional<Order> FindOrder(const std::string& id);
  // Moves a pending order to `to` (paid or failed); a settled order keeps its state. The
  // order's state afterwards, nothing without order.
  std::optional<OrderStatus> SettleOrder(const std::string& id, OrderStatus to);
  // Paid orders of the account not claimed yet, oldest first.
  std::vector<Order> UnclaimedOrders(std::int64_t account, int limit);
  // Paid orders of the account, claimed or not, newest first.
  std::vector<Order> PaidOrders(std::int64_t account, int limit);
  // In one transaction: refuses the whole claim when an id names no order, another account's
  // order or one that is not paid; otherwise marks the unclaimed ones claimed and adds their
  // gems (item type 1) to the account's wallet, saturating at `maxGems`.
  ClaimResult Claim(std::int64_t account, const std::vector<std::string>& ids, std::int64_t now,
                    std::int64_t maxGems);

  // Sandbox store purchases. False when the id is taken.
  bool CreatePurchase(const StorePurchase& purchase);
  std::optional<StorePurchase> FindPurchase(const std::string& transactionId);
  // The account's purchases not consumed yet, oldest first.
  std::vector<StorePurchase> UnconsumedPurchases(std::int64_t account, int limit);
  // Marks it consumed once; the time it was consumed, nothing without purchase.
  std::optional<std::int64_t> ConsumePurchase(const std::string& transactionId, std::int64_t now);

 private:
  explicit Store(sqlite3* db);
  void Exec(const char* sql);

  sqlite3* db_;
  std::mutex mutex_;
};

}  // namespace dd::services

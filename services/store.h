// The service's data behind one interface: accounts with their wallet, sign-in sessions and
// password reset codes, web payment orders and sandbox store purchases, the signatures of
// accepted envelopes and the mail outbox. Everything several service processes must agree on
// lives here, and every read-then-write is one statement or one locked transaction, so any
// number of processes may share one store. Two backends: SQLite (sqlite_store.h, one file, the
// embedded default) and PostgreSQL (pg_store.h). OpenStore picks one from the settings.
// Storage failures throw std::runtime_error (the routes answer them as an internal error).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A mail waiting in the outbox: the text as the caller stored it (sealed), and how many times
// it was handed out for delivery before.
struct OutboxMail {
  std::int64_t id = 0;
  std::string sealed;
  int attempts = 0;
};

// The lowest and one past the highest account id handed out to new accounts: drawn at random,
// above every id counted out one by one before, and within the integers every client (JSON
// readers that hold numbers as doubles included) reads exactly.
constexpr std::int64_t kFirstRandomAccountId = std::int64_t{1} << 32;
constexpr std::int64_t kAccountIdEnd = std::int64_t{1} << 53;

class Store {
 public:
  virtual ~Store() = default;

  virtual std::optional<Account> FindById(std::int64_t id) = 0;
  virtual std::optional<Account> FindByEmail(const std::string& email) = 0;
  virtual std::optional<Account> FindByPhone(const std::string& phone) = 0;
  virtual std::optional<Account> FindVisitorByDevice(const std::string& deviceHash) = 0;

  // The new account's id; nothing when the e-mail or the phone is taken.
  virtual std::optional<std::int64_t> CreateRegistered(const std::string& email, const std::string& phone,
                                               const std::string& passwordHash, std::int64_t now) = 0;
  virtual std::int64_t CreateVisitor(const std::string& deviceHash, std::int64_t now) = 0;
  // Removes visitor accounts last seen before `cutoff` (seconds) that hold no gems, no order
  // and no store purchase; the number removed.
  virtual int ExpireVisitors(std::int64_t cutoff) = 0;
  // Removes the account with its sessions, reset code and wallet; false when there was none.
  virtual bool DeleteAccount(std::int64_t id) = 0;

  // A new sign-in session (expired ones of the account are dropped, the newest few kept).
  virtual std::int64_t CreateSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt,
                             std::int64_t now) = 0;
  virtual bool HasLiveSession(std::int64_t account, std::int64_t now) = 0;
  // Gives the newest live session a new token and expiry; false when there is none.
  virtual bool RefreshSession(std::int64_t account, const std::string& tokenHash, std::int64_t expiresAt, std::int64_t now) = 0;
  virtual void EndSessions(std::int64_t account) = 0;

  // Replaces the account's reset code.
  virtual void PutResetCode(std::int64_t account, const std::string& codeHash, std::int64_t expiresAt) = 0;
  // Takes one attempt of the account's code in one conditional statement (so that no more
  // than `maxAttempts` tries are ever compared, however many run at once); when the code
  // matches and is unexpired, sets the new password hash, drops the code and ends the sessions
  // in one transaction. A code that runs out of attempts or time is dropped.
  virtual ResetOutcome ResetPassword(std::int64_t account, const std::string& codeHash, const std::string& newPasswordHash,
                             std::int64_t now, int maxAttempts) = 0;

  virtual std::optional<std::int64_t> Gems(std::int64_t account) = 0;
  virtual bool SetGems(std::int64_t account, std::int64_t gems) = 0;
  // Adds `delta` (at least 0), saturating at `max`; the new balance, nothing without account.
  virtual std::optional<std::int64_t> AddGems(std::int64_t account, std::int64_t delta, std::int64_t max) = 0;

  // Orders (order_store.cpp). False when the id is taken.
  virtual bool CreateOrder(const Order& order) = 0;
  virtual std::optional<Order> FindOrder(const std::string& id) = 0;
  // Moves a pending order to `to` (paid or failed); a settled order keeps its state. The
  // order's state afterwards, nothing without order.
  virtual std::optional<OrderStatus> SettleOrder(const std::string& id, OrderStatus to) = 0;
  // Paid orders of the account not claimed yet, oldest first.
  virtual std::vector<Order> UnclaimedOrders(std::int64_t account, int limit) = 0;
  // Paid orders of the account, claimed or not, newest first.
  virtual std::vector<Order> PaidOrders(std::int64_t account, int limit) = 0;
  // In one transaction: refuses the whole claim when an id names no order, another account's
  // order or one that is not paid; otherwise marks the unclaimed ones claimed and adds their
  // gems (item type 1) to the account's wallet, saturating at `maxGems`.
  virtual ClaimResult Claim(std::int64_t account, const std::vector<std::string>& ids, std::int64_t now,
                    std::int64_t maxGems) = 0;

  // Sandbox store purchases. False when the id is taken.
  virtual bool CreatePurchase(const StorePurchase& purchase) = 0;
  virtual std::optional<StorePurchase> FindPurchase(const std::string& transactionId) = 0;
  // The account's purchases not consumed yet, oldest first.
  virtual std::vector<StorePurchase> UnconsumedPurchases(std::int64_t account, int limit) = 0;
  // Marks it consumed once; the time it was consumed, nothing without purchase.
  virtual std::optional<std::int64_t> ConsumePurchase(const std::string& transactionId, std::int64_t now) = 0;

  // The replay window: true the first time a signature is offered before `expiresAt` (Unix
  // ms); false while an earlier offer of it is unexpired.
  virtual bool AcceptEnvelope(const std::string& sign, std::int64_t expiresAt, std::int64_t now) = 0;
  // Drops the signatures whose window has passed; the number dropped.
  virtual int DropExpiredEnvelopes(std::int64_t now) = 0;

  // The mail outbox. A queued mail is handed out by TakeMail until MailSent removes it; taking
  // it pushes its next try `retryMillis` times 1, 2, 4 ... 64 ahead (so a sender that fails or
  // dies leaves it to be taken again, by any process); mails taken `maxAttempts` times are
  // dropped by TakeMail, their number in `dropped`.
  virtual void QueueMail(const std::string& sealed, std::int64_t now) = 0;
  virtual std::vector<OutboxMail> TakeMail(std::int64_t now, std::int64_t retryMillis, int maxAttempts, int limit,
                                   int& dropped) = 0;
  virtual void MailSent(std::int64_t id) = 0;
  // The time of the earliest mail due, nothing when the outbox is empty.
  virtual std::optional<std::int64_t> NextMailDue() = 0;

  // Copies the database to `file` as a consistent snapshot while the store serves; false, with
  // the reason, where the backend leaves backups to its own tools.
  virtual bool Backup(const std::filesystem::path& file, std::string& error) = 0;
};

// Which store a service uses.
enum class StoreBackend : int { Sqlite = 0, Postgres = 1 };
struct StoreSettings {
  StoreBackend backend = StoreBackend::Sqlite;
  std::filesystem::path sqliteFile;  // the SQLite file
  std::string postgres;              // a libpq connection string
  int connections = 4;               // the pool: SQLite readers beside the writer, PostgreSQL connections
  bool check = true;                 // SQLite: PRAGMA quick_check before serving
};
// Opens the store, bringing its schema to the current version. Nothing, with the reason, when
// it cannot.
std::unique_ptr<Store> OpenStore(const StoreSettings& settings, std::string& error);

}  // namespace dd::services

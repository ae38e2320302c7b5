// The service's data in one SQLite file: accounts with their wallet, sign-in sessions and
// password reset codes. One connection behind a mutex; every statement binds its values.
// Storage failures throw std::runtime_error (the routes answer them as an internal error).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

 private:
  explicit Store(sqlite3* db);
  class Statement;
  void Exec(const char* sql);

  sqlite3* db_;
  std::mutex mutex_;
};

}  // namespace dd::services

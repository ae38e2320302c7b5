// The remembered last user of this device, for the automatic sign-in at start: the e-mail, the
// phone and the account id in the settings store, the password only in the secret store (and
// only after a sign-in succeeded), and the id of the last visitor sign-in. Account ids are
// 64-bit numbers: text that is not one is never stored, nor used in a settings key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dd::account {

namespace prefs_keys {
inline constexpr const char* kCurLoginId = "cur_login_id";
inline constexpr const char* kUserIndex = "user_index";
inline constexpr const char* kCurLoginIndex = "cur_login_index";
inline constexpr const char* kLastAccount = "user_last_account";
inline constexpr const char* kLastPhone = "user_last_phone";
inline constexpr const char* kLastPassword = "user_last_password";
inline constexpr const char* kLastId = "user_last_id";
inline constexpr const char* kLastVisitorId = "user_last_vistor_userId";
}  // namespace prefs_keys

// An account id: decimal digits of a positive 64-bit number, nothing else.
std::optional<std::int64_t> ParseLoginId(std::string_view text);

class RememberedUser {
 public:
  static std::string Account();
  static void SetAccount(const std::string& email);
  static std::string Phone();
  static void SetPhone(const std::string& phone);
  // The id of the last signed-in account, or none.
  static std::optional<std::int64_t> Id();
  static void SetId(std::optional<std::int64_t> id);
  static std::optional<std::int64_t> VisitorId();
  static void SetVisitorId(std::optional<std::int64_t> id);

  // The password goes to the secret store only (the null store forgets it).
  // `done` (optional) hears on the main thread whether the secret store did it.
  static void SetPassword(const std::string& password, std::function<void(bool)> done = {});
  static void ForgetPassword(std::function<void(bool)> done = {});
  // `done` runs on the main thread with the remembered password, or none.
  static void LookupPassword(std::function<void(std::optional<std::string>)> done);
  // A password an earlier version left in the settings store in clear text is moved to the
  // secret store (when one runs) and erased from the settings. Runs once at start.
  static void MigrateClearPassword();
};

}  // namespace dd::account

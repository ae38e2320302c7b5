// The remembered user over the settings gateway and the secret vault.
#include "account/remembered_user.h"

#include <charconv>

#include "account/player_prefs_mgr.h"
#include "account/secret_store.h"

namespace dd::account {

using namespace prefs_keys;

// Keeps the last user's e-mail, phone and ids in the settings gateway as text, and the password in
// the secret vault. Ids pass through ParseLoginId on every read, so damaged text counts as no id.
std::optional<std::int64_t> ParseLoginId(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  // Needed before from_chars, which would accept a leading minus and stop quietly at the first
  // character that is not a digit.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::int64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Nineteen digits can still overflow: 9999999999999999999 passes the length check and from_chars
  // reports it as out of range. Zero is refused here too.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

namespace {

std::optional<std::int64_t> IdUnder(const char* key) { return ParseLoginId(PlayerPrefsMgr::GetString(key)); }

// Clearing saves at once through DeleteKey, hence the HasKey check against a needless write;
// setting an id leaves the save to the caller.
void SetIdUnder(const char* key, std::optional<std::int64_t> id) {
  if (id) PlayerPrefsMgr::SetString(key, std::to_string(*id));
  else if (PlayerPrefsMgr::HasKey(key)) PlayerPrefsMgr::DeleteKey(key);
}

}  // namespace

std::string RememberedUser::Account() { return PlayerPrefsMgr::GetString(kLastAccount); }
void RememberedUser::SetAccount(const std::string& email) { PlayerPrefsMgr::SetString(kLastAccount, email); }
std::string RememberedUser::Phone() { return PlayerPrefsMgr::GetString(kLastPhone); }
void RememberedUser::SetPhone(const std::string& phone) { PlayerPrefsMgr::SetString(kLastPhone, phone); }
std::optional<std::int64_t> RememberedUser::Id() { return IdUnder(kLastId); }
void RememberedUser::SetId(std::optional<std::int64_t> id) { SetIdUnder(kLastId, id); }
std::optional<std::int64_t> RememberedUser::VisitorId() { return IdUnder(kLastVisitorId); }
void RememberedUser::SetVisitorId(std::optional<std::int64_t> id) { SetIdUnder(kLastVisitorId, id); }

void RememberedUser::SetPassword(const std::string& password, std::function<void(bool)> done) {
  if (password.empty()) SecretVault::Erase(kLastPassword, std::move(done));
  else SecretVault::Store(kLastPassword, password, std::move(done));
}

void RememberedUser::ForgetPassword(std::function<void(bool)> done) { SecretVault::Erase(kLastPassword, std::move(done)); }

void RememberedUser::LookupPassword(std::function<void(std::optional<std::string>)> done) {
  SecretVault::Lookup(kLastPassword, std::move(done));
}

// Install the real secret store before this runs: the vault uses the store that is current at the
// call, and the settings key is deleted whichever store that is.
void RememberedUser::MigrateClearPassword() {
  if (!PlayerPrefsMgr::HasKey(kLastPassword)) return;
  std::string clear = PlayerPrefsMgr::GetString(kLastPassword);
  if (!clear.empty()) SecretVault::Store(kLastPassword, clear);
  PlayerPrefsMgr::DeleteKey(kLastPassword);
}

}  // namespace dd::account

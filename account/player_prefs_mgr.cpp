// The settings gateway and its key record.
#include "account/player_prefs_mgr.h"

#include "game/save/data_manager.h"

#include <bit>
#include <memory>
#include <optional>
#include <vector>

#include "framework/util.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace dd::account {

namespace {

// Keeps device settings behind static calls that go to one bound store, or to a store in memory
// while none is bound. The setters also note the key in a record per value type, and the
// account-wide operations walk that record. Getters read the store alone and leave the record as
// it is. Bind comes first in the expected order of calls, since it empties the record and does not
// carry over values written before it.
constexpr std::string_view kTag = "prefs";

// The record maps keep the value of the first write and are not updated later, so only their keys
// are of use; the current value has to come from the store.
struct State {
  // Borrowed, not owned: the bound store must stay alive until Unbind or the next Bind.
  platform::SettingsStore* store = nullptr;
  std::function<void()> quit;
  std::map<std::string, std::int32_t> intKey;
  std::map<std::string, float> fltKey;
  std::map<std::string, std::string> strKey;
  // Used until a store is bound, so early callers read defaults instead of crashing.
  std::unique_ptr<platform::MemorySettingsStore> fallback;
  bool warnedUnbound = false;
};

// A function-local static is built on the first call, so code that runs during static
// initialisation can already use the gateway.
State& S() {
  static State state;
  return state;
}

platform::SettingsStore& Store() {
  State& s = S();
  if (s.store != nullptr) return *s.store;
  // One warning per process: neither Bind nor Unbind resets the flag.
  if (!s.warnedUnbound) {
    s.warnedUnbound = true;
    platform::Logger::Get().Warning(kTag, "the settings gateway is used before a store was bound; nothing it writes is kept");
  }
  // Created once and then kept, so values written while unbound can be read back, and they
  // reappear if Unbind is called later.
  if (!s.fallback) s.fallback = std::make_unique<platform::MemorySettingsStore>();
  return *s.fallback;
}

// The store's value of a key, when it holds one of that type. Getters answer the fallback for
// a missing key and for a value of another type, so two different fallbacks tell them apart.
std::optional<std::int32_t> StoredInt(const platform::SettingsStore& st, const std::string& key) {
  // A stored 0 answers 0 to both calls and is returned as 0; a missing key answers 0 and then 1,
  // which gives none.
  std::int32_t a = st.GetInt(key, 0);
  if (a != st.GetInt(key, 1)) return std::nullopt;
  return a;
}
std::optional<float> StoredFloat(const platform::SettingsStore& st, const std::string& key) {
  float a = st.GetFloat(key, 0.0f);
  // Compares bits rather than values, because a stored NaN is unequal to itself and would
  // otherwise pass for a missing key.
  if (std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(st.GetFloat(key, 1.0f))) return std::nullopt;
  return a;
}
std::optional<std::string> StoredString(const platform::SettingsStore& st, const std::string& key) {
  std::string a = st.GetString(key, "");
  // Only an empty first answer is in doubt. A stored empty text answers empty again and is
  // returned, and a stored "-" never reaches the second call.
  if (a.empty() && st.GetString(key, "-") == "-") return std::nullopt;
  return a;
}

template <typename Map>
std::vector<std::string> KeysOf(const Map& m) {
  std::vector<std::string> keys;
  keys.reserve(m.size());
  for (const auto& [k, v] : m) keys.push_back(k);
  return keys;
}

// Holds no state and forwards to the static calls, so that what the framework writes enters the
// same key record as the shell's own writes.
class Adapter final : public framework::PrefsGateway {
 public:
  bool HasKey(const std::string& key) override { return PlayerPrefsMgr::HasKey(key); }
  std::int32_t GetInt(const std::string& key, std::int32_t d) override { return PlayerPrefsMgr::GetInt(key, d); }
  float GetFloat(const std::string& key, float d) override { return PlayerPrefsMgr::GetFloat(key, d); }
  std::string GetString(const std::string& key, const std::string& d) override { return PlayerPrefsMgr::GetString(key, d); }
  void SetInt(const std::string& key, std::int32_t v) override { PlayerPrefsMgr::SetInt(key, v); }
  void SetFloat(const std::string& key, float v) override { PlayerPrefsMgr::SetFloat(key, v); }
  void SetString(const std::string& key, const std::string& v) override { PlayerPrefsMgr::SetString(key, v); }
  void DeleteKey(const std::string& key) override { PlayerPrefsMgr::DeleteKey(key); }
  void Save() override { PlayerPrefsMgr::Save(); }
};

}  // namespace

void PlayerPrefsMgr::Bind(platform::SettingsStore& store, std::function<void()> quitApplication) {
  State& s = S();
  s.store = &store;
  s.quit = std::move(quitApplication);
  s.intKey.clear();
  s.fltKey.clear();
  s.strKey.clear();
}

void PlayerPrefsMgr::Unbind() {
  State& s = S();
  s.store = nullptr;
  s.quit = nullptr;
  s.intKey.clear();
  s.fltKey.clear();
  s.strKey.clear();
}

bool PlayerPrefsMgr::HasKey(const std::string& key) { return Store().HasKey(key); }
std::int32_t PlayerPrefsMgr::GetInt(const std::string& key, std::int32_t d) { return Store().GetInt(key, d); }
float PlayerPrefsMgr::GetFloat(const std::string& key, float d) { return Store().GetFloat(key, d); }
std::string PlayerPrefsMgr::GetString(const std::string& key, const std::string& d) { return Store().GetString(key, d); }

void PlayerPrefsMgr::SetInt(const std::string& key, std::int32_t value) {
  // try_emplace leaves an existing entry alone: writing 5 and then 7 leaves 5 in the record and 7
  // in the store.
  S().intKey.try_emplace(key, value);
  Store().SetInt(key, value);
}

void PlayerPrefsMgr::SetFloat(const std::string& key, float value) {
  S().fltKey.try_emplace(key, value);
  Store().SetFloat(key, value);
}

void PlayerPrefsMgr::SetString(const std::string& key, const std::string& value) {
  S().strKey.try_emplace(key, value);
  Store().SetString(key, value);
}

void PlayerPrefsMgr::DeleteKey(const std::string& key) {
  State& s = S();
  s.intKey.erase(key);
  s.fltKey.erase(key);
  s.strKey.erase(key);
  Store().DeleteKey(key);
  // Saves on each call, so removing several keys one by one writes the store as many times.
  Save();
}

void PlayerPrefsMgr::Save() {
  if (!Store().Save()) platform::Logger::Get().Error(kTag, "the settings could not be written; they stay pending");
}

void PlayerPrefsMgr::DeleteAll() {
  framework::Util::LogDebug("PlayerPrefsMgr", "DeleteAll");
  State& s = S();
  // The store is emptied before the data manager is told, and quitting comes last, after the empty
  // store has been saved. Quitting earlier could leave the old data on the device.
  Store().DeleteAll();
  // The data manager would write the save back as the app quits.
  if (game::DM::_ != nullptr) game::DM::_->OnStoreErased();
  s.intKey.clear();
  s.fltKey.clear();
  s.strKey.clear();
  Save();
  if (s.quit) s.quit();
}

void PlayerPrefsMgr::DeleteAccount(const std::string& em) {
  // The account's e-mail is personal data: it is not logged.
  framework::Util::LogDebug("PlayerPrefsMgr", "DeleteAccount");
  State& s = S();
  platform::SettingsStore& st = Store();
  // Deletes straight from the store. Going through PlayerPrefsMgr::DeleteKey would save each time
  // and, with an empty `em`, erase the very entry this loop stands on. For `em` "X" the recorded
  // key "user_index" deletes "user_indexX".
  for (const auto& [k, v] : s.intKey) st.DeleteKey(k + em);
  for (const auto& [k, v] : s.fltKey) st.DeleteKey(k + em);
  for (const auto& [k, v] : s.strKey) st.DeleteKey(k + em);
  DeleteAll();
}

// A key recorded under two types is handed over once, under the type the store holds now, because
// the other type's lookup gives none. While KeyHandle returns the key unchanged, each value is
// written back over itself.
void PlayerPrefsMgr::SignInSuccessUpdateKey() {
  State& s = S();
  platform::SettingsStore& st = Store();
  // Over copies of the key sets: with a per-account KeyHandle the setters add keys as they go.
  for (const std::string& k : KeysOf(s.intKey))
    if (auto v = StoredInt(st, k)) SetInt(KeyHandle(k), *v);
  for (const std::string& k : KeysOf(s.fltKey))
    if (auto v = StoredFloat(st, k)) SetFloat(KeyHandle(k), *v);
  for (const std::string& k : KeysOf(s.strKey))
    if (auto v = StoredString(st, k)) SetString(KeyHandle(k), *v);
}

// These are live references: a loop that sets or deletes keys while walking one must work on a
// copy, as SignInSuccessUpdateKey does.
const std::map<std::string, std::int32_t>& PlayerPrefsMgr::intKey() { return S().intKey; }
const std::map<std::string, float>& PlayerPrefsMgr::fltKey() { return S().fltKey; }
const std::map<std::string, std::string>& PlayerPrefsMgr::strKey() { return S().strKey; }

framework::PrefsGateway& PlayerPrefsMgr::Gateway() {
  static Adapter adapter;
  return adapter;
}

}  // namespace dd::account

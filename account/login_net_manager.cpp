// The account client: senders, their completions, slot bookkeeping and the automatic sign-in.
#include "account/login_net_manager.h"

#include <utility>

#include "account/game_config.h"
#include "account/net/envelope_settings.h"
#include "account/net/net_client.h"
#include "account/player_prefs_mgr.h"
#include "account/remembered_user.h"
#include "account/secret_store.h"
#include "bridge/sdk.h"
#include "framework/util.h"
#include "platform/log.h"

namespace dd::account {

using nlohmann::json;
using namespace prefs_keys;

namespace {

constexpr const char* kTag = "LoginNetManager";
// The service's answer to a wrong e-mail, phone or password.
constexpr int kCodeWrongCredentials = 1002206;
constexpr const char* kPasswordNotKept =
    "Signed in, but your password could not be kept in the desktop's keyring: you will sign in again next time.";
constexpr const char* kPasswordNotRemoved =
    "Signed out, but your password could not be removed from the desktop's keyring. Remove the Deepdelve item there.";
constexpr const char* kPasswordRefused = "Your saved password was not accepted, so it was forgotten. Please sign in again.";

// Read through Get(), which may give null, so both Instance functions cope with a client that was
// not made yet or is gone.
platform::Handle<LoginNetManager> gInstance;

// Goes through the record's own to_json conversion. The copy form matters: with braces, json
// j{record}, the library may wrap the value in a one-element array.
template <typename T>
json RecordJson(const T& record) {
  json j = record;
  return j;
}

// Brings a 64-bit count into 0..INT32_MAX instead of letting the cast wrap: -5 gives 0, and
// 3000000000 gives 2147483647.
std::int32_t ClampToInt(std::int64_t v) {
  if (v < 0) return 0;
  if (v > INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// Checks the type at each level before going down, so an odd answer gives none instead of an
// exception. A gem of 250 gives 250, while "250" or 250.0 gives none, because the value must be a
// JSON integer. None differs from 0: LoadGemsAfterSignIn leaves the gem count alone on none but
// sets it on 0.
std::optional<std::int64_t> WalletGems(const json& payload) {
  if (!payload.is_object()) return std::nullopt;
  auto client = payload.find("clientData");
  if (client == payload.end() || !client->is_object()) return std::nullopt;
  auto wallet = client->find("wallet");
  if (wallet == client->end() || !wallet->is_object()) return std::nullopt;
  auto gem = wallet->find("gem");
  if (gem == wallet->end() || !gem->is_number_integer()) return std::nullopt;
  return gem->get<std::int64_t>();
}

// Reuses the live component, else an object that already bears the name, and creates one only when
// neither is there. Only an object created here is marked to survive scene loads; one found by
// name is taken as it is.
LoginNetManager& LoginNetManager::Instance(platform::World& world) {
  if (LoginNetManager* m = gInstance.Get()) return *m;
  platform::GameObject* obj = world.FindAny(kObjectName);
  if (obj == nullptr) {
    obj = &world.CreateObject(kObjectName);
    world.DontDestroyOnLoad(*obj);
  }
  LoginNetManager& m = obj->AddComponent<LoginNetManager>();
  gInstance = m.HandleAs<LoginNetManager>();
  return m;
}

LoginNetManager* LoginNetManager::Instance() { return gInstance.Get(); }

void LoginNetManager::Awake() {
  SetBaseUrl(BaseUrlFromBridge());
  // The status is shared with the request routine, so its callbacks hold a handle and not `this`.
  // The hooks are looked up when the callback runs, which lets the shell set or replace them after
  // Awake.
  status_->showWaiting = [h = HandleAs<LoginNetManager>()] {
    if (auto* m = h.Get(); m && m->hooks.showWaiting) m->hooks.showWaiting();
  };
  status_->hideWaiting = [h = HandleAs<LoginNetManager>()] {
    if (auto* m = h.Get(); m && m->hooks.hideWaiting) m->hooks.hideWaiting();
  };
  // The stored wallet comes through the encrypted form client.
  hooks.loadWallet = [h = HandleAs<LoginNetManager>()](std::int64_t userId,
                                                       std::function<void(std::optional<std::int64_t>)> done) {
    // With the client gone, `done` is not called at all, so a caller must not count on hearing
    // back after teardown.
    LoginNetManager* m = h.Get();
    if (m == nullptr) return;
    json parameters = {{"userId", std::to_string(userId)},
                       {"basic", {{"product_id", GameConfig::Current().ProductId()}}}};
    net::NetClient::PostWithUrl<json>(m->Url(LoginNetType::LoadData), parameters,
                                      [done = std::move(done)](bool ok, json payload) {
                                        // A failed request and an answer without a readable gem
                                        // count both arrive as none.
                                        done(ok ? WalletGems(payload) : std::nullopt);
                                      });
  };
}

void LoginNetManager::OnDestroy() {
  // A request in flight ends with its routine; its waiting screen goes too.
  if (status_->isRequesting && hooks.hideWaiting) hooks.hideWaiting();
  status_->isRequesting = false;
}

std::string LoginNetManager::BaseUrlFromBridge() {
  // The last argument turns parse exceptions off: malformed text gives a discarded value, which is
  // no object and so ends as "". A missing or non-string address also gives "".
  auto doc = json::parse(bridge::Sdk::GetConfigJson(), nullptr, false);
  if (!doc.is_object()) return "";
  auto it = doc.find("h5_tss_url");
  return it != doc.end() && it->is_string() ? it->get<std::string>() : "";
}

// Drops every trailing slash, so "host//" becomes "host" and the paths below, which begin with
// "/", join with a single one. An empty base still fills the table, with bare paths such as
// "/hpay/sys/login".
void LoginNetManager::SetBaseUrl(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Must come before the next line, since MAIN_URL() and Reward_URL() build their prefixes from
  // base_.
  base_ = std::move(base);
  const std::string m = MAIN_URL(), r = Reward_URL();
  // The enum value is the array index. A new LoginNetType needs its own entry here and a higher
  // kLoginNetTypeCount, or Url() would give an empty string or read past the table.
  auto set = [this](LoginNetType t, std::string u) { urls_[static_cast<std::size_t>(t)] = std::move(u); };
  set(LoginNetType::Register, m + "register");
  set(LoginNetType::Login, m + "login");
  set(LoginNetType::Logout, m + "logout");
  set(LoginNetType::RefreshToken, m + "token/refresh");
  set(LoginNetType::ResetPwd, m + "password/reset");
  set(LoginNetType::GetSecureCode, m + "password/find");
  set(LoginNetType::VistorLogin, m + "vistorLogin");
  set(LoginNetType::GetCoin, base_ + "/ss-apis/acct/v1.0/extra_user/get_coin");
  set(LoginNetType::AddCoin, base_ + "/ss-apis/acct/v1.0/extra_user/add_coin");
  set(LoginNetType::GetPayConfig, base_ + "/hpay/config");
  set(LoginNetType::GetPayLink, base_ + "/hpay/link");
  set(LoginNetType::RewardList, r + "list");
  set(LoginNetType::Claim, r + "claim");
  set(LoginNetType::DeleteAccount, m + "del");
  set(LoginNetType::UpLoadData, m + "sync/data/upload");
  set(LoginNetType::LoadData, m + "sync/data/load");
  set(LoginNetType::List_History, m + "hpay/web/reward/list_history");
}

std::optional<std::int64_t> LoginNetManager::loginIdNumber() const { return ParseLoginId(loginId_); }

// The common path of the senders that take the shared request slot. False means that a request is
// in flight and that neither callback will run. On an answer, onSuccess runs first with a mutable
// response and onFinish second, so onSuccess can still turn the result into a failure that
// onFinish then sees.
template <typename T>
bool LoginNetManager::Start(LoginNetType type, json record, bool requestTips, Callback<T> onFinish,
                            std::function<void(Response<T>&)> onSuccess) {
  if (status_->isRequesting) return false;
  if (base_.empty()) {
    // Without a service address nothing can be sent; the caller hears "no answer".
    platform::Logger::Get().Warning(kTag, "no account service address is configured");
  }
  // The envelope takes loginId_ as it is now. Senders that must go out signed out clear it before
  // calling Start, and those that act for an account need it set.
  auto data = net::PlainEnvelope(std::move(record), GameConfig::Current().ProductId(), loginId_);
  auto self = HandleAs<LoginNetManager>();
  StartRoutine(net::RequestSender::DoSendRequest(
                   Url(type), std::move(data),
                   [self, onFinish = std::move(onFinish), onSuccess = std::move(onSuccess)](
                       std::optional<std::string> body) {
                     auto r = net::ByteToResponseData<T>(body, net::PayloadForm::JsonOrEncrypted,
                                                         net::EnvelopeSettings::Current());
                     // Ends the completion when the client is gone: no callback runs. The
                     // onSuccess handlers rely on this check when they use self.Get() without
                     // testing it.
                     if (self.Get() == nullptr) return;
                     if (r.isSuccess() && onSuccess) onSuccess(r);
                     if (onFinish) onFinish(r);
                   },
                   status_, requestTips),
               kTag);
  return true;
}

// ---- Sign-in ------------------------------------------------------------------------------

void LoginNetManager::OnLoginSuccess(const std::string& id, const std::string& liveUserId) {
  // The id must parse, for the result is dereferenced unchecked. The sign-in handlers test it
  // first, and the session renewal passes an id printed from a number.
  auto number = ParseLoginId(id);
  loginId_ = std::to_string(*number);
  liveUserId_ = liveUserId;
  // The login id itself is the settings key under which this account's slot number is stored.
  const std::string slotKey = loginId_;
  const int n = PlayerPrefsMgr::GetInt(kUserIndex, 1);
  const int s = PlayerPrefsMgr::GetInt(slotKey, 0);
  const int c = PlayerPrefsMgr::GetInt(kCurLoginIndex, 0);
  PlayerPrefsMgr::SetString(kCurLoginId, loginId_);
  // A slot of 1 or more means the account was here before, and the current index moves to it: with
  // s = 3 and c = 1 it becomes 3. With s = 0 the account is new and takes the number in kUserIndex
  // as its slot. That number is not raised here; AdvanceSlot does it after a sign-out.
  if (s >= 1) {
    if (s != c) PlayerPrefsMgr::SetInt(kCurLoginIndex, s);
  } else {
    PlayerPrefsMgr::SetInt(slotKey, n);
    PlayerPrefsMgr::SetInt(kCurLoginIndex, n);
  }
  RememberedUser::SetId(number);
  PlayerPrefsMgr::Save();
  if (hooks.startRechargeChecks) hooks.startRechargeChecks();
  // Sent last, so listeners find the id and slot already saved. The remembered account, phone and
  // password are written by SendLogin only after this returns, so a listener must not expect them
  // yet.
  listener.EmitEvent(EventType::OnLogin);
}

bool LoginNetManager::SendLogin(LoginNetSendLogin data, Callback<LoginNetBackLogin> onFinish, bool requestTips) {
  // Start makes the same test, but too late for this method: the lines below would already have
  // overwritten the account and id while another request was running.
  if (status_->isRequesting) return false;
  account_ = data.email;
  phone_ = data.phone;
  // From here on isLogin() is false and the envelope carries no id. A failed attempt does not
  // bring an earlier session back.
  loginId_.clear();
  // Kept aside for the success handler, so the password is stored only after the service has
  // accepted it.
  const std::string password = data.password;
  json record = RecordJson(data);
  auto self = HandleAs<LoginNetManager>();
  // The first handler runs last. When the success handler rewrites an unusable answer to code 500,
  // this one sees the failure and clears the account and phone again.
  return Start<LoginNetBackLogin>(
      LoginNetType::Login, std::move(record), requestTips,
      [self, onFinish = std::move(onFinish), requestTips](const Response<LoginNetBackLogin>& r) {
        LoginNetManager* m = self.Get();
        if (m != nullptr && !r.isSuccess()) {
          // A failed sign-in leaves the client signed out, and never remembers the password.
          m->account_.clear();
          m->phone_.clear();
          // The automatic sign-in (no waiting screen) marks no screen the player did not fill in.
          if (requestTips && !r.isRejectLogin() && !r.isForceLogin() && !r.message.empty() && m->hooks.markLoginInputs)
            m->hooks.markLoginInputs();
        }
        if (onFinish) onFinish(r);
      },
      [self, password](Response<LoginNetBackLogin>& r) {
        LoginNetManager* m = self.Get();
        // Tested before anything is stored, so an answer without a usable id leaves the remembered
        // user as it was.
        if (!r.dataObject || !ParseLoginId(r.dataObject->id)) {
          r.code = 500;
          r.message = kUnreadableAnswerMessage;
          return;
        }
        m->OnLoginSuccess(r.dataObject->id, r.dataObject->liveUserId);
        RememberedUser::SetAccount(m->account_);
        RememberedUser::SetPhone(m->phone_);
        // The result may come after the client is gone, hence the handle. The tip is shown only
        // when the vault is one that keeps passwords; otherwise failing to keep one is no news to
        // the player.
        RememberedUser::SetPassword(password, [self](bool kept) {
          LoginNetManager* mm = self.Get();
          if (!kept && mm != nullptr && SecretVault::Keeps() && mm->hooks.showTips) mm->hooks.showTips(kPasswordNotKept);
        });
        // Saves the account and phone set since OnLoginSuccess made its own save. The gem load
        // below is not waited for, so onFinish can run before the count is in.
        PlayerPrefsMgr::Save();
        // The stored wallet replaces the local gem count.
        m->LoadGemsAfterSignIn({});
      });
}

bool LoginNetManager::SendRegisterAccount(LoginNetSendRegister data, Callback<json> onFinish) {
  const std::string email = data.email, phone = data.phone;
  auto self = HandleAs<LoginNetManager>();
  // Registration records the account but leaves loginId_ alone: the player is not signed in by it,
  // and a separate sign-in has to follow.
  return Start<json>(LoginNetType::Register, RecordJson(data), true, std::move(onFinish),
                     [self, email, phone](Response<json>&) {
                       if (LoginNetManager* m = self.Get()) {
                         m->account_ = email;
                         m->phone_ = phone;
                       }
                       PlayerPrefsMgr::SignInSuccessUpdateKey();
                     });
}

// Whole hours only, as the division drops the rest toward zero: 19800 seconds gives "+5" and
// -12600 gives "-3". Zero gives "0" without a sign.
std::string LoginNetManager::GetTimeZone() {
  const int hours = framework::Util::TimeZone()->BaseOffsetSeconds() / 3600;
  return hours > 0 ? "+" + std::to_string(hours) : std::to_string(hours);
}

bool LoginNetManager::SendVisitorLogin(Callback<LoginNetBackVisitorLogin> onFinish) {
  // Needed ahead of Start for the same reason as in SendLogin: loginId_ is cleared below.
  if (status_->isRequesting) return false;
  LoginNetSendVistorLogin data;
  data.uuid = hooks.advertisingId ? hooks.advertisingId() : bridge::Sdk::GetGaId();
  auto visitor = RememberedUser::VisitorId();
  // An empty userId goes out when no visitor id is remembered. After a success the id is stored,
  // so the next visitor sign-in sends it back.
  data.userId = visitor ? std::to_string(*visitor) : "";
  data.timeZone = GetTimeZone();
  loginId_.clear();
  auto self = HandleAs<LoginNetManager>();
  return Start<LoginNetBackVisitorLogin>(
      LoginNetType::VistorLogin, RecordJson(data), true, std::move(onFinish),
      [self](Response<LoginNetBackVisitorLogin>& r) {
        LoginNetManager* m = self.Get();
        auto id = r.dataObject ? ParseLoginId(r.dataObject->id) : std::nullopt;
        if (!id) {
          r.code = 500;
          r.message = kUnreadableAnswerMessage;
          return;
        }
        // A visitor has neither e-mail nor phone, so those of an earlier account must not linger
        // beside the new id.
        m->account_.clear();
        m->phone_.clear();
        m->OnLoginSuccess(r.dataObject->id, "");
        RememberedUser::SetVisitorId(id);
        PlayerPrefsMgr::Save();
        if (m->hooks.showTips) m->hooks.showTips("Login Successful");
      });
}

bool LoginNetManager::SendGetSecureCode(LoginNetSendGetSecureCode data, Callback<LoginEmpty> onFinish) {
  return Start<LoginEmpty>(LoginNetType::GetSecureCode, RecordJson(data), true, std::move(onFinish));
}

bool LoginNetManager::SendResetPwd(LoginNetSendResetPwd data, Callback<LoginNetBackResetPwd> onFinish) {
  return Start<LoginNetBackResetPwd>(LoginNetType::ResetPwd, RecordJson(data), true, std::move(onFinish));
}

bool LoginNetManager::SendRefreshToken(Callback<LoginNetBackRefreshToken> onFinish) {
  // The record carries no identity; the account is named by loginId_ in the envelope. That is why
  // QuiteLoginLastUser sets the id before calling this.
  if (!isLogin()) return false;
  auto self = HandleAs<LoginNetManager>();
  return Start<LoginNetBackRefreshToken>(LoginNetType::RefreshToken, RecordJson(LoginNetBareRequest{}), false,
                                         std::move(onFinish), [self](Response<LoginNetBackRefreshToken>& r) {
                                           // An answer without data still counts as a success and
                                           // leaves the earlier expiry time standing.
                                           if (r.dataObject) self.Get()->tokenExpireTime_ = r.dataObject->expireTime;
                                         });
}

// ---- Sign-out and deletion ------------------------------------------------------------------

void LoginNetManager::SignOutLocally() {
  loginId_.clear();
  account_.clear();
  phone_.clear();
  liveUserId_.clear();
  tokenExpireTime_ = 0;
  PlayerPrefsMgr::LoginQuit();
  // The account and phone keys come back as empty strings just below, while the password, last id
  // and current id stay deleted. The account's slot key is not in this list; OnLoginSuccess looks
  // for it when the account returns.
  for (const char* key : {kCurLoginId, kLastAccount, kLastPassword, kLastPhone, kLastId})
    if (PlayerPrefsMgr::HasKey(key)) PlayerPrefsMgr::DeleteKey(key);
  PlayerPrefsMgr::SetString(kLastAccount, "");
  PlayerPrefsMgr::SetString(kLastPhone, "");
  // The answer may come later, so the rest of the sign-out does not wait for it, and the player is
  // told only if the removal failed.
  RememberedUser::ForgetPassword([self = HandleAs<LoginNetManager>()](bool removed) {
    LoginNetManager* m = self.Get();
    if (!removed && m != nullptr && m->hooks.showTips) m->hooks.showTips(kPasswordNotRemoved);
  });
  PlayerPrefsMgr::Save();
  PlayerPrefsMgr::LoginQuitAfter();
  SetGems(0);
  if (hooks.stopRechargeChecks) hooks.stopRechargeChecks();
}

// Unlike SendLogout, this leaves the slot numbers where they are and answers nobody.
void LoginNetManager::ResetAccount() { SignOutLocally(); }

// Moves on to a fresh slot: with kUserIndex at 3, both indexes become 4. A new account signing in
// next takes slot 4, while a known one is switched back to its own slot by OnLoginSuccess.
void LoginNetManager::AdvanceSlot() {
  const int next = PlayerPrefsMgr::GetInt(kUserIndex, 1) + 1;
  PlayerPrefsMgr::SetInt(kUserIndex, next);
  PlayerPrefsMgr::SetInt(kCurLoginIndex, next);
  PlayerPrefsMgr::Save();
}

bool LoginNetManager::SendLogout(Callback<LoginEmpty> onFinish) {
  if (!isLogin()) return false;
  // The service ends the session when it can be reached; its answer changes nothing here, and
  // the request waits for no other (a sign-in right after is not refused).
  auto data = net::PlainEnvelope(RecordJson(LoginNetBareRequest{}), GameConfig::Current().ProductId(), loginId_);
  // The envelope above had to be built before the sign-out below clears loginId_. The request gets
  // a status of its own, so isRequesting() does not change and the other senders stay open.
  StartRoutine(net::RequestSender::DoSendRequest(Url(LoginNetType::Logout), std::move(data),
                                                 [](std::optional<std::string>) {},
                                                 std::make_shared<net::RequestStatus>(), false),
               kTag);
  return SignOutAndAnswer(std::move(onFinish));
}

bool LoginNetManager::SendAccountDeletion(Callback<LoginEmpty> onFinish) {
  if (!isLogin()) return false;
  return SignOutAndAnswer(std::move(onFinish));
}

// The answer is made up here with code 200 and no data. onFinish runs before this returns and
// finds the client already signed out and the slot advanced, so it may start a new sign-in.
bool LoginNetManager::SignOutAndAnswer(Callback<LoginEmpty> onFinish) {
  SignOutLocally();
  AdvanceSlot();
  Response<LoginEmpty> done;
  done.code = 200;
  if (onFinish) onFinish(done);
  return true;
}

bool LoginNetManager::SendDeleteAccount(Callback<LoginEmpty> onFinish) {
  if (!isLogin()) return false;
  auto self = HandleAs<LoginNetManager>();
  return Start<LoginEmpty>(LoginNetType::DeleteAccount, RecordJson(DeleteAccount{}), true, std::move(onFinish),
                           [self](Response<LoginEmpty>&) {
                             // Runs before the caller's onFinish, which therefore sees a
                             // signed-out client after a success. On a failure this handler is
                             // skipped and the session stays.
                             LoginNetManager* m = self.Get();
                             m->SignOutLocally();
                             m->AdvanceSlot();
                           });
}

// True means that the request was started, not that the coins were added; no callback reports the
// outcome.
bool LoginNetManager::AddGoldHttp(std::int64_t gold) {
  if (!isLogin()) return false;
  LoginNetGetGetCoin data;
  data.goldCoin = gold;
  data.userId = loginId_;
  return Start<LoginNetBackData>(LoginNetType::AddCoin, RecordJson(data), true, {});
}

// ---- Gems and the automatic sign-in -------------------------------------------------------

void LoginNetManager::SetGems(std::int64_t gems) {
  if (hooks.setGems) hooks.setGems(ClampToInt(gems));
}

// `then` runs at once when there is no usable id or no wallet hook, and otherwise after the wallet
// answers, whether or not a count was read. It is dropped only if the client is gone by then.
void LoginNetManager::LoadGemsAfterSignIn(std::function<void()> then) {
  auto id = loginIdNumber();
  if (!id || !hooks.loadWallet) {
    if (then) then();
    return;
  }
  auto self = HandleAs<LoginNetManager>();
  hooks.loadWallet(*id, [self, then = std::move(then)](std::optional<std::int64_t> gems) {
    LoginNetManager* m = self.Get();
    if (m == nullptr) return;
    // Only a count read from the wallet replaces the save's: "none" (a failed load, or an
    // account changed meanwhile) leaves it alone, so it can never go up as a balance of 0.
    if (gems) m->SetGems(*gems);
    if (then) then();
  });
}

// A failure sets the gem count to 0, so no earlier player's count shows while nobody is signed in.
// A success leaves the count to the wallet load.
void LoginNetManager::FinishQuietLogin(std::function<void(bool)> cb, bool ok) {
  if (!ok) SetGems(0);
  if (cb) cb(ok);
}

// Tries one way only: a failed password sign-in does not fall back to renewing the session. The
// password way reports as soon as the sign-in is answered, while the session way reports after the
// wallet load has ended.
void LoginNetManager::QuiteLoginLastUser(std::function<void(bool)> loginCallback) {
  const std::string account = RememberedUser::Account();
  const std::string phone = RememberedUser::Phone();
  auto self = HandleAs<LoginNetManager>();
  RememberedUser::LookupPassword([self, account, phone, cb = std::move(loginCallback)](
                                     std::optional<std::string> password) mutable {
    LoginNetManager* m = self.Get();
    if (m == nullptr) return;
    auto finish = [self, cb](bool ok) {
      if (LoginNetManager* mm = self.Get()) mm->FinishQuietLogin(cb, ok);
    };
    // The password way needs an e-mail or a phone and a password that is not empty. Anything less
    // goes on to the session renewal below.
    if ((!account.empty() || !phone.empty()) && password && !password->empty()) {
      LoginNetSendLogin data;
      data.email = account;
      data.phone = phone;
      data.password = *password;
      bool started = m->SendLogin(
          data,
          [self, finish](const Response<LoginNetBackLogin>& r) {
            LoginNetManager* mm = self.Get();
            if (mm == nullptr) return;
            // Only this code forgets the password. After another failure, such as no connection,
            // it stays for the next start.
            if (r.code == kCodeWrongCredentials) {
              // Refused for good (changed elsewhere, or the account is gone): sending it at
              // every start would only fail again.
              RememberedUser::ForgetPassword();
              if (mm->hooks.showTips) mm->hooks.showTips(kPasswordRefused);
            }
            finish(r.isSuccess());
          },
          false);
      // A refused sender calls nothing, so without this line the caller would wait for an answer
      // that does not come.
      if (!started) finish(false);
      return;
    }
    // No password remembered: renew the last session, which the service keeps for a while.
    auto id = RememberedUser::Id();
    if (!id) return finish(false);
    // Set provisionally, because SendRefreshToken refuses an empty id. Until the answer comes
    // isLogin() is already true, so each failure path below has to clear it again.
    m->loginId_ = std::to_string(*id);
    bool started = m->SendRefreshToken([self, account, phone, finish](const Response<LoginNetBackRefreshToken>& r) {
      LoginNetManager* mm = self.Get();
      if (mm == nullptr) return;
      if (!r.isSuccess()) {
        mm->loginId_.clear();
        return finish(false);
      }
      // The account and phone come from the remembered user, read before the lookup, and must be
      // in place before OnLoginSuccess tells its listeners.
      mm->account_ = account;
      mm->phone_ = phone;
      // The argument is a reference to the very member that OnLoginSuccess assigns. That works
      // because it parses the id before writing loginId_; keep that order.
      mm->OnLoginSuccess(mm->loginId_, "");
      mm->LoadGemsAfterSignIn([finish] { finish(true); });
    });
    if (!started) {
      // Takes the provisional id back, since the completion that would do so does not run for a
      // refused start.
      m->loginId_.clear();
      finish(false);
    }
  });
}

}  // namespace dd::account

// The client of the account service: e-mail or phone accounts with a password, registration,
// password recovery by a mailed code, deletion, visitor sign-in and the coin top-up. It owns the
// endpoint table the payment side reads, keeps the signed-in account in memory and the
// remembered last user in the settings (the password only in the secret store), and signs
// the last user in again at start.
//
// Requests use the plain envelope and run one at a time: a sender returns false, and calls
// nothing, while one is in flight. Every completion runs on the main thread in a later frame.
// Requests, passwords, tokens and codes are never logged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/login_net_records.h"
#include "account/net/request_sender.h"
#include "account/net/response_reader.h"
#include "framework/event_dispatch.h"
#include "platform/scene.h"

namespace dd::account {

enum class LoginNetType : int {
  Register = 0,
  Login = 1,
  Logout = 2,
  RefreshToken = 3,
  ResetPwd = 4,
  GetSecureCode = 5,
  VistorLogin = 6,
  GetCoin = 7,
  AddCoin = 8,
  GetPayConfig = 9,
  GetPayLink = 10,
  RewardList = 11,
  Claim = 12,
  DeleteAccount = 13,
  UpLoadData = 14,
  LoadData = 15,
  List_History = 16,
};
inline constexpr int kLoginNetTypeCount = 17;

// What the player is told when the service's answer could not be used.
inline constexpr const char* kUnreadableAnswerMessage = "The account service sent an answer the game cannot use.";

// The gem count of a wallet answer {"clientData": {"wallet": {"gem": n}}}; none without one.
std::optional<std::int64_t> WalletGems(const nlohmann::json& payload);

class LoginNetManager : public platform::Component {
 public:
  enum class EventType : int { OnLogin = 0 };
  class Listener : public framework::SEventDispatch<EventType> {
   public:
    void OnLogin(framework::ObjKey objKey, Action callback) { Add(objKey, EventType::OnLogin, std::move(callback)); }
  };

  template <typename T>
  using Response = net::LoginNetResponseData<T>;
  template <typename T>
  using Callback = std::function<void(const Response<T>&)>;

  // What the client asks of the rest of the shell. Each is optional.
  struct Hooks {
    // The waiting screen while a request runs.
    std::function<void()> showWaiting, hideWaiting;
    // The player's gem count (the save's gold coins).
    std::function<void(std::int64_t)> setGems;
    // The stored wallet of the signed-in account: `done` gets the gem count, or none.
    std::function<void(std::int64_t userId, std::function<void(std::optional<std::int64_t>)> done)> loadWallet;
    // The payment client's web-recharge checks.
    std::function<void()> startRechargeChecks, stopRechargeChecks;
    // The device's advertising id, for the visitor sign-in.
    std::function<std::string()> advertisingId;
    // The "Login Successful" toast.
    std::function<void(const std::string&)> showTips;
    // A failed sign-in whose inputs should be marked as wrong (opens the sign-in screen).
    std::function<void()> markLoginInputs;
  };

  static constexpr const char* kObjectName = "WebPayObject";
  // The process's client, made on first use on the persistent object "WebPayObject".
  static LoginNetManager& Instance(platform::World& world);
  // The process's client, or null before it was made.
  static LoginNetManager* Instance();

  // ---- Endpoints --------------------------------------------------------------------------
  // Rebuilds the table from base address B (a trailing "/" is dropped).
  void SetBaseUrl(std::string base);
  // The base from the payment settings the bridge hands out ("h5_tss_url"); "" without one.
  static std::string BaseUrlFromBridge();
  const std::string& URL() const { return base_; }
  const std::string& GetURL() const { return base_; }
  std::string MAIN_URL() const { return base_ + "/hpay/sys/"; }
  std::string Reward_URL() const { return base_ + "/hpay/reward/"; }
  const std::string& Url(LoginNetType type) const { return urls_[static_cast<std::size_t>(type)]; }

  // ---- State ------------------------------------------------------------------------------
  const std::string& loginId() const { return loginId_; }
  std::optional<std::int64_t> loginIdNumber() const;
  const std::string& account() const { return account_; }
  const std::string& phono() const { return phone_; }
  const std::string& liveUserId() const { return liveUserId_; }
  bool isLogin() const { return !loginId_.empty(); }
  bool isSignUpOK() const { return !account_.empty(); }
  bool isRequesting() const { return status_->isRequesting; }
  long errorResponseCode() const { return status_->lastErrorResponseCode; }
  // Unix seconds when the session's token expires, 0 when unknown.
  std::int64_t tokenExpireTime() const { return tokenExpireTime_; }

  // ---- Senders (false: refused, nothing is called) -------------------------------------------
  bool SendLogin(LoginNetSendLogin data, Callback<LoginNetBackLogin> onFinish, bool requestTips);
  bool SendRegisterAccount(LoginNetSendRegister data, Callback<nlohmann::json> onFinish);
  bool SendVisitorLogin(Callback<LoginNetBackVisitorLogin> onFinish);
  bool SendGetSecureCode(LoginNetSendGetSecureCode data, Callback<LoginEmpty> onFinish);
  bool SendResetPwd(LoginNetSendResetPwd data, Callback<LoginNetBackResetPwd> onFinish);
  // Refused while signed out.
  bool SendRefreshToken(Callback<LoginNetBackRefreshToken> onFinish);
  // Refused while signed out. Signs out here at once and answers 200 at once; the service is
  // told to end the session when it can be reached (its answer changes nothing).
  bool SendLogout(Callback<LoginEmpty> onFinish);
  // Refused while signed out. Deletes the account at the service; only a success signs out.
  bool SendDeleteAccount(Callback<LoginEmpty> onFinish);
  // Refused while signed out. A local sign-out like SendLogout's; nothing is deleted anywhere
  // (SendDeleteAccount deletes the account).
  bool SendAccountDeletion(Callback<LoginEmpty> onFinish);
  // Tops the signed-in account's coins up by `gold`; the answer is not acted upon.
  bool AddGoldHttp(std::int64_t gold);

  // Signs the last user in: with the remembered password when the secret store has one, else
  // by renewing the last session; `loginCallback` hears whether the player is signed in.
  void QuiteLoginLastUser(std::function<void(bool)> loginCallback);
  // Local sign-out.
  void ResetAccount();

  static std::string GetTimeZone();

  Listener listener;
  Hooks hooks;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  template <typename T>
  bool Start(LoginNetType type, nlohmann::json record, bool requestTips, Callback<T> onFinish,
             std::function<void(Response<T>&)> onSuccess = {});
  void OnLoginSuccess(const std::string& id, const std::string& liveUserId);
  void SignOutLocally();
  void AdvanceSlot();
  bool SignOutAndAnswer(Callback<LoginEmpty> onFinish);
  void SetGems(std::int64_t gems);
  void LoadGemsAfterSignIn(std::function<void()> then);
  void FinishQuietLogin(std::function<void(bool)> cb, bool ok);

  std::string base_;
  std::array<std::string, kLoginNetTypeCount> urls_;
  std::string loginId_, account_, phone_, liveUserId_;
  std::int64_t tokenExpireTime_ = 0;
  std::shared_ptr<net::RequestStatus> status_ = std::make_shared<net::RequestStatus>();
};

}  // namespace dd::account

// The client of the payment service, on the persistent object "WebPayObject": the payment
// settings the bridge hands out, the shop catalogue with its local cache and the goods list,
// the start of a web purchase, the recharge poll that grants and claims paid orders, the
// reward history, the guide switches, and the gem balance to and from the service.
//
// Gems are granted exactly once per order: the ids of orders granted here are kept under a
// settings key of the signed-in account, written in the same store commit as the gems, until
// the service confirms their claim; the poll grants only orders not in that set and claims
// the set with every new order. A poll tick is skipped while the last one is in flight.
// Claims and uploads wait until the stored balance was loaded after the sign-in; a change of
// the balance that could not be uploaded is kept as "upload pending" (with its value) and
// retried by the poll, also after a restart. Nothing is uploaded while signed out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/net/request_sender.h"
#include "commerce/pay_manager.h"
#include "commerce/shop_item_cfg.h"
#include "platform/scene.h"
#include "platform/settings_store.h"

namespace dd::commerce {

struct ParamConfigs {
  std::string privacy_url, refund_url, mail, h5_mail_name, trems_url, h5_url, h5_source_url, h5_tss_url, h5_pay_channel,
      h5_currency, pay_url;
  std::int32_t is_syn_release = 0;
};
void from_json(const nlohmann::json& j, ParamConfigs& v);

enum class PayNetType : int { RewardList = 0, Claim = 1, List_History = 2, Get = 3, Set = 4 };

struct PayNetReward {
  double amount = 0;
  std::int32_t itemType = 0;
  std::int32_t itemCount = 0;
  std::string orderId;
  std::string createTime;
  std::string customize = "diamonds";
  std::string iconUrl;
};
void from_json(const nlohmann::json& j, PayNetReward& v);

struct SetCustomizeConfiCallBack {
  std::string configKey;
  std::int32_t configVersion = 0;
  std::string configVal;
  std::int64_t id = 0;
  std::string merchantAppId;
};
void from_json(const nlohmann::json& j, SetCustomizeConfiCallBack& v);

class WebPayManager : public platform::Component {
 public:
  static constexpr const char* kObjectName = "WebPayObject";
  static constexpr const char* kTimerName = "WebRechargeTimer";
  static constexpr double kPollSeconds = 5.0;
  // Shell settings keys.
  static constexpr const char* kGrantedOrdersKey = "pay_granted_orders_";  // + login id
  static constexpr const char* kUploadPendingKey = "pay_gem_upload_pending";
  static constexpr const char* kNoAdsKey = "pay_item_no_ads";

  // What the client asks of the rest of the game. Each is optional.
  struct Hooks {
    // Adds gems to the save and shows the reward (the reward pop-up in the game).
    std::function<void(std::int32_t gems)> grantGems;
    // Makes the save and the shell keys durable in one store commit (the data manager's save).
    std::function<void()> commit;
    // The gem count of the save := the stored balance (the poll's own balance load).
    std::function<void(std::int64_t gems)> setGems;
    // The gem count of the save.
    std::function<std::int64_t()> currentGems;
    // The in-game shop screen shows the new count.
    std::function<void()> refreshShop;
    // The purchase gate (the login screens open when it refuses).
    std::function<bool()> checkValidBuy;
    std::function<void()> showLoading, hideLoading;
    std::function<void(const PaymentComponentData&)> openPaymentDialog;
    // Store mode: the catalogue arrived, the store may start.
    std::function<void()> startStore;
    // Remove-ads bought.
    std::function<void()> setRemoveAds;
    // No browser could be opened on the pay page: the player is told and offered its address.
    std::function<void(const std::string& payLink)> browserFailed;
  };

  // The process's client, made on first use on the persistent object "WebPayObject".
  static WebPayManager& Instance(platform::World& world);
  static WebPayManager* Instance();

  Hooks hooks;
  // The settings store the cache, the granted set and the pending mark live in.
  void SetStore(platform::SettingsStore* store) { store_ = store; }

  // ---- Settings ----
  const ParamConfigs* GetParamConfigs();
  void SetParamConfigs(ParamConfigs configs);  // tests and tools
  bool IsReleasePay();
  // The payment settings' refund page, and opening it with the desktop's browser.
  std::string Refund_url();
  void Jump2Refund();
  bool IsRUS();
  std::string CurrencySymbol() { return IsRUS() ? "₽" : "$"; }
  // The currency code the amounts are sent in.
  std::string CurrencyCode() { return IsRUS() ? "RUB" : "USD"; }
  double ToCurrencyWithUSD(double usd);
  static std::string CountToStr(std::int32_t count) { return count == -1 ? "∞" : std::to_string(count); }
  void SetBaseUrl(std::string base);
  const std::string& Url(PayNetType t) const { return urls_[static_cast<std::size_t>(t)]; }

  // ---- Catalogue ----
  // The goods, rebuilt whenever another catalogue was loaded.
  const std::vector<ShopGoodItem>& goodItems();
  const ShopGoodItem* GetGoodsItem(std::int32_t goodsId);
  double GetPrice(std::int32_t id);
  const ShopItemCfg& shopItemCfg();
  bool ShopConfigInit() const { return shopConfigInit_; }
  // Called again when the catalogue arrives (lists of the store screens).
  void AddList(std::function<void()> refresh) { lists_.push_back(std::move(refresh)); }
  // Loads the catalogue; `done` runs once when the request ended.
  void GetShopConfigData(std::function<void()> done = {});
  void ShopItemInit();

  // ---- Purchases ----
  // The web purchase of a good: the gate, the payment configuration, the payment page dialog.
  void RequestPay(std::int32_t goodsId);
  // The hosted page address of a good (only logged).
  std::string PayPageUrlFor(const ShopGoodItem& good);
  void SetNoAds(bool open);

  // ---- Poll, claims, balance ----
  void StartCheckWebRecharge(bool atOnce);
  void StopCheckWebRecharge();
  // One tick of the poll.
  void RequestRewardList();
  bool pollInFlight() const { return pollInFlight_; }
  // A poll or a balance load is running.
  bool busy() const { return pollInFlight_ || balanceInFlight_; }
  int skippedTicks() const { return skippedTicks_; }
  bool balanceLoaded() const { return balanceLoaded_; }
  void GetMailHistory(std::function<void(std::vector<PayNetReward>)> callback);
  // The wallet at sign-in: `done` gets the count the save takes. A load for the same account
  // already on its way is waited for (its answer serves both); none only while signed out or
  // when the account changed before the answer.
  void LoadBalanceAfterSignIn(std::function<void(std::optional<std::int64_t>)> done);
  // The gold-coin setter's path: a new balance to store on the service.
  void SaveGemNum(std::int64_t num);
  std::set<std::string> GrantedOrders() const;
  bool uploadPending() const;

  // ---- Guides ----
  void GetGuideOpenData(int key);
  void GetGuideConfigData(int key);

 protected:
  void Awake() override;

 private:
  template <typename T>
  void Send(PayNetType type, nlohmann::json record, std::function<void(std::optional<T>, int code)> done);
  void PollStep();
  void Claim(std::vector<std::string> ids, std::set<std::string> listed);
  void TryUpload();
  void SaveGranted(const std::set<std::string>& ids);
  void Commit();
  std::string GrantedKey() const;
  std::string LoginId() const;
  std::optional<std::int64_t> LoginNumber() const;
  bool IsLogin() const;

  platform::SettingsStore* store_ = nullptr;
  std::optional<ParamConfigs> params_;
  std::string urls_[5];
  ShopItemCfg cfg_;
  bool cfgLoaded_ = false;
  bool shopConfigInit_ = false;
  int catalogueRevision_ = 0, goodsRevision_ = -1;
  std::vector<ShopGoodItem> goods_;
  std::vector<std::function<void()>> lists_;
  bool pollInFlight_ = false, balanceInFlight_ = false, uploadInFlight_ = false;
  bool balanceLoaded_ = false, applyingBalance_ = false;
  // The account of the balance load on its way, and who waits for its answer (an empty
  // function: the poll's own load, which sets the save's count itself).
  std::string balanceFor_;
  std::vector<std::function<void(std::optional<std::int64_t>)>> balanceWaiters_;
  int skippedTicks_ = 0;
  std::shared_ptr<account::net::RequestStatus> status_ = std::make_shared<account::net::RequestStatus>();
};

}  // namespace dd::commerce

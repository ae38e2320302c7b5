// The web payment client: settings, catalogue, purchases, the recharge poll and the balance.
#include "commerce/web_pay_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "account/game_config.h"
#include "account/login_net_manager.h"
#include "account/net/envelope.h"
#include "account/net/envelope_settings.h"
#include "account/net/response_reader.h"
#include "account/remembered_user.h"
#include "account/user_login_obj.h"
#include "bridge/sdk.h"
#include "commerce/json_fields.h"
#include "commerce/shop_icons.h"
#include "framework/player.h"
#include "framework/util.h"
#include "platform/net/http.h"
#include "platform/log.h"
#include "platform/open_url.h"

namespace dd::commerce {

using nlohmann::json;
using framework::Util;

namespace {

constexpr const char* kTag = "WebPayManager";
platform::Handle<WebPayManager> gInstance;

// Keys 0 and 1 are the open switches and 2 and 3 the matching data, so a switch's data key is its
// own plus 2. Any other key gives an empty name.
const char* GuideKeyName(int key) {
  static const char* names[] = {"LevelGuideOpen", "GameDurationOpen", "LevelGuideData", "GameDurationData"};
  return key >= 0 && key < 4 ? names[key] : "";
}

}  // namespace

void from_json(const json& j, ParamConfigs& v) {
  Get(j, "privacy_url", v.privacy_url);
  Get(j, "refund_url", v.refund_url);
  Get(j, "mail", v.mail);
  Get(j, "h5_mail_name", v.h5_mail_name);
  Get(j, "trems_url", v.trems_url);
  Get(j, "h5_url", v.h5_url);
  Get(j, "h5_source_url", v.h5_source_url);
  Get(j, "h5_tss_url", v.h5_tss_url);
  Get(j, "h5_pay_channel", v.h5_pay_channel);
  Get(j, "h5_currency", v.h5_currency);
  Get(j, "pay_url", v.pay_url);
  Get(j, "is_syn_release", v.is_syn_release);
}

void from_json(const json& j, PayNetReward& v) {
  Get(j, "amount", v.amount);
  Get(j, "itemType", v.itemType);
  Get(j, "itemCount", v.itemCount);
  Get(j, "orderId", v.orderId);
  Get(j, "createTime", v.createTime);
  Get(j, "customize", v.customize);
  Get(j, "iconUrl", v.iconUrl);
}

void from_json(const json& j, SetCustomizeConfiCallBack& v) {
  Get(j, "configKey", v.configKey);
  Get(j, "configVersion", v.configVersion);
  Get(j, "configVal", v.configVal);
  Get(j, "id", v.id);
  Get(j, "merchantAppId", v.merchantAppId);
}

// ---- Instance and settings ------------------------------------------------------------------

WebPayManager& WebPayManager::Instance(platform::World& world) {
  // The handle is asked at each call, because it answers null once the component is gone. A new
  // component is then put on the object of that name, which is created only if the world has none.
  if (WebPayManager* m = gInstance.Get()) return *m;
  platform::GameObject* obj = world.FindAny(kObjectName);
  if (obj == nullptr) {
    obj = &world.CreateObject(kObjectName);
    world.DontDestroyOnLoad(*obj);
  }
  WebPayManager& m = obj->AddComponent<WebPayManager>();
  gInstance = m.HandleAs<WebPayManager>();
  return m;
}

WebPayManager* WebPayManager::Instance() { return gInstance.Get(); }

// Without a configuration the base is empty and the urls are bare paths. Send sets them again once
// the configuration can be read.
void WebPayManager::Awake() {
  const ParamConfigs* p = GetParamConfigs();
  SetBaseUrl(p ? p->h5_tss_url : std::string());
}

// Only a successful read is cached. While the bridge has no text, or text that is not a JSON
// object, the answer is null and the next call tries again.
const ParamConfigs* WebPayManager::GetParamConfigs() {
  if (!params_) {
    const std::string text = bridge::Sdk::GetConfigJson();
    if (text.empty()) return nullptr;
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) return nullptr;
    params_ = doc.get<ParamConfigs>();
  }
  return &*params_;
}

void WebPayManager::SetParamConfigs(ParamConfigs configs) {
  params_ = std::move(configs);
  // The request urls are derived from this field, so they must be rebuilt whenever the settings
  // are replaced.
  SetBaseUrl(params_->h5_tss_url);
}

bool WebPayManager::IsReleasePay() {
  const ParamConfigs* p = GetParamConfigs();
  return p != nullptr && p->is_syn_release == 1;
}

std::string WebPayManager::Refund_url() {
  const ParamConfigs* p = GetParamConfigs();
  return p ? p->refund_url : std::string();
}

void WebPayManager::Jump2Refund() {
  const std::string url = Refund_url();
  if (url.empty()) {
    Util::LogWarning(kTag, "no refund page is configured");
    return;
  }
  platform::OpenUrl(url);
}

bool WebPayManager::IsRUS() {
  const ParamConfigs* p = GetParamConfigs();
  return p != nullptr && p->h5_currency == "RUS";
}

double WebPayManager::ToCurrencyWithUSD(double usd) {
  if (!IsRUS()) return usd;
  // Gives usd times 100, cut to a whole number. The added 0.001 makes up for floating-point error:
  // 0.29 * 100 lands just under 29 and would be cut to 28, while (2900 + 0.001) * 0.01 is 29.00001
  // and gives 29.
  return std::floor((usd * 10000 + 0.001) * 0.01);
}

void WebPayManager::SetBaseUrl(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Trailing slashes are gone by now, so a base with or without them gives the same urls, with no
  // doubled slash before the path.
  urls_[0] = base + "/hpay/reward/list";
  urls_[1] = base + "/hpay/reward/claim";
  urls_[2] = base + "/hpay/reward/list_history";
  urls_[3] = base + "/hpay/app/config/get";
  urls_[4] = base + "/hpay/app/config/set";
}

std::string WebPayManager::LoginId() const {
  account::LoginNetManager* m = account::LoginNetManager::Instance();
  return m ? m->loginId() : std::string();
}

// Being signed in means that the login id parses as a number, not merely that there is one. Code
// that dereferences LoginNumber() relies on an IsLogin() test made before it.
std::optional<std::int64_t> WebPayManager::LoginNumber() const { return account::ParseLoginId(LoginId()); }

bool WebPayManager::IsLogin() const { return LoginNumber().has_value(); }

// ---- Sending --------------------------------------------------------------------------------

template <typename T>
void WebPayManager::Send(PayNetType type, json record, std::function<void(std::optional<T>, int)> done) {
  // The settings may reach the bridge only after the client was made.
  if (!params_ && GetParamConfigs() != nullptr) SetBaseUrl(params_->h5_tss_url);
  // The login id goes into the envelope when the request is sent. The account may change before
  // the answer comes, so callers that care keep the id and compare it themselves.
  auto data = account::net::PlainEnvelope(std::move(record), account::GameConfig::Current().ProductId(), LoginId());
  auto self = HandleAs<WebPayManager>();
  StartRoutine(account::net::RequestSender::DoSendRequest(
                   Url(type), std::move(data),
                   [self, done = std::move(done)](std::optional<std::string> body) {
                     auto r = account::net::ByteToResponseData<T>(body, account::net::PayloadForm::JsonOrEncrypted,
                                                                  account::net::EnvelopeSettings::Current());
                     // When the manager is gone `done` is not called at all, so no caller may
                     // count on it for clean-up that must happen.
                     if (self.Get() == nullptr) return;
                     // The data is passed on only for a success, the code always. Claim needs the
                     // code to tell a refusal from an answer that did not arrive.
                     done(r.isSuccess() ? std::move(r.dataObject) : std::nullopt, r.code);
                   },
                   status_, false),
               kTag);
}

// ---- Catalogue ------------------------------------------------------------------------------

void WebPayManager::ShopItemInit() {
  cfg_.ClearData();
  // Set even when there is no store or no cached text, so an empty catalogue counts as loaded and
  // the getters do not read the cache again at every call.
  cfgLoaded_ = true;
  // Makes goodItems() rebuild its list at the next call, also when the catalogue has become empty.
  ++catalogueRevision_;
  if (store_ == nullptr) return;
  framework::LongText cached = Util::GetLocalShopConfig(*store_);
  if (cached.state == framework::LongTextState::Found && !cached.text.empty()) {
    if (!cfg_.Deserialize(cached.text)) Util::LogWarning(kTag, "the cached catalogue is unreadable");
    Util::LogDebug(kTag, "shoplog local json, length " + std::to_string(cached.text.size()));
  }
}

const ShopItemCfg& WebPayManager::shopItemCfg() {
  if (!cfgLoaded_) ShopItemInit();
  return cfg_;
}

const std::vector<ShopGoodItem>& WebPayManager::goodItems() {
  if (!cfgLoaded_) ShopItemInit();
  // The goods are rebuilt only after the catalogue was read again. References and pointers into
  // the list hold until then.
  if (goodsRevision_ == catalogueRevision_) return goods_;
  goodsRevision_ = catalogueRevision_;
  goods_.clear();
  for (const ShopRow* r : cfg_.RowsInOrder()) {
    ShopGoodItem g;
    g.type = static_cast<int>(GoodType::Gems);
    g.id = r->ProductId;
    g.rewardCount = r->propCount;
    // The row's icon name is only looked up: the good carries the table's entry.
    const ShopIconTable& icons = ShopIconTable::Shared();
    if (icons.Find(r->FGuiItemUrl) == nullptr)
      Util::LogWarning(kTag, "catalogue row " + std::to_string(r->ProductId) +
                                 " names an icon this game does not know; it shows the default icon");
    const ShopIcon& icon = icons.Resolve(r->FGuiItemUrl);
    g.iconName = icon.name;
    g.iconUrl = "ui://UserLogin/" + icon.name;
    g.iconSprite = icon.sprite;
    // Rounded as dollars first, then converted: 0.99 stays 0.99, or becomes 99 when the currency
    // is RUS.
    g.price = ToCurrencyWithUSD(RoundPrice2(r->Price));
    g.itemType = r->itemType;
    goods_.push_back(std::move(g));
  }
  return goods_;
}

// The pointer leads into goods_ and is void after the next rebuild, so take copies of what must
// outlive a request.
const ShopGoodItem* WebPayManager::GetGoodsItem(std::int32_t goodsId) {
  for (const ShopGoodItem& g : goodItems())
    if (g.id == goodsId) return &g;
  return nullptr;
}

// An unknown id answers 0.0, which a caller cannot tell from a price of zero.
double WebPayManager::GetPrice(std::int32_t id) {
  const ShopGoodItem* g = GetGoodsItem(id);
  return g ? RoundPrice2(g->price) : 0.0;
}

// Sends the version of the cached catalogue, or -1 without a store. An answer whose version is -1
// carries nothing to save, and the cached document is used as it is.
void WebPayManager::GetShopConfigData(std::function<void()> done) {
  const int version = store_ ? Util::GetLocalShopConfigVersion(*store_) : -1;
  // The service compares the key ignoring case; the client writes and reads it as "Shop".
  json record = {{"configKey", "Shop"}, {"configVersion", version}};
  auto self = HandleAs<WebPayManager>();
  Send<SetCustomizeConfiCallBack>(PayNetType::Get, std::move(record),
                                  [self, done](std::optional<SetCustomizeConfiCallBack> a, int) {
                                    WebPayManager* m = self.Get();
                                    if (m != nullptr && a) {
                                      if (a->configVersion != -1 && m->store_ != nullptr) {
                                        // Document first, then its version: a crash between
                                        // the two leaves an old version, so the next start
                                        // fetches the document again.
                                        Util::SaveLocalShopConfig(*m->store_, a->configVal);
                                        Util::SaveLocalShopConfigVersion(*m->store_, a->configVersion);
                                        m->store_->Save();
                                      }
                                      // Reads back what was just saved, so a fetched catalogue and
                                      // a cached one take the same path. It must follow the save,
                                      // or the old document would be loaded.
                                      m->ShopItemInit();
                                      m->shopConfigInit_ = true;
                                      // In this mode the startStore hook takes over and the lists
                                      // are not refreshed here. It has to come after ShopItemInit,
                                      // so that the store is started with the new rows.
                                      if (account::GameConfig::Current().IapModel) {
                                        if (m->hooks.startStore) m->hooks.startStore();
                                      } else {
                                        for (auto& refresh : m->lists_)
                                          if (refresh) refresh();
                                      }
                                    }
                                    // Also runs after a failed answer, so it tells that the
                                    // request has ended, not that a catalogue arrived.
                                    // shopConfigInit_ tells the latter.
                                    if (done) done();
                                  });
}

// ---- Purchases ------------------------------------------------------------------------------

void WebPayManager::RequestPay(std::int32_t goodsId) {
  // The hook replaces the sign-in test rather than adding to it: IsLogin() is asked only when no
  // hook is set.
  if (hooks.checkValidBuy && !hooks.checkValidBuy()) return;
  if (!hooks.checkValidBuy && !IsLogin()) return;
  const ShopGoodItem* good = GetGoodsItem(goodsId);
  if (good == nullptr) return;
  if (good->type == static_cast<int>(GoodType::RemoveAds)) {
    // Remove-ads goes through the same page; it is granted when its order is claimed.
  }
  // Filled with copies, because `good` points into the goods list, which may be rebuilt before the
  // pay configuration arrives.
  PaymentComponentData data;
  data.priceTxt = Util::NumberToString(RoundPrice2(good->price), 2, true);
  data.goodsIcon = good->iconUrl;
  data.goodsSprite = good->iconSprite;
  data.goods = good->rewardCount;
  data.itemType = good->itemType;
  data.currency = CurrencyCode();
  data.currencySymbol = CurrencySymbol();
  Util::LogDebug("WebPay", "请求支付, 商品ID:" + std::to_string(goodsId) + ", url:" + PayPageUrlFor(*good));
  if (hooks.showLoading) hooks.showLoading();
  auto self = HandleAs<WebPayManager>();
  PayManager::GetPayConfig([self, data](bool ok, PayConfigResp resp) mutable {
    WebPayManager* m = self.Get();
    if (m == nullptr) return;
    // Hidden before the result is looked at, so a failed request does not leave the loading
    // display up.
    if (m->hooks.hideLoading) m->hooks.hideLoading();
    if (!ok) return;
    Util::LogDebug(kTag, "PayMethodDialog--- 成功获取支付配置");
    data.payList = std::move(resp);
    if (m->hooks.openPaymentDialog) m->hooks.openPaymentDialog(data);
  });
}

// Answers an empty string without a configuration. In release mode the user is the live user id
// instead of the login id, and an empty one becomes "test".
std::string WebPayManager::PayPageUrlFor(const ShopGoodItem& good) {
  const ParamConfigs* p = GetParamConfigs();
  if (p == nullptr) return {};
  std::string user = LoginId();
  if (IsReleasePay()) {
    if (account::LoginNetManager* m = account::LoginNetManager::Instance()) user = m->liveUserId();
  }
  if (user.empty()) user = "test";
  // An h5_url that already has a query is continued: "page?x=1" goes on with "&amount=", while
  // "page" goes on with "?amount=".
  std::string url = p->h5_url + (p->h5_url.find('?') == std::string::npos ? "?" : "&");
  url += "amount=" + Util::NumberToString(good.price, 2, true);
  url += "&payChannel=" + platform::UrlEncode(p->h5_pay_channel);
  url += "&sourceLink=" + platform::UrlEncode(p->h5_source_url);
  url += "&contactUsEmail=" + platform::UrlEncode(p->mail);
  url += "&policy=" + platform::UrlEncode(p->privacy_url);
  url += "&item_path=MiniMart";
  url += "&item_id=" + platform::UrlEncode(good.iconName);
  // The plus sign is added before encoding, since a bare plus in a query can be read as a space.
  url += "&item_info=" + platform::UrlEncode("+" + CountToStr(good.rewardCount));
  url += "&userId=" + platform::UrlEncode(user);
  url += "&host=" + p->h5_tss_url;
  if (!p->h5_currency.empty()) url += "&currency=" + platform::UrlEncode(p->h5_currency);
  return url;
}

// Switching off deletes the key instead of storing 0, and either change is saved at once.
void WebPayManager::SetNoAds(bool open) {
  if (store_ == nullptr) return;
  if (open) store_->SetInt(kNoAdsKey, 1);
  else store_->DeleteKey(kNoAdsKey);
  store_->Save();
}

// ---- Poll and claims ------------------------------------------------------------------------

void WebPayManager::StartCheckWebRecharge(bool atOnce) {
  if (!IsLogin()) return;
  framework::STimer& timers = framework::SPlayer::instance().timer;
  // The timer is found by its name, so a second call does not start a second poll beside the
  // first. With atOnce a request is still made right away.
  if (!timers.HasTimer(kTimerName)) {
    auto self = HandleAs<WebPayManager>();
    timers.SetTimer(kPollSeconds, [self] {
      if (WebPayManager* m = self.Get()) m->RequestRewardList();
    }, kTimerName, 0);
  }
  if (atOnce) RequestRewardList();
}

void WebPayManager::StopCheckWebRecharge() {
  framework::SPlayer::instance().timer.RemoveTimer(kTimerName);
  // After a stop, the first tick of a new start loads the balance before it polls. Until that load
  // succeeds, TryUpload sends nothing.
  balanceLoaded_ = false;
}

// The login id is part of the key, so orders granted to one account are never claimed for another.
std::string WebPayManager::GrantedKey() const { return std::string(kGrantedOrdersKey) + LoginId(); }

// The orders whose gems are in the save but whose claim is not settled yet. They are skipped when
// listed again and sent with the next claim.
std::set<std::string> WebPayManager::GrantedOrders() const {
  std::set<std::string> out;
  if (store_ == nullptr) return out;
  json doc = json::parse(store_->GetString(GrantedKey(), "[]"), nullptr, false);
  if (doc.is_array())
    for (const json& id : doc)
      if (id.is_string()) out.insert(id.get<std::string>());
  return out;
}

// Only sets the value. The caller must commit or save, which lets the ids reach the disk together
// with the gems.
void WebPayManager::SaveGranted(const std::set<std::string>& ids) {
  if (store_ == nullptr) return;
  if (ids.empty()) store_->DeleteKey(GrantedKey());
  else store_->SetString(GrantedKey(), json(ids).dump());
}

void WebPayManager::Commit() {
  if (hooks.commit) hooks.commit();
  else if (store_ != nullptr) store_->Save();
}

void WebPayManager::RequestRewardList() {
  if (!IsLogin()) return;
  // A tick that meets a running poll or balance load is dropped, not queued, as the next tick asks
  // again anyway.
  if (pollInFlight_ || balanceInFlight_) {
    ++skippedTicks_;
    return;
  }
  // The balance comes first, and this tick ends with asking for it. Rewards are polled from the
  // next tick on, once a load has succeeded.
  if (!balanceLoaded_) {
    LoadBalanceAfterSignIn({});
    return;
  }
  // Must come before PollStep, which sets pollInFlight_ and so makes TryUpload return at its
  // guard.
  if (uploadPending()) TryUpload();
  PollStep();
}

void WebPayManager::PollStep() {
  // Stays set through the claim that may follow. Each way out of the list answer, and the claim's
  // answer, has to clear it, or later ticks would all be skipped.
  pollInFlight_ = true;
  json record = {{"uuid", bridge::Sdk::GetGaId()}, {"userId", *LoginNumber()}};
  auto self = HandleAs<WebPayManager>();
  const std::string forUser = LoginId();
  Send<json>(PayNetType::RewardList, std::move(record), [self, forUser](std::optional<json> payload, int) {
    WebPayManager* m = self.Get();
    if (m == nullptr) return;
    if (!payload || m->LoginId() != forUser) {
      // Cleared before TryUpload, which does nothing while a poll is marked as running.
      m->pollInFlight_ = false;
      m->TryUpload();
      return;
    }
    std::vector<PayNetReward> rewards;
    if (auto it = payload->find("rewards"); it != payload->end() && it->is_array())
      for (const json& r : *it)
        if (r.is_object()) rewards.push_back(r.get<PayNetReward>());
    std::set<std::string> granted = m->GrantedOrders();
    std::set<std::string> listed;
    bool grantedNow = false;
    for (const PayNetReward& r : rewards) {
      // An order without an id could not be recorded, so it would be granted again at every tick.
      // It is skipped.
      if (r.orderId.empty()) continue;
      // Orders granted earlier are noted too, because Claim uses this set to see which ids the
      // service still offers.
      listed.insert(r.orderId);
      if (granted.count(r.orderId)) continue;
      // The id goes into the set before the gems into the save; both reach the disk in one
      // commit, so a restart has either both or neither.
      granted.insert(r.orderId);
      m->SaveGranted(granted);
      if (r.itemType == 1 && m->hooks.grantGems) m->hooks.grantGems(r.itemCount);
      grantedNow = true;
    }
    if (grantedNow) {
      // Committed before the claim goes out. If order A is granted and its claim then gets a 500,
      // A stays in the set: the next poll skips the grant and only claims it again, until a 200
      // removes it.
      m->Commit();
      if (m->hooks.refreshShop) m->hooks.refreshShop();
    }
    // The set can hold ids left by an earlier failed claim, so a claim may be sent although this
    // answer listed nothing new.
    if (granted.empty()) {
      m->pollInFlight_ = false;
      m->TryUpload();
      return;
    }
    m->Claim(std::vector<std::string>(granted.begin(), granted.end()), std::move(listed));
  });
}

void WebPayManager::Claim(std::vector<std::string> ids, std::set<std::string> listed) {
  json record = {{"rewardOrderIds", ids}, {"userId", *LoginNumber()}};
  auto self = HandleAs<WebPayManager>();
  const std::string forUser = LoginId();
  Send<json>(PayNetType::Claim, std::move(record), [self, ids, listed, forUser](std::optional<json> payload, int code) {
    WebPayManager* m = self.Get();
    if (m == nullptr) return;
    // Cleared before the account test, so that a change of account during the claim does not stop
    // the polling.
    m->pollInFlight_ = false;
    if (m->LoginId() != forUser) return;
    // Read again rather than taken from the request, so only the settled ids are removed from what
    // is stored now.
    std::set<std::string> granted = m->GrantedOrders();
    if (code == 200) {
      // Confirmed (also when the service had already counted them): forget them.
      for (const std::string& id : ids) granted.erase(id);
      // The service added what it granted to its wallet; the save already holds those gems,
      // so the save's count goes up again and the two agree.
      const bool grantedThere = payload && payload->contains("claim_rewards") && (*payload)["claim_rewards"].is_array() &&
                                !(*payload)["claim_rewards"].empty();
      // Marks the save's whole count, not the sum of the rewards. The count is read here, after
      // the grant, so it includes the gems just claimed.
      if (grantedThere && m->store_ != nullptr && m->hooks.currentGems)
        m->store_->SetString(kUploadPendingKey, json{{"user", forUser}, {"gems", m->hooks.currentGems()}}.dump());
    } else if (code != -1 && code != 500) {
      // The whole claim was refused: ids the service no longer lists are no longer claimable
      // (claimed earlier, or not this account's); the listed ones stay for the next tick.
      for (const std::string& id : ids)
        if (!listed.count(id)) granted.erase(id);
    } else {
      // No usable answer, so no id is forgotten and the next poll sends the same claim again.
      m->TryUpload();
      return;
    }
    m->SaveGranted(granted);
    // One save covers both the shortened set and the upload mark, so neither reaches the disk
    // without the other.
    if (m->store_ != nullptr) m->store_->Save();
    if (m->uploadPending()) m->TryUpload();
  });
}

// The callback is not called when nobody is signed in or the request fails. A successful answer
// without rewards calls it with an empty list.
void WebPayManager::GetMailHistory(std::function<void(std::vector<PayNetReward>)> callback) {
  auto id = LoginNumber();
  if (!id) return;
  json record = {{"uuid", bridge::Sdk::GetGaId()}, {"userId", *id}};
  Send<json>(PayNetType::List_History, std::move(record), [callback](std::optional<json> payload, int) {
    if (!payload || !callback) return;
    std::vector<PayNetReward> rewards;
    if (auto it = payload->find("rewards"); it != payload->end() && it->is_array())
      for (const json& r : *it)
        if (r.is_object()) {
          PayNetReward w = r.get<PayNetReward>();
          if (w.itemType == 1) w.customize = "diamonds";
          rewards.push_back(std::move(w));
        }
    callback(std::move(rewards));
  });
}

// ---- Balance --------------------------------------------------------------------------------

bool WebPayManager::uploadPending() const {
  if (store_ == nullptr || !store_->HasKey(kUploadPendingKey)) return false;
  json mark = json::parse(store_->GetString(kUploadPendingKey), nullptr, false);
  return mark.is_object() && mark.value("user", std::string()) == LoginId() && !LoginId().empty();
}

// Callers asking for the same account while a load is running share its one answer. An empty
// `done` asks for the count to be applied through the setGems hook instead.
void WebPayManager::LoadBalanceAfterSignIn(std::function<void(std::optional<std::int64_t>)> done) {
  if (!IsLogin()) {
    if (done) done(std::nullopt);
    return;
  }
  const std::string forUser = LoginId();
  if (balanceInFlight_ && balanceFor_ == forUser) {
    // The answer on its way is this account's: it serves this caller too. Answering "none"
    // here would let a caller take a count that never came from the wallet.
    balanceWaiters_.push_back(std::move(done));
    return;
  }
  // A load of another account (signed out meanwhile) is left to die: its answer is dropped.
  balanceLoaded_ = false;
  balanceInFlight_ = true;
  balanceFor_ = forUser;
  balanceWaiters_.clear();
  balanceWaiters_.push_back(std::move(done));
  auto self = HandleAs<WebPayManager>();
  PayManager::GetGem([self, forUser](bool ok, std::optional<std::int64_t> gems) {
    WebPayManager* m = self.Get();
    // Drops the late answer of a load that another account's load has replaced. That newer load
    // has its own waiters and clears the flag itself.
    if (m == nullptr || m->balanceFor_ != forUser || !m->balanceInFlight_) return;
    m->balanceInFlight_ = false;
    // Moved out before any of them is called, since a waiter may ask for the balance again and so
    // change the member list.
    auto waiters = std::move(m->balanceWaiters_);
    m->balanceWaiters_.clear();
    if (m->LoginId() != forUser) {
      // Signed out (or in as another account) meanwhile: nothing of this answer is applied.
      for (auto& w : waiters)
        if (w) w(std::nullopt);
      return;
    }
    // A count only when the wallet answered one.
    std::optional<std::int64_t> take;
    if (ok && gems) {
      m->balanceLoaded_ = true;
      take = *gems;
      if (m->uploadPending()) {
        // A change made here never reached the service: it wins, and goes up now.
        json mark = json::parse(m->store_->GetString(kUploadPendingKey), nullptr, false);
        // With 500 in the wallet and a mark of 620, the callers get 620, and the upload at the end
        // sends it.
        take = mark.value("gems", *gems);
      }
    }
    // A failed load changes nothing: the save keeps its count, nothing is uploaded, and the
    // poll asks again.
    m->applyingBalance_ = true;
    bool setHere = false;
    for (auto& w : waiters) {
      if (w) w(take);
      else setHere = true;
    }
    // Runs once, however many callers came without a callback, and not at all when no count was
    // taken.
    if (setHere && take && m->hooks.setGems) m->hooks.setGems(*take);
    m->applyingBalance_ = false;
    if (take) m->Commit();
    if (m->balanceLoaded_ && m->uploadPending()) m->TryUpload();
  });
}

// The mark holds the full count, not a difference, so a later change simply replaces it. It is set
// before the upload is tried, so a failed or postponed upload still has it.
void WebPayManager::SaveGemNum(std::int64_t num) {
  if (applyingBalance_ || !IsLogin() || store_ == nullptr) return;
  store_->SetString(kUploadPendingKey, json{{"user", LoginId()}, {"gems", num}}.dump());
  TryUpload();
}

void WebPayManager::TryUpload() {
  // Never beside a poll: a count sent while a claim is on its way could reach the service before
  // the claim adds the same gems there, counting them twice. The poll's end sends it.
  if (uploadInFlight_ || pollInFlight_ || !balanceLoaded_ || !IsLogin() || !uploadPending()) return;
  json mark = json::parse(store_->GetString(kUploadPendingKey), nullptr, false);
  const std::int64_t value = mark.value("gems", std::int64_t{0});
  uploadInFlight_ = true;
  auto self = HandleAs<WebPayManager>();
  PayManager::SaveData(value, [self, value](bool ok) {
    WebPayManager* m = self.Get();
    if (m == nullptr) return;
    m->uploadInFlight_ = false;
    // After a failure the mark stays, and a later poll tick tries again. A mark that is no longer
    // the signed-in account's is left alone.
    if (!ok || !m->uploadPending()) return;
    json now = json::parse(m->store_->GetString(kUploadPendingKey), nullptr, false);
    // The count may have changed during the upload. If 500 was sent and the mark now says 520, the
    // mark stays and 520 is sent next; only an equal count removes it.
    if (now.value("gems", std::int64_t{-1}) == value) {
      m->store_->DeleteKey(kUploadPendingKey);
      m->store_->Save();
    } else {
      m->TryUpload();
    }
  });
}

// ---- Guides ---------------------------------------------------------------------------------

void WebPayManager::GetGuideOpenData(int key) {
  auto self = HandleAs<WebPayManager>();
  Send<SetCustomizeConfiCallBack>(PayNetType::Get, json{{"configKey", GuideKeyName(key)}, {"configVersion", -1}},
                                  [self, key](std::optional<SetCustomizeConfiCallBack> a, int) {
                                    WebPayManager* m = self.Get();
                                    if (m == nullptr || !a) return;
                                    // Only the exact text "true" opens a guide; "True", "1" and an
                                    // empty value close it.
                                    const bool open = a->configVal == "true";
                                    if (key == 0) Util::LevelGuideOpen = open;
                                    else Util::GameDurationOpen = open;
                                    if (open) m->GetGuideConfigData(key + 2);
                                  });
}

void WebPayManager::GetGuideConfigData(int key) {
  Send<SetCustomizeConfiCallBack>(
      PayNetType::Get, json{{"configKey", GuideKeyName(key)}, {"configVersion", -1}},
      [key](std::optional<SetCustomizeConfiCallBack> a, int) {
        if (!a || a->configVal.empty()) return;
        json doc = json::parse(a->configVal, nullptr, false);
        account::UserLoginObj* boot = account::UserLoginObj::Instance();
        // The settings are kept on the login object, so an answer that arrives while there is none
        // is dropped.
        if (!doc.is_object() || boot == nullptr) return;
        if (key == 2) {
          // A fresh struct is filled and then assigned whole, so no value of an earlier answer
          // carries over.
          account::LevelGuideConfigData d;
          Get(doc, "IntervalLevel", d.IntervalLevel);
          Get(doc, "num", d.num);
          Get(doc, "FirstLevelOpen", d.FirstLevelOpen);
          Get(doc, "JumpToClose", d.JumpToClose);
          boot->levelGuide = d;
        } else {
          account::GameDurationGuideConfigData d;
          Get(doc, "IntervalDuration", d.IntervalDuration);
          Get(doc, "num", d.num);
          Get(doc, "JumpToClose", d.JumpToClose);
          boot->durationGuide = d;
          // Called after the assignment, so the new settings are in place when it runs.
          boot->OpenGameDurationGuideConTime();
        }
      });
}

}  // namespace dd::commerce

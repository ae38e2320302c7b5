// The payment client against the real service on loopback: a service in a fresh data folder,
// its envelope settings installed, a signed-in account, the account client and the payment
// client on "WebPayObject" of a headless world, and a stand-in for the save (a gem count kept
// in the same settings store, committed with the shell keys) whose setter uploads the balance
// as the game's gold-coin setter does.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "account/login_net_manager.h"
#include "commerce/web_pay_manager.h"
#include "framework/player.h"
#include "services/routes.h"
#include "tests/account/account_service_fixture.h"

namespace dd::commerce::testing {

class PaymentClientTest : public account::testing::AccountServiceTest {
 protected:
  static constexpr const char* kSaveKey = "test_save_gems";

  PaymentClientTest() {
    login = &account::LoginNetManager::Instance(world.world);
    login->SetBaseUrl(service->BaseUrl());
    login->hooks.advertisingId = [] { return std::string("device-1"); };
    login->hooks.loadWallet = [this](std::int64_t, std::function<void(std::optional<std::int64_t>)> done) {
      if (pay) pay->LoadBalanceAfterSignIn(std::move(done));
    };
    login->hooks.setGems = [this](std::int64_t g) { SetSaveGems(g); };
    pay = &NewPayClient();
    EXPECT_TRUE(Register(*login, "miner@example.com", "secret-1").isSuccess());
    EXPECT_TRUE(Login(*login, "miner@example.com", "secret-1").isSuccess());
    EXPECT_TRUE(world.StepUntil([&] { return pay->balanceLoaded(); }));
  }
  ~PaymentClientTest() override { framework::SPlayer::instance().timer.Clear(); }

  WebPayManager& NewPayClient() {
    WebPayManager& m = WebPayManager::Instance(world.world);
    m.SetStore(&store);
    ParamConfigs p;
    p.h5_tss_url = service->BaseUrl();
    m.SetParamConfigs(p);
    m.hooks.grantGems = [this](std::int32_t n) {
      ++grants;
      if (onGrant) onGrant();
      SetSaveGems(SaveGems() + n);
    };
    m.hooks.commit = [this] { store.Save(); };
    m.hooks.currentGems = [this] { return SaveGems(); };
    m.hooks.setGems = [this](std::int64_t g) { SetSaveGems(g); };
    return m;
  }

  // A restart of the payment client: the object goes, the store stays.
  void RestartPayClient() {
    if (platform::GameObject* o = world.world.FindAny(WebPayManager::kObjectName)) {
      if (auto* m = o->GetComponent<WebPayManager>()) world.world.Destroy(*m);
    }
    world.loop.RunFrames(1);
    pay = &NewPayClient();
  }

  std::int64_t SaveGems() { return store.GetInt(kSaveKey, 0); }
  // The gold-coin setter: the count, then the balance upload.
  void SetSaveGems(std::int64_t g) {
    store.SetInt(kSaveKey, static_cast<std::int32_t>(g));
    if (pay) pay->SaveGemNum(g);
  }

  // One poll tick, stepped until it ended.
  void Poll() {
    pay->RequestRewardList();
    EXPECT_TRUE(world.StepUntil([&] { return !pay->busy(); }, 20));
  }

  // A pay link through the client's own request; its page address.
  std::string NewLink(int goodsId = 0) {
    const ShopGoodItem* good = pay->GetGoodsItem(goodsId);
    EXPECT_NE(good, nullptr);
    PaymentComponentData data;
    data.priceTxt = framework::Util::NumberToString(good->price, 2, true);
    data.goods = good->rewardCount;
    data.itemType = good->itemType;
    data.currency = pay->CurrencyCode();
    std::optional<PayLinkResp> link;
    bool done = false;
    PayManager::GetPayConfig([&](bool ok, PayConfigResp resp) {
      if (!ok || resp.attributions.empty() || resp.attributions[0].channel_infos.empty()) {
        done = true;
        return;
      }
      data.payList = resp;
      PayManager::GetPayLink(data, data.priceTxt, "RECHARGE", resp.attributions.at(0).channel_infos.at(0).channel_code, resp,
                             [&](bool ok2, PayLinkResp r) {
                               if (ok2) link = r;
                               done = true;
                             });
    });
    EXPECT_TRUE(world.StepUntil([&] { return done; }, 20));
    return link ? link->link : std::string();
  }

  // Presses a button of the hosted page as the browser would post its form.
  bool PressOnPage(const std::string& link, const std::string& action) {
    const std::string prefix = service->BaseUrl() + services::paths::kPayPage;
    if (link.rfind(prefix, 0) != 0) return false;
    std::string rest = link.substr(prefix.size());
    const std::string order = rest.substr(0, rest.find('/'));
    const std::string token = rest.substr(rest.find('/') + 1);
    httplib::Client c("127.0.0.1", service->Port());
    auto r = c.Post(std::string(services::paths::kPayPage) + order, httplib::Params{{"token", token}, {"action", action}});
    return r && r->status == 303;
  }

  void LoadCatalogue() {
    bool done = false;
    pay->GetShopConfigData([&] { done = true; });
    ASSERT_TRUE(world.StepUntil([&] { return done; }, 20));
  }

  // The service's stored balance.
  std::optional<std::int64_t> ServiceWallet() {
    std::optional<std::int64_t> out;
    bool done = false;
    PayManager::GetGem([&](bool ok, std::optional<std::int64_t> g) {
      if (ok) out = g;
      done = true;
    });
    EXPECT_TRUE(world.StepUntil([&] { return done; }, 20));
    return out;
  }

  account::LoginNetManager* login = nullptr;
  WebPayManager* pay = nullptr;
  int grants = 0;
  std::function<void()> onGrant;
};

}  // namespace dd::commerce::testing

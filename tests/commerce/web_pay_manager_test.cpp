// The web payment client against the real service: catalogue and cache, payment configuration
// and pay link, an order paid on its page and claimed once by the poll, restarts in the middle,
// faults at every step, and a soak of polls with claims and faults.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "framework/util.h"
#include "tests/commerce/payment_client_fixture.h"

namespace dd::commerce::testing {
namespace {

using services::Fault;

TEST_F(PaymentClientTest, CatalogueIsFetchedCachedAndKeptWhileCurrent) {
  framework::Util::GameName = "DD";
  EXPECT_TRUE(pay->goodItems().empty()) << "nothing cached yet";
  LoadCatalogue();
  EXPECT_TRUE(pay->ShopConfigInit());
  EXPECT_EQ(framework::Util::GetLocalShopConfigVersion(store), 2);
  ASSERT_EQ(pay->goodItems().size(), 24u);
  EXPECT_EQ(pay->goodItems()[0].rewardCount, 200);
  EXPECT_EQ(pay->goodItems()[0].iconUrl, "ui://UserLogin/内购商品_g_1");
  EXPECT_DOUBLE_EQ(pay->GetPrice(23), 500.0);
  const auto cached = framework::Util::GetLocalShopConfig(store).text;

  // Current version: the service answers -1 and the cache stays as it is.
  LoadCatalogue();
  EXPECT_EQ(framework::Util::GetLocalShopConfigVersion(store), 2);
  EXPECT_EQ(framework::Util::GetLocalShopConfig(store).text, cached);
  EXPECT_EQ(pay->goodItems().size(), 24u);

  // A failed fetch keeps what is loaded; a stale version gets the document again.
  framework::Util::SaveLocalShopConfigVersion(store, 0);
  framework::Util::SaveLocalShopConfig(store, "[]");
  service->InjectFault(Fault::ServerError, 1);
  LoadCatalogue();
  EXPECT_EQ(pay->goodItems().size(), 24u);
  LoadCatalogue();
  EXPECT_EQ(framework::Util::GetLocalShopConfig(store).text, cached);
  EXPECT_EQ(framework::Util::GetLocalShopConfigVersion(store), 2);
  EXPECT_EQ(pay->goodItems().size(), 24u);
}

TEST_F(PaymentClientTest, PaidOrderIsGrantedOnceAndReachesTheWallet) {
  LoadCatalogue();
  // The purchase start opens the payment page with the offered applications.
  std::optional<PaymentComponentData> page;
  pay->hooks.checkValidBuy = [] { return true; };
  pay->hooks.openPaymentDialog = [&](const PaymentComponentData& d) { page = d; };
  pay->RequestPay(4);
  ASSERT_TRUE(world.StepUntil([&] { return page.has_value(); }, 20));
  EXPECT_EQ(page->priceTxt, "10");
  EXPECT_EQ(page->goods, 1000);
  EXPECT_EQ(page->payList.attributions.size(), 10u);
  auto icon = PayIconAddress(page->payList.attributions[0].channel_infos[0].initialize_key.h5_host,
                             page->payList.attributions[0].icon);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->rfind(service->BaseUrl(), 0), 0u) << *icon;

  const std::string link = NewLink(0);
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(PayPageAddress(link).value_or(""), link + "?uniwebview=1");
  Poll();
  EXPECT_EQ(grants, 0) << "an unpaid order grants nothing";
  ASSERT_TRUE(PressOnPage(link, "pay"));
  Poll();
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(SaveGems(), 200);
  EXPECT_TRUE(pay->GrantedOrders().empty()) << "the claim was confirmed";
  ASSERT_TRUE(world.StepUntil([&] { return !pay->uploadPending(); }, 20));
  EXPECT_EQ(ServiceWallet().value_or(-1), 200);
  for (int i = 0; i < 3; ++i) Poll();
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(SaveGems(), 200);

  // History for the mail screen.
  std::optional<std::vector<PayNetReward>> history;
  pay->GetMailHistory([&](std::vector<PayNetReward> r) { history = std::move(r); });
  ASSERT_TRUE(world.StepUntil([&] { return history.has_value(); }, 20));
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0].itemCount, 200);
  EXPECT_EQ((*history)[0].customize, "diamonds");
}

TEST_F(PaymentClientTest, RestartBetweenGrantAndClaimLosesAndDoublesNothing) {
  LoadCatalogue();
  const std::string link = NewLink(0);
  ASSERT_TRUE(PressOnPage(link, "pay"));
  // The balance upload and the claim after the grant get no usable answer, and the client
  // restarts.
  onGrant = [&] { service->InjectFault(Fault::ServerError, 2); };
  Poll();
  onGrant = {};
  EXPECT_EQ(SaveGems(), 200);
  EXPECT_EQ(pay->GrantedOrders().size(), 1u) << "kept until the service confirms";
  RestartPayClient();
  Poll();  // loads the balance first
  Poll();
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(SaveGems(), 200);
  EXPECT_TRUE(pay->GrantedOrders().empty());
  ASSERT_TRUE(world.StepUntil([&] { return !pay->uploadPending(); }, 20));
  EXPECT_EQ(ServiceWallet().value_or(-1), 200);

  // A spend whose upload fails is kept pending and sent after a restart.
  service->InjectFault(Fault::ServerError, 1);
  SetSaveGems(150);
  world.StepUntil([&] { return false; }, 0.3);
  EXPECT_TRUE(pay->uploadPending());
  RestartPayClient();
  Poll();
  ASSERT_TRUE(world.StepUntil([&] { return !pay->uploadPending(); }, 20));
  EXPECT_EQ(ServiceWallet().value_or(-1), 150);
  EXPECT_EQ(SaveGems(), 150);
}

TEST_F(PaymentClientTest, FaultsAtEveryStepEndWithEachOrderGrantedOnce) {
  LoadCatalogue();
  const Fault faults[] = {Fault::ServerError, Fault::Garbage, Fault::EmptyAnswer};
  int paid = 0;
  for (Fault f : faults) {
    // Pay link refused while faulted. The fault is injected once nothing of the last round is
    // still on its way (a balance upload after a claim), so it meets the pay link's request.
    ASSERT_TRUE(world.StepUntil([&] { return !pay->busy() && !pay->uploadPending(); }, 20));
    service->InjectFault(f, 1);
    EXPECT_TRUE(NewLink(0).empty());
    const std::string link = NewLink(0);
    ASSERT_TRUE(PressOnPage(link, "pay"));
    ++paid;
    // The list, then the claim, then the upload fail once each.
    service->InjectFault(f, 1);
    Poll();
    onGrant = [&] { service->InjectFault(f, 2); };
    Poll();
    onGrant = {};
    service->InjectFault(f, 1);
    Poll();
    Poll();
  }
  EXPECT_EQ(grants, paid);
  EXPECT_EQ(SaveGems(), 200 * paid);
  ASSERT_TRUE(world.StepUntil([&] { return !pay->uploadPending(); }, 20));
  EXPECT_EQ(ServiceWallet().value_or(-1), 200 * paid);
}

TEST_F(PaymentClientTest, PollSkipsWhileInFlightAndRunsOnTheTimerListOnce) {
  pay->StartCheckWebRecharge(false);
  pay->StartCheckWebRecharge(false);
  EXPECT_TRUE(framework::SPlayer::instance().timer.HasTimer(WebPayManager::kTimerName));
  const int before = framework::SPlayer::instance().timer.Count();
  pay->StartCheckWebRecharge(false);
  EXPECT_EQ(framework::SPlayer::instance().timer.Count(), before);
  pay->RequestRewardList();
  pay->RequestRewardList();
  EXPECT_EQ(pay->skippedTicks(), 1);
  world.StepUntil([&] { return !pay->pollInFlight(); }, 20);
  pay->StopCheckWebRecharge();
  EXPECT_FALSE(framework::SPlayer::instance().timer.HasTimer(WebPayManager::kTimerName));
}

TEST_F(PaymentClientTest, SoakOfPollsClaimsAndFaultsGrantsEveryPaidOrderOnce) {
  LoadCatalogue();
  constexpr int kPolls = 10000;
  std::mt19937 rng(7);
  int paid = 0, polls = 0;
  const auto start = std::chrono::steady_clock::now();
  while (polls < kPolls) {
    const int r = static_cast<int>(rng() % 1000);
    if (r < 3) {
      const std::string link = NewLink(0);
      if (!link.empty() && PressOnPage(link, "pay")) ++paid;
    } else if (r < 40) {
      static const Fault kinds[] = {Fault::ServerError, Fault::Garbage, Fault::EmptyAnswer};
      service->InjectFault(kinds[rng() % 3], 1);
    }
    pay->RequestRewardList();
    ++polls;
    while (pay->busy()) world.loop.RunFrames(1);
  }
  service->InjectFault(Fault::None, 0);
  for (int i = 0; i < 3; ++i) Poll();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soak: %d polls, %d paid orders, %.1f s\n", polls, paid, seconds);
  EXPECT_GT(paid, 0);
  EXPECT_EQ(grants, paid);
  EXPECT_EQ(SaveGems(), 200 * paid);
  EXPECT_TRUE(pay->GrantedOrders().empty());
  ASSERT_TRUE(world.StepUntil([&] { return !pay->uploadPending(); }, 20));
  EXPECT_EQ(ServiceWallet().value_or(-1), 200 * paid);
}

}  // namespace
}  // namespace dd::commerce::testing

// The five placements: their requests to the bridge, and the outcome sequence of each show
// against the in-process proxy (callbacks fired inside the call) and against a proxy that
// answers at once and calls back later from another thread.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/ad_placements.h"
#include "tests/bridge/ad_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;

namespace {

using Types = std::vector<AdType>;
// Full-screen and app-open shows have no reward between the show and the close.
const Types kShowClose = {AdType::AdShow, AdType::AdClose};
const Types kRewarded = {AdType::AdShow, AdType::AdReward, AdType::AdClose};

// How often each action handed to a placement ran, apart from the outcomes the listener hears. The
// defaulted comparison checks all three counters at once, so an action that should not have run
// fails the test too.
struct Ran {
  int reward = 0, fail = 0, close = 0;
  bool operator==(const Ran&) const = default;
};

// One way to show: makes the placement under `id`, listens, and starts the show.
struct Flow {
  const char* what;
  // The placement is handed back because its outcomes arrive after start has returned, so the test
  // has to keep it alive until then.
  std::function<std::unique_ptr<AdPosition>(int id, Outcomes&, Ran&)> start;
  Types told;
  Ran ran;
};

template <typename Ad, typename... Args>
std::unique_ptr<Ad> Make(Outcomes& out, Args&&... args) {
  // Listening starts before any show, as the in-process proxy calls back inside the show call
  // itself.
  auto ad = std::make_unique<Ad>(std::forward<Args>(args)...);
  out.Listen(*ad);
  return ad;
}

// The three rewarded ways must end alike, with one reward and no failure. The other two run only
// their close action. The tests below run each flow against both kinds of proxy.
std::vector<Flow> Flows() {
  return {
      {"rewarded show",
       [](int id, Outcomes& out, Ran& ran) {
         auto ad = Make<RewardAd>(out, "rw", id);
         // The actions run after this lambda has returned. That works because ran is a reference
         // parameter, so capturing it refers to the test's own counters and not to a local.
         ad->ShowRewardAd([&ran] { ++ran.reward; }, [&ran] { ++ran.fail; });
         return ad;
       },
       kRewarded, Ran{1, 0, 0}},
      {"rewarded entry, then show",
       [](int id, Outcomes& out, Ran& ran) {
         auto ad = Make<RewardAd>(out, "rw", id);
         ad->PreShow();
         ad->ShowRewardAd([&ran] { ++ran.reward; }, [&ran] { ++ran.fail; });
         return ad;
       },
       kRewarded, Ran{1, 0, 0}},
      {"rewarded load and show",
       [](int id, Outcomes& out, Ran& ran) {
         auto ad = Make<RewardAd>(out, "rw", id);
         ad->Load2ShowRewardAd([&ran] { ++ran.reward; }, [&ran] { ++ran.fail; });
         return ad;
       },
       kRewarded, Ran{1, 0, 0}},
      {"full-screen",
       [](int id, Outcomes& out, Ran& ran) {
         auto ad = Make<FullAd>(out, "full", id);
         EXPECT_TRUE(ad->PreShow());
         EXPECT_TRUE(ad->CheckShow([&ran] { ++ran.close; }));
         return ad;
       },
       kShowClose, Ran{0, 0, 1}},
      {"app-open",
       [](int id, Outcomes& out, Ran& ran) {
         auto ad = Make<OpenAd>(out, "open", id);
         // An app-open ad with nothing loaded refuses to show, so the entry has to come first.
         EXPECT_TRUE(ad->PreShow());
         EXPECT_TRUE(ad->CheckShow([&ran] { ++ran.close; }));
         return ad;
       },
       kShowClose, Ran{0, 0, 1}},
  };
}

struct PlacementTest : AdFixture {
  // A placement with callbacks open under another id: it must hear nothing of the others' shows.
  void AddBystander(int id) {
    // Needs the bridge in place, so the tests call this after UseFixed or UseBehind.
    bystander = std::make_unique<FullAd>("bystander", id);
    bystanderOut.Listen(*bystander);
    // Opened by hand, so that silence proves the callbacks went by id and not that this placement
    // was closed to them.
    bystander->setCanCallBack(true);
  }
  std::unique_ptr<FullAd> bystander;
  Outcomes bystanderOut;
};

}  // namespace

// Callbacks that fire inside the show call are held until the next frame, so game code is not
// re-entered from its own call. Each flow then tells its whole sequence in order, counts one show
// for the day and closes its callbacks.
TEST_F(PlacementTest, EachShowTellsItsOutcomesOnceOnTheNextFrameWithTheInProcessProxy) {
  UseFixed();
  AddBystander(LateProxy::kStrayId);
  for (const auto& flow : Flows()) {
    store.DeleteAll();  // each flow starts with no daily count
    // Declared before the placement and so destroyed after it, since the listener and the actions
    // refer to them.
    Outcomes out;
    Ran ran;
    auto ad = flow.start(21, out, ran);
    EXPECT_TRUE(out.seen.empty()) << flow.what << ": callbacks fired inside the call wait for a frame";
    Frames();
    // Comparing the full list catches an outcome that is missing, repeated or out of order.
    EXPECT_EQ(out.seen, flow.told) << flow.what;
    EXPECT_EQ(ran, flow.ran) << flow.what;
    // One id for each outcome told: a rewarded show gives 21 three times.
    EXPECT_EQ(out.ids, std::vector<int>(flow.told.size(), 21)) << flow.what;
    EXPECT_EQ(ad->dailyCount(), 1) << flow.what;
    EXPECT_FALSE(ad->canCallBack()) << flow.what << ": closed by the close";
  }
  EXPECT_TRUE(bystanderOut.seen.empty());
}

TEST_F(PlacementTest, EachShowTellsItsOutcomesOnceOnTheMainThreadWhenTheyComeLaterFromAnother) {
  auto late = std::make_shared<LateProxy>();
  UseBehind(late);
  AddBystander(4242);
  // Taken on the test's thread, which runs the frames; each outcome must be told on this one.
  const auto main = std::this_thread::get_id();
  for (const auto& flow : Flows()) {
    store.DeleteAll();  // each flow starts with no daily count
    Outcomes out;
    Ran ran;
    auto ad = flow.start(21, out, ran);
    // Runs frames until the expected number of outcomes is in. The assertion stops the test here
    // if they do not come, as the checks below would only repeat that.
    ASSERT_TRUE(w.StepUntil([&] { return out.seen.size() >= flow.told.size(); })) << flow.what;
    // Join first, then run frames: a callback still on its way from another thread could otherwise
    // arrive after the check for extras.
    late->JoinAll();
    Frames();  // anything more, or twice, would show now
    EXPECT_EQ(out.seen, flow.told) << flow.what;
    EXPECT_EQ(ran, flow.ran) << flow.what;
    EXPECT_EQ(out.ids, std::vector<int>(flow.told.size(), 21)) << flow.what;
    EXPECT_EQ(out.threads, std::vector<std::thread::id>(flow.told.size(), main)) << flow.what;
    EXPECT_EQ(ad->dailyCount(), 1) << flow.what;
  }
  // Confirms that the callbacks really were fired elsewhere; without this the thread check above
  // could pass with nothing handed over.
  for (auto t : late->FiringThreads()) EXPECT_NE(t, main);
  EXPECT_TRUE(bystanderOut.seen.empty());
}

// A refused show must leave nothing behind. Its callbacks may still fire, but they find the
// placement closed to them, so no outcome is told, no show is counted and no action runs.
TEST_F(PlacementTest, AShowTheNativeSideRefusesKeepsNoActionsAndIgnoresItsCallbacks) {
  // The empty proxy refuses full-screen shows but still fires their callbacks.
  UseBehind(std::make_shared<EmptyProxy>());
  Outcomes out;
  Ran ran;
  FullAd full("full", 21);
  out.Listen(full);
  EXPECT_FALSE(full.CheckShow([&] { ++ran.close; }));
  Frames();
  EXPECT_TRUE(out.seen.empty());
  EXPECT_EQ(full.dailyCount(), 0);

  auto late = std::make_shared<LateProxy>();
  // This proxy answers the show with no, yet still calls back later from its own thread.
  late->showAnswer = false;
  UseBehind(late);
  // Made after the proxy was changed, as a placement registers with the bridge that is in place at
  // that moment.
  RewardAd rw("rw", 22);
  out.Listen(rw);
  rw.ShowRewardAd([&] { ++ran.reward; }, [&] { ++ran.fail; });
  EXPECT_FALSE(rw.canCallBack());
  late->JoinAll();
  Frames();
  EXPECT_TRUE(out.seen.empty());
  // Even with callbacks opened by hand, no reward action was kept.
  rw.setCanCallBack(true);
  late->FireLater(SdkConst::AD_ON_AD_REWARD_VERIFY, 22);
  late->JoinAll();
  Frames();
  EXPECT_EQ(out.seen, (Types{AdType::AdReward}));
  EXPECT_EQ(ran, Ran{});
}

// The first failure ends the show. The second failure and the late reward that follow in the
// script are neither told nor acted on, so a player is not paid for a failed show.
TEST_F(PlacementTest, AFailureRunsTheFailActionOnceAndForgetsTheReward) {
  auto late = std::make_shared<LateProxy>();
  // Replaces the proxy's usual callbacks and has to be set before the show starts.
  late->script = std::vector<std::string>{SdkConst::AD_ON_AD_FAILED, SdkConst::AD_ON_AD_FAILED,
                                          SdkConst::AD_ON_AD_REWARD_VERIFY};
  UseBehind(late);
  Outcomes out;
  Ran ran;
  RewardAd rw("rw", 21);
  out.Listen(rw);
  rw.Load2ShowRewardAd([&] { ++ran.reward; }, [&] { ++ran.fail; });
  late->JoinAll();
  Frames();
  EXPECT_EQ(out.seen, (Types{AdType::AdFail}));
  EXPECT_EQ(ran, (Ran{0, 1, 0}));
}

// The placement has to let go of the finished show's action before running it. Clearing it
// afterwards would wipe the action the nested show has just stored, and the second close would go
// unheard.
TEST_F(PlacementTest, ACloseActionMayStartTheNextShowAndHearsItsClose) {
  UseFixed();
  Outcomes out;
  Ran ran;
  FullAd full("full", 21);
  out.Listen(full);
  // A std::function and not a plain lambda, because the action passes itself on to the next show.
  std::function<void()> onClose = [&] {
    ++ran.close;
    // Only the first close starts another show, otherwise the chain would not end.
    if (ran.close == 1) {
      EXPECT_TRUE(full.CheckShow(onClose));
    }
  };
  EXPECT_TRUE(full.CheckShow(onClose));
  // The second show starts while a frame is handling the first close, and its own callbacks wait
  // for a later frame.
  Frames(4);
  EXPECT_EQ(out.seen, (Types{AdType::AdShow, AdType::AdClose, AdType::AdShow, AdType::AdClose}));
  EXPECT_EQ(ran.close, 2);
  EXPECT_EQ(full.dailyCount(), 2);
  EXPECT_EQ(full.GetFullAdTimes(), 2);
}

TEST_F(PlacementTest, BannerLoadsAndShowsOnceThenOnlyTogglesVisibility) {
  auto rec = UseFixed();
  bool vip = false;
  BannerAd banner("banner", 5, true);
  // The arguments are left, top, right, bottom, while the JSON below lists right before top: 1, 2,
  // 3, 4 gives marginRight 3 and marginTop 2.
  banner.setMargin(1, 2, 3, 4).AddAdFilter(std::make_shared<AdFilterVip>([&] { return vip; }));
  EXPECT_TRUE(banner.PreShow());
  AdEvent event;
  event.Put("scene", "home");
  // Together these two calls load the banner and turn it visible once; a repeated call does not
  // load it again.
  banner.SetVisible(true, event);
  banner.SetVisible(true, event);
  EXPECT_TRUE(banner.HasVisible());
  // Hiding twice sends one call, and the show after it only turns visibility on, without a new
  // load.
  banner.SetVisible(false);
  banner.SetVisible(false);
  banner.SetVisible(true);
  EXPECT_EQ(rec->AdCalls(),
            (std::vector<Call>{
                {"Do", "ad_loadAd", 5, false, ""},
                {"Do", "ad_load2ShowBanner", 5, false,
                 R"({"isTop":true,"marginLeft":1,"marginRight":3,"marginTop":2,"marginBottom":4,)"
                 R"("event":{"scene":"home","ext_key1":"banner"}})"},
                {"Do", "ad_bannerVisible", 5, true, ""},
                {"Do", "ad_bannerVisible", 5, false, ""},
                {"Do", "ad_bannerVisible", 5, true, ""},
            }));
  EXPECT_TRUE(banner.canCallBack());

  rec->ClearCalls();
  // Becoming VIP while the banner is on screen must still let it be hidden, so the filter blocks
  // showing and loading but not hiding. Of the calls below only the hide reaches the bridge.
  vip = true;
  banner.SetVisible(false);
  banner.SetVisible(true);
  EXPECT_FALSE(banner.PreShow());
  EXPECT_FALSE(banner.HasVisible());
  EXPECT_EQ(rec->AdCalls(), (std::vector<Call>{{"Do", "ad_bannerVisible", 5, false, ""}}));
}

TEST_F(PlacementTest, NativeSendsItsRectangleWhenItChangesAndShowsThroughTheFilters) {
  auto rec = UseFixed();
  NativeAd native("nat", 6);
  // Sends the load and the visible call together, so the SetVisible(true) further down has nothing
  // to send.
  native.Load2Show();
  native.updateXyWh(0, 0, 0, 0);
  native.updateXyWh(10, 20, 300, 100);
  // The same rectangle again is not sent, so the position can be updated repeatedly without
  // flooding the bridge.
  native.updateXyWh(10, 20, 300, 100);
  native.SetVisible(true);
  native.SetVisible(false);
  native.CloseAd();
  native.IsFillView();
  EXPECT_EQ(rec->AdCalls(), (std::vector<Call>{
                                {"Do", "ad_load2ShowNative", 6, false, R"({"ext_key1":"nat"})"},
                                {"Do", "ad_nativeVisible", 6, true, ""},
                                {"Do", "ad_nativeUpdateXyWh", 6, false, R"({"x":0,"y":0,"w":0,"h":0})"},
                                {"Do", "ad_nativeUpdateXyWh", 6, false, R"({"x":10,"y":20,"w":300,"h":100})"},
                                {"Do", "ad_nativeVisible", 6, false, ""},
                                {"Do", "ad_closeAd", 6, false, ""},
                                {"Is", "ad_nativeAdIsFillView", 6, false, ""},
                            }));
  EXPECT_FALSE(native.canCallBack());

  // The first rectangle is sent even when it is all zeros and comes before the show.
  rec->ClearCalls();
  NativeAd fresh("fresh", 7);
  // Skips one opportunity: the first check raises the count to 1, which is not above the target of
  // 1, and refuses. Rectangles do not pass through the filters, so theirs is the only call.
  fresh.AddAdFilter(std::make_shared<AdFilterFirstNoShow>("nat_first", "", 1, false));
  fresh.updateXyWh(0, 0, 0, 0);
  fresh.SetVisible(true);  // skipped by the filter
  EXPECT_FALSE(fresh.HasVisible());
  EXPECT_EQ(rec->AdCalls(),
            (std::vector<Call>{{"Do", "ad_nativeUpdateXyWh", 7, false, R"({"x":0,"y":0,"w":0,"h":0})"}}));
}

// A rewarded entry is reported and loads the ad. The show that follows reports a click with the
// entry's event before it asks to show. The placement adds its own name as ext_key1 after the keys
// given.
TEST_F(PlacementTest, EntriesOfRewardedAndFullScreenAdsAreToldToTheNativeSide) {
  auto rec = UseFixed();
  bool vip = false;
  auto vipFilter = std::make_shared<AdFilterVip>([&] { return vip; });
  RewardAd rw("rw", 8);
  AdEvent event;
  event.Put("from", "shop");
  rw.PreShow(event);
  rw.ShowRewardAd(nullptr, nullptr, event);
  rw.ShowRewardAd(nullptr, nullptr);  // no entry shown this time: no click
  FullAd full("full", 9);
  full.AddAdFilter(vipFilter);
  // From here the filter refuses. The full-screen entry is still reported though PreShow answers
  // no, while the app-open ad sends nothing.
  vip = true;
  EXPECT_FALSE(full.PreShow());
  EXPECT_FALSE(full.CheckShow(nullptr));
  OpenAd open("open", 10);
  EXPECT_FALSE(open.CheckShow(nullptr)) << "nothing loaded";
  open.AddAdFilter(vipFilter);
  EXPECT_FALSE(open.PreShow());
  EXPECT_FALSE(open.CheckShow(nullptr));
  EXPECT_EQ(rec->AdCalls(), (std::vector<Call>{
                                {"Do", "ad_adPageShow", 8, false, R"({"from":"shop","ext_key1":"rw"})"},
                                {"Do", "ad_loadRewardAd", 8, false, ""},
                                {"Do", "ad_adPageClick", 8, false, R"({"from":"shop","ext_key1":"rw"})"},
                                {"Is", "ad_showRewardAd", 8, false, R"({"from":"shop","ext_key1":"rw"})"},
                                {"Is", "ad_showRewardAd", 8, false, R"({"ext_key1":"rw"})"},
                                {"Do", "ad_adPageShow", 9, false, R"({"ext_key1":"full"})"},
                            }));
  // No frame has run in this test, so the times are counted when the show is accepted and not when
  // its outcomes are told.
  EXPECT_EQ(rw.GetRewardAdTimes(), 2);
}

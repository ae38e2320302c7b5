// The placement base: routing of native callbacks (own id only, on the main thread, gated by
// whether callbacks are expected), outcome listeners, the daily count and the new-day call,
// and placements that go away with callbacks still queued.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/ad_position.h"
#include "bridge/ad_prefs.h"
#include "framework/player.h"
#include "framework/prefs_gateway.h"
#include "tests/bridge/ad_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;

namespace {

// A placement that notes which of its hooks ran.
class ProbeAd final : public AdPlacement<ProbeAd> {
 public:
  using AdPlacement::AdPlacement;
  // Names go in as the hooks run, and the tests compare the whole vector, so a wrong order, a
  // repeat or a missing hook fails alike.
  std::vector<std::string> hooks;

 protected:
  const char* ClassName() const override { return "ProbeAd"; }
  void onAdLoaded() override { hooks.push_back("loaded"); }
  void onAdFailed() override { hooks.push_back("failed"); }
  void onAdExpanded() override { hooks.push_back("expanded"); }
  void onAdCollapsed() override { hooks.push_back("collapsed"); }
  void onAdVideoStarted() override { hooks.push_back("videoStarted"); }
  void onAdVideoComplete() override { hooks.push_back("videoComplete"); }
  // The one hook here that also calls the base version; the other overrides replace theirs
  // entirely.
  void onAdShow() override {
    hooks.push_back("show");
    AdPosition::onAdShow();
  }
  void onAdClicked() override { hooks.push_back("clicked"); }
  void onAdClosed() override { hooks.push_back("closed"); }
  void onAdReward() override { hooks.push_back("reward"); }
};

// The order matters: the failure comes ninth of eleven, so one more show and a close follow it and
// can prove that handling has stopped.
const std::vector<std::string> kAllCallbacks = {
    SdkConst::AD_ON_AD_LOADED,        SdkConst::AD_ON_AD_EXPANDED,       SdkConst::AD_ON_AD_COLLAPSED,
    SdkConst::AD_ON_AD_SHOW,          SdkConst::AD_ON_AD_CLICKED,        SdkConst::AD_ON_AD_VIDEO_STARTED,
    SdkConst::AD_ON_AD_VIDEO_COMPLETE, SdkConst::AD_ON_AD_REWARD_VERIFY, SdkConst::AD_ON_AD_FAILED,
    SdkConst::AD_ON_AD_SHOW,          SdkConst::AD_ON_AD_CLOSED};

struct PositionTest : AdFixture {
  // This initializer runs after the AdFixture base is built and before a test body, so `fixed` is
  // set and the bridge is in place before a placement is created. The comma expression only
  // supplies a value for the member.
  bool bridgeInPlace = (UseFixed(), true);
  // Goes straight to the proxy's listener list without an ad request, so a test can pair any key
  // with any id.
  void Fire(const std::string& key, int id) { fixed->Listeners().FireOn(key, id, ""); }
  void FireAll(int id) {
    for (const auto& k : kAllCallbacks) Fire(k, id);
  }
};

}  // namespace

TEST_F(PositionTest, CallbacksAreHandledOnTheNextFrameAndOnlyWhileExpected) {
  struct Case {
    const char* what;
    bool expected;
    std::vector<std::string> hooks;
    // Shorter than the hooks on purpose: loading, expanding, collapsing and the video steps run a
    // hook but tell listeners nothing. In the second case nine hooks run and four outcomes are
    // told.
    std::vector<AdType> told;
  };
  const Case cases[] = {
      {"not expected: load, expand and collapse only", false, {"loaded", "expanded", "collapsed"}, {}},
      // A failure closes the show, so the second show and the close are not handled.
      {"expected until the failure",
       true,
       {"loaded", "expanded", "collapsed", "show", "clicked", "videoStarted", "videoComplete", "reward", "failed"},
       {AdType::AdShow, AdType::AdClick, AdType::AdReward, AdType::AdFail}},
  };
  for (const auto& c : cases) {
    ProbeAd ad("probe", 11);
    Outcomes out;
    out.Listen(ad);
    ad.setCanCallBack(c.expected);
    // All eleven callbacks arrive before one is handled. For the failure to stop the last two, the
    // expected flag has to be read when the queued handling runs, not when the callback arrives.
    FireAll(11);
    EXPECT_TRUE(ad.hooks.empty()) << c.what << ": nothing runs inside the native call";
    Frames();
    EXPECT_EQ(ad.hooks, c.hooks) << c.what;
    EXPECT_EQ(out.seen, c.told) << c.what;
    EXPECT_FALSE(ad.canCallBack()) << c.what;
  }
}

TEST_F(PositionTest, KeysCompareIgnoringCaseAndOtherPositionIdsChangeNothing) {
  ProbeAd ad("probe", 11);
  Outcomes out;
  out.Listen(ad);
  ad.setCanCallBack(true);
  // A neighbouring id, zero and the negated own id: a match on sign or a zero wildcard would show
  // up here.
  for (int other : {12, 0, -11}) FireAll(other);
  Frames();
  EXPECT_TRUE(ad.hooks.empty());
  EXPECT_TRUE(out.seen.empty());
  EXPECT_EQ(ad.dailyCount(), 0);
  // The foreign callbacks included a failure, which would have shut the gate had it been taken for
  // this placement's own.
  EXPECT_TRUE(ad.canCallBack());

  Fire("AD_ONADSHOW", 11);
  Fire("Ad_OnAdClosed", 11);
  Frames();
  EXPECT_EQ(ad.hooks, (std::vector<std::string>{"show", "closed"}));
  EXPECT_EQ(out.ids, (std::vector<int>{11, 11}));
}

TEST_F(PositionTest, ListenersAreToldInOrderAndARemovedOneHearsNoMore) {
  ProbeAd ad("probe", 11);
  std::vector<std::string> heard;
  // Each entry joins the listener's letter with the number of the outcome: 0 for the show, 2 for
  // the close. The show gives a0 and b0, and after b is removed the close gives only a2.
  ad.AddAdListener([&](int, AdType t) { heard.push_back("a" + std::to_string(static_cast<int>(t))); });
  ListenerId b = ad.AddAdListener([&](int, AdType t) { heard.push_back("b" + std::to_string(static_cast<int>(t))); });
  ad.setCanCallBack(true);
  Fire(SdkConst::AD_ON_AD_SHOW, 11);
  Frames();
  ad.RemoveAdListener(b);
  Fire(SdkConst::AD_ON_AD_CLOSED, 11);
  Frames();
  EXPECT_EQ(heard, (std::vector<std::string>{"a0", "b0", "a2"}));
}

TEST_F(PositionTest, DailyCountIsReadAtCreationCountsShowsAndStartsAgainOnANewDay) {
  // Seeded before the placements are built, because a placement reads its stored count when it is
  // created.
  store.SetInt("Daily_Count_inter", 5);
  store.SetInt("AdFilter_Count__daily", 2);
  store.SetInt("AdFilter_Count__kept", 2);
  auto daily = std::make_shared<AdFilterCount>("daily", "", 1, true);
  auto kept = std::make_shared<AdFilterCount>("kept", "", 1, false);
  ProbeAd ad("inter", 11);
  ProbeAd other("other", 12);
  ad.AddAdFilter(daily, kept);
  EXPECT_EQ(ad.dailyCount(), 5);
  EXPECT_EQ(other.dailyCount(), 0);

  ad.setCanCallBack(true);
  // Taken just before the show, so the later comparison proves that the show also saved the store
  // and did not merely change a value in it.
  int saves = store.SaveCount();
  Fire(SdkConst::AD_ON_AD_SHOW, 11);
  Frames();
  EXPECT_EQ(ad.dailyCount(), 6);
  EXPECT_EQ(store.GetInt("Daily_Count_inter"), 6);
  EXPECT_GT(store.SaveCount(), saves);
  EXPECT_EQ(store.GetInt("AdFilter_Count__daily"), 0) << "filters hear of the show";

  other.setCanCallBack(true);
  Fire(SdkConst::AD_ON_AD_SHOW, 12);
  Frames();
  // Differs from the 0 that a show left in the daily filter and from the -1 that a new day writes,
  // so finding 3 afterwards proves this key was not touched.
  store.SetInt("AdFilter_Count__kept", 3);
  {
    ProbeAd gone("gone", 13);  // a placement that no longer lives is not reset
  }
  OnAdNewDay();
  EXPECT_EQ(ad.dailyCount(), 0);
  EXPECT_EQ(other.dailyCount(), 0);
  // The fallback of -100 tells a stored 0 from a missing key, which would otherwise both read as
  // 0.
  EXPECT_EQ(store.GetInt("Daily_Count_inter", -100), 0);
  EXPECT_EQ(store.GetInt("Daily_Count_other", -100), 0);
  EXPECT_EQ(store.GetInt("AdFilter_Count__daily"), -1);
  EXPECT_EQ(store.GetInt("AdFilter_Count__kept"), 3);
  EXPECT_FALSE(store.HasKey("Daily_Count_gone"));

  // A later session starts from the stored count.
  ProbeAd again("inter", 11);
  EXPECT_EQ(again.dailyCount(), 0);
}

TEST_F(PositionTest, APlacementThatGoesAwayHearsNothingOfItsQueuedCallbacks) {
  Outcomes out;
  {
    auto ad = std::make_unique<FullAd>("inter", 11);
    out.Listen(*ad);
    bool closed = false;
    // The in-process proxy fires its callbacks inside the request, so they already wait in the
    // queue when the next line destroys the placement.
    EXPECT_TRUE(ad->CheckShow([&] { closed = true; }));
    ad.reset();
    Frames();
    EXPECT_FALSE(closed);
  }
  EXPECT_TRUE(out.seen.empty());
  EXPECT_EQ(fixed->Listeners().Count<OnAction>(), 0u) << "its bridge listener is gone";

  // Dropped by its own listener while being told: the rest of the handling stops.
  auto ad = std::make_unique<ProbeAd>("probe", 12);
  int told = 0;
  ad->AddAdListener([&](int, AdType) {
    ++told;
    // Destroys the placement while its own listeners are being told. The handling has to notice
    // this before it goes on to the next listener or touches a member again.
    ad.reset();
  });
  ad->AddAdListener([&](int, AdType) { ++told; });
  ad->setCanCallBack(true);
  Fire(SdkConst::AD_ON_AD_SHOW, 12);
  Fire(SdkConst::AD_ON_AD_CLOSED, 12);
  Frames();
  EXPECT_EQ(told, 1);
  // Reading the fallback means the key was never written, so the count comes after the listeners
  // are told; a listener that drops the placement also prevents it.
  EXPECT_EQ(store.GetInt("Daily_Count_probe", -100), -100) << "the show was not counted";
}

TEST_F(PositionTest, RecordsGoThroughThePlayersSettingsGatewayByDefault) {
  // Takes away the store the fixture installed, so the records have to find the current player's
  // gateway.
  AdPrefs::Use(nullptr);
  dd::platform::MemorySettingsStore shellStore;
  dd::framework::StorePrefsGateway shellPrefs{shellStore};
  dd::framework::SPlayer player;  // the current player while it lives
  player.SetPrefs(&shellPrefs);
  ProbeAd ad("probe", 11);
  ad.AddAdFilter(std::make_shared<AdFilterFirstNoShow>("probe_first", "", 0, false));
  EXPECT_TRUE(ad.CheckFilter4Show());
  // Called directly, without a native callback: this alone raises the daily count to 1 and lets
  // the filter write its record.
  ad.OnFilterShow();
  EXPECT_EQ(shellStore.GetInt("Daily_Count_probe"), 1);
  EXPECT_EQ(shellStore.GetInt("AdFilter_First__probe_first"), 1);
  EXPECT_TRUE(store.Keys().empty());
}

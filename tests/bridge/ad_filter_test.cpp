// The show filters: VIP, opportunities between shows, time between shows on a settable clock,
// first opportunities skipped; their records, A/B settings and new-day resets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/ad_filter.h"
#include "platform/log.h"
#include "platform/wall_clock.h"
#include "tests/bridge/ad_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;
using dd::platform::LogCapture;

namespace {

// One full-screen placement for all the filters to be asked about. The members are initialised in
// the order they are declared, so the bridge, the placement and the reference to it must keep this
// order.
struct FilterTest : AdFixture {
  // Asks the filter `n` times and notes the answers and the int record after each.
  std::vector<bool> Ask(IAdFilter& f, int n, std::vector<int>* records = nullptr) {
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(f.Filter(ad));
      // The fallback -100 stands for no record at all; 0 and -1 are values the filters store
      // themselves.
      if (records) records->push_back(store.GetInt(f.GetRecordKey(), -100));
    }
    return out;
  }
  // The bridge first: the placement registers with the bridge in place when it is made.
  bool bridgeInPlace = (UseFixed(), true);
  std::unique_ptr<FullAd> adHolder = std::make_unique<FullAd>("inter", 2);
  FullAd& ad = *adHolder;
};

using Answers = std::vector<bool>;
using Records = std::vector<int>;

}  // namespace

// A check refuses and adds one while the record is below the interval, and allows without counting
// once it is reached. With interval 3 and record 0 three checks refuse and leave 1, 2, 3; the
// fourth finds 3 and allows. A record of -1, or none, allows at once and is left as it is.
TEST_F(FilterTest, CountAllowsOncePerIntervalOfOpportunities) {
  struct Case {
    const char* what;
    int interval;
    std::optional<int> record;  // none: never counted
    Answers answers;
    Records records;             // after each check; -100 = no record
  };
  const Case cases[] = {
      {"3 after a show", 3, 0, {false, false, false, true, true}, {1, 2, 3, 3, 3}},
      {"never counted allows at once", 3, std::nullopt, {true, true}, {-100, -100}},
      {"never counted as stored", 3, -1, {true}, {-1}},
      {"interval 0 always", 0, 0, {true, true}, {0, 0}},
      {"interval 1", 1, 0, {false, true}, {1, 1}},
      {"record past the interval", 2, 9, {true}, {9}},
  };
  for (const auto& c : cases) {
    // All cases use the same record key, so the store is emptied before each.
    store.DeleteAll();
    AdFilterCount f("c", "", c.interval, false);
    // Written only when the case has one, which keeps an absent record apart from a stored -1.
    if (c.record) store.SetInt("AdFilter_Count__c", *c.record);
    Records records;
    EXPECT_EQ(Ask(f, static_cast<int>(c.answers.size()), &records), c.answers) << c.what;
    EXPECT_EQ(records, c.records) << c.what;
  }
}

// A show sets the record to 0, so the full interval must pass again. A reset sets it to -1, which
// allows at once, but only in a filter made with the daily flag.
TEST_F(FilterTest, CountRecordGoesBackToZeroOnAShowAndToNeverOnADailyReset) {
  AdFilterCount daily("d", "", 2, true), kept("k", "", 2, false);
  for (AdFilterCount* f : {&daily, &kept}) {
    // One below the interval of 2: the first check refuses and raises it to 2, the second allows.
    store.SetInt(f->GetRecordKey(), 1);
    EXPECT_FALSE(f->Filter(ad));
    EXPECT_TRUE(f->Filter(ad));
    int saves = store.SaveCount();
    f->OnShow(ad);
    EXPECT_EQ(store.GetInt(f->GetRecordKey(), -100), 0);
    EXPECT_GT(store.SaveCount(), saves) << "the record is saved";
    f->Reset();
  }
  EXPECT_EQ(store.GetInt("AdFilter_Count__d", -100), -1);
  EXPECT_EQ(store.GetInt("AdFilter_Count__k", -100), 0);
  // The same interval now answers differently: daily is at -1 and allows, kept is at 0 and starts
  // counting.
  EXPECT_TRUE(daily.Filter(ad));
  EXPECT_FALSE(kept.Filter(ad));
}

// The second constructor argument is the key looked up in the test JSON, and the number after it
// is used when that key is absent.
TEST_F(FilterTest, AnAbValueReplacesTheSettingAndAMissingOneKeepsIt) {
  fixed->SetTestJson(R"({"ad_gap": 1, "ad_first": 0})");
  AdFilterCount count("c", "ad_gap", 5, false);
  AdFilterFirstNoShow first("f", "ad_first", 3, false);
  AdFilterTime time("t", "ad_missing", 30, false);
  // Without a record the filter would allow at once and the interval would not show. From 0 the
  // second check allows with the fetched 1, but would still refuse with the built-in 5.
  store.SetInt(count.GetRecordKey(), 0);
  EXPECT_EQ(Ask(count, 2), (Answers{false, true}));
  EXPECT_EQ(count.Target(), 1);
  // A fetched 0 counts as a value, not as missing: the built-in 3 would refuse this first check.
  EXPECT_TRUE(first.Filter(ad));
  EXPECT_EQ(first.Target(), 0);
  time.Filter(ad);
  EXPECT_EQ(time.Target(), 30);
}

// The interval is in seconds and the record is the time of the show in milliseconds, kept as text.
// The distance has no sign, so a clock set back by 29 seconds refuses and one set back by 40
// allows.
TEST_F(FilterTest, TimeMeasuresTheDistanceToTheLastShowEitherWay) {
  dd::platform::ManualWallClock clock(1'700'000'000);
  AdFilterTime f("t", "", 30, true, &clock);
  EXPECT_TRUE(f.Filter(ad)) << "never shown";
  f.OnShow(ad);
  EXPECT_EQ(store.GetString("AdFilter_Time__t"), "1700000000000");
  struct Step {
    std::int64_t offsetMillis;  // from the show
    bool allowed;
  };
  // The limit itself allows: 29,999 ms refuses and 30,000 ms passes the 30 seconds.
  for (auto [offset, allowed] : {Step{0, false}, Step{29'000, false}, Step{29'999, false}, Step{30'000, true},
                                 Step{-29'000, false}, Step{-40'000, true}}) {
    // Back to the moment of the show each time, so that the offsets do not add up.
    clock.Set(1'700'000'000);
    clock.AdvanceMillis(offset);
    EXPECT_EQ(f.Filter(ad), allowed) << offset;
  }
  f.Reset();
  EXPECT_EQ(store.GetString("AdFilter_Time__t"), "0");
  EXPECT_TRUE(f.Filter(ad));

  // Asked at the very instant of its show, where an interval above 0 would refuse.
  AdFilterTime off("off", "", 0, false, &clock);
  off.OnShow(ad);
  EXPECT_TRUE(off.Filter(ad)) << "no interval";
  off.Reset();
  EXPECT_NE(store.GetString("AdFilter_Time__off"), "0") << "kept over a new day";

  // A record that is not a number counts as never shown.
  store.SetString("AdFilter_Time__t", "garbage");
  EXPECT_TRUE(f.Filter(ad));
  // The smallest 64-bit number: subtracting it from the current time overflows, so the distance
  // must stop at the largest value to count as long ago.
  store.SetString("AdFilter_Time__t", "-9223372036854775808");
  EXPECT_TRUE(f.Filter(ad)) << "a far-off record saturates instead of wrapping";
}

// Each check adds one first and then allows if the count is above the target: with 2 the counts 1
// and 2 refuse and 3 allows. A show leaves the count alone, and a reset clears it only with the
// daily flag.
TEST_F(FilterTest, FirstNoShowSkipsTheFirstOpportunitiesAndKeepsCounting) {
  AdFilterFirstNoShow f("f", "", 2, true);
  Records records;
  EXPECT_EQ(Ask(f, 4, &records), (Answers{false, false, true, true}));
  EXPECT_EQ(records, (Records{1, 2, 3, 4}));
  f.OnShow(ad);
  EXPECT_EQ(store.GetInt("AdFilter_First__f"), 4);
  f.Reset();
  EXPECT_EQ(store.GetInt("AdFilter_First__f", -100), 0);
  EXPECT_FALSE(f.Filter(ad));

  AdFilterFirstNoShow none("n", "", 0, false);
  Records counted;
  EXPECT_EQ(Ask(none, 2, &counted), (Answers{true, true}));
  EXPECT_EQ(counted, (Records{1, 2})) << "counts even with nothing to skip";
  none.Reset();
  EXPECT_EQ(store.GetInt("AdFilter_First__n"), 2);

  // One more would overflow the 32-bit record, so the count stays at the maximum.
  store.SetInt("AdFilter_First__n", std::numeric_limits<std::int32_t>::max());
  EXPECT_TRUE(none.Filter(ad));
  EXPECT_EQ(store.GetInt("AdFilter_First__n"), std::numeric_limits<std::int32_t>::max()) << "saturates";
}

// Both counting filters change their record when asked, so the store shows how far the walk came.
TEST_F(FilterTest, FiltersAreAskedInOrderAndTheFirstRefusalStopsTheWalk) {
  SdkTest::SetUnityLog(true);
  LogCapture log;
  // The VIP filter holds this by reference and asks again at each check, so changing it below
  // takes effect at once.
  bool vip = true;
  auto count = std::make_shared<AdFilterCount>("c", "", 3, false);
  auto first = std::make_shared<AdFilterFirstNoShow>("f", "", 0, false);
  ad.AddAdFilter(std::make_shared<AdFilterVip>([&] { return vip; }), count, first);
  // A record of 0 makes the count filter both refuse and count, so being asked leaves a trace.
  store.SetInt("AdFilter_Count__c", 0);

  EXPECT_FALSE(ad.CheckFilter4Show());
  EXPECT_TRUE(log.Contains("[FullAd,name:inter,pId:2]is VIP,cannot LoadAd/Show"));
  EXPECT_EQ(store.GetInt("AdFilter_Count__c"), 0) << "the count filter was not asked";
  EXPECT_FALSE(store.HasKey("AdFilter_First__f"));
  EXPECT_FALSE(ad.CheckFilter4Load());

  vip = false;
  EXPECT_TRUE(ad.CheckFilter4Load()) << "loading asks only the VIP filter";
  EXPECT_EQ(store.GetInt("AdFilter_Count__c"), 0);
  // Now the count filter is reached and raises its record from 0 to 1; the log line gives the
  // count from before the raise.
  EXPECT_FALSE(ad.CheckFilter4Show());
  EXPECT_EQ(store.GetInt("AdFilter_Count__c"), 1);
  EXPECT_FALSE(store.HasKey("AdFilter_First__f")) << "stopped at the count filter";
  EXPECT_TRUE(log.Contains("---AdFilterCount:NO---hasCount:0---target:3"));

  FullAd bare("bare", 3);
  EXPECT_TRUE(bare.CheckFilter4Show()) << "no filters";
  EXPECT_EQ(AdFilterVip([] { return true; }).GetRecordKey(), "vip");
}

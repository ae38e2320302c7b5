// The trusted clock: the local day boundary, the time record, network answers and back-off,
// offline time, the capped second tick and the new-day event, on a stepped clock.
#include "framework/date_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/prefs_gateway.h"
#include "framework/util.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "platform/timezone.h"
#include "platform/wall_clock.h"

namespace dd::framework {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHour = 3600;
// 2023-11-15 00:00:00 UTC.
constexpr std::int64_t kMidnightUtc = 1700006400;

TEST(DayBoundary, IsTheNextLocalMidnightEastWestAndAroundTheEpoch) {
  struct Case {
    const char* what;
    std::int64_t t;
    int offset;
    std::int64_t next;
  };
  const Case cases[] = {
      {"UTC, late evening", kMidnightUtc - 2 * kHour, 0, kMidnightUtc},
      {"UTC, exactly on midnight", kMidnightUtc, 0, kMidnightUtc + kDay},
      {"UTC, one second before", kMidnightUtc - 1, 0, kMidnightUtc},
      {"UTC+8, 10:00 UTC", kMidnightUtc + 10 * kHour, 8 * kHour, kMidnightUtc + 16 * kHour},
      {"UTC+8, 20:00 UTC", kMidnightUtc + 20 * kHour, 8 * kHour, kMidnightUtc + kDay + 16 * kHour},
      {"UTC+8, on local midnight", kMidnightUtc + 16 * kHour, 8 * kHour, kMidnightUtc + kDay + 16 * kHour},
      {"UTC-5, 02:00 UTC is 21:00 of the day before", kMidnightUtc + 2 * kHour, -5 * kHour, kMidnightUtc + 5 * kHour},
      {"UTC-5, on local midnight", kMidnightUtc + 5 * kHour, -5 * kHour, kMidnightUtc + kDay + 5 * kHour},
      {"UTC-5, 06:00 UTC", kMidnightUtc + 6 * kHour, -5 * kHour, kMidnightUtc + kDay + 5 * kHour},
      {"UTC-10, 12:00 UTC", kMidnightUtc + 12 * kHour, -10 * kHour, kMidnightUtc + kDay + 10 * kHour},
      {"UTC+5:30, 20:00 UTC", kMidnightUtc + 20 * kHour, 5 * kHour + 1800, kMidnightUtc + kDay + 18 * kHour + 1800},
      {"UTC, one second before the epoch", -1, 0, 0},
      {"UTC, a day before the epoch, on midnight", -kDay, 0, 0},
      {"UTC, just before that", -kDay - 1, 0, -kDay},
      {"UTC+1, one second before the epoch", -1, 1 * kHour, kDay - kHour},
      {"UTC-5, 1969-12-31 18:00 UTC", -6 * kHour, -5 * kHour, 5 * kHour},
      {"the far end saturates", std::numeric_limits<std::int64_t>::max(), 0, std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SDateManager::GetNextNewDayWithLocalTime(c.t, c.offset), c.next) << c.what;

  // Everywhere: strictly later, at most a day later, on a local midnight.
  for (int offset : {0, 8 * 3600, -5 * 3600, 14 * 3600, -12 * 3600, 5 * 3600 + 2700}) {
    for (std::int64_t t = -3 * kDay - 7; t < 3 * kDay; t += 4321) {
      for (std::int64_t base : {std::int64_t{0}, kMidnightUtc}) {
        std::int64_t at = base + t;
        std::int64_t next = SDateManager::GetNextNewDayWithLocalTime(at, offset);
        EXPECT_GT(next, at) << at << " " << offset;
        EXPECT_LE(next - at, kDay) << at << " " << offset;
        EXPECT_EQ(((next + offset) % kDay + kDay) % kDay, 0) << at << " " << offset;
      }
    }
  }
  EXPECT_GT(SDateManager::GetNextNewDayWithLocalTime(std::numeric_limits<std::int64_t>::min(), -5 * 3600),
            std::numeric_limits<std::int64_t>::min());
}

TEST(RequestBackOff, GrowsByTheTableAndStopsAtAMinute) {
  const int expected[] = {0, 1, 2, 3, 5, 8, 11, 15, 20, 25, 31, 37, 44, 51, 59, 60, 60};
  for (int n = 0; n < static_cast<int>(std::size(expected)); ++n)
    EXPECT_EQ(SDateManager::CalcRequestTimeInterval(n), expected[n]) << n;
  EXPECT_EQ(SDateManager::CalcRequestTimeInterval(std::numeric_limits<int>::max()), 60);
}

TEST(GameTimeRecord, RoundTripsThroughItsStoredForm) {
  SDateManager::GameTimeData d{1700000000, 1690000000, 12345, -7};
  EXPECT_EQ(d.ToText(), "1700000000,1690000000,12345,-7");
  EXPECT_EQ(d.ToStored(), "MTcwMDAwMDAwMCwxNjkwMDAwMDAwLDEyMzQ1LC03");
  EXPECT_EQ(SDateManager::GameTimeData::FromStored(d.ToStored()), d);

  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  SDateManager::GameTimeData extremes{kMax, kMin, kMax, kMin};
  EXPECT_EQ(SDateManager::GameTimeData::FromStored(extremes.ToStored()), extremes);

  EXPECT_EQ(SDateManager::GameTimeData::FromText("1,2,3,4,5"), (SDateManager::GameTimeData{1, 2, 3, 4}));
  for (const char* bad : {"", "1,2,3", "a,b,c,d", "1,2,3,99999999999999999999", "1,,3,4", "1,2,3,4x"})
    EXPECT_FALSE(SDateManager::GameTimeData::FromText(bad)) << bad;
  EXPECT_FALSE(SDateManager::GameTimeData::FromStored("not base64!!"));
}

// A date manager on a memory store, with a steppable device clock and zone, whose callbacks
// note what they were told.
struct DateFixture : ::testing::Test {
  std::unique_ptr<SDateManager> Make() {
    SDateManager::Services s;
    s.prefs = [this] { return &prefs; };
    s.needFlush = [this] { ++flushes; };
    s.deviceNow = [this] { return deviceNow; };
    s.baseOffset = [this] { return offset; };
    auto m = std::make_unique<SDateManager>(std::move(s));
    SDateManager* raw = m.get();
    m->ConnectPlayer([this] { events.push_back("newday"); },
                     [this](std::int64_t t) { events.push_back("time " + std::to_string(t)); },
                     [this, raw] {
                       ++requests;
                       requestSeconds.push_back(seconds);
                       if (answer) raw->OnTimeResponse(answer());
                     });
    return m;
  }

  // `n` frames of `dt` seconds each.
  static void Frames(SDateManager& m, int n, double dt) {
    for (int i = 0; i < n; ++i) m.Update(dt);
  }
  // Runs whole seconds of 0.5 s frames, keeping `seconds` in step.
  void Seconds(SDateManager& m, int n) {
    for (int i = 0; i < n; ++i) {
      ++seconds;
      m.Update(0.5);
      m.Update(0.5);
    }
  }

  SDateManager::GameTimeData Stored() {
    return *SDateManager::GameTimeData::FromStored(store.GetString(std::string(SDateManager::kRecordKey), ""));
  }
  void Store(const SDateManager::GameTimeData& d) {
    store.SetString(std::string(SDateManager::kRecordKey), d.ToStored());
  }

  platform::MemorySettingsStore store;
  StorePrefsGateway prefs{store};
  int flushes = 0;
  std::int64_t deviceNow = 1'600'000'000;
  int offset = 0;
  std::vector<std::string> events;
  int requests = 0;
  int seconds = 0;
  std::vector<int> requestSeconds;
  std::function<std::int64_t()> answer;
};

TEST_F(DateFixture, RecordSavesAndLoadsBack) {
  auto m = Make();
  m->CheckInit();
  m->OnTimeResponse(1'700'000'000);
  Seconds(*m, 5);
  ASSERT_TRUE(store.HasKey(std::string(SDateManager::kRecordKey)));
  EXPECT_EQ(Stored(), m->data());
  EXPECT_GT(flushes, 0);

  auto again = Make();
  again->CheckInit();
  EXPECT_EQ(again->data(), m->data());
  EXPECT_EQ(again->lastSaveTime(), m->data().time);
  EXPECT_EQ(again->data().playTime, 5);
  EXPECT_EQ(again->data().createTime, 1'600'000'000);
}

TEST_F(DateFixture, UnreadableRecordStartsFreshWithAWarningAndTheCurrentCreationTime) {
  const char* unreadable[] = {"not base64!!", "MSwyLDM=", "YSxiLGMsZA==", "MSwyLDMsOTk5OTk5OTk5OTk5OTk5OTk5OTk="};
  for (const char* stored : unreadable) {
    store.SetString(std::string(SDateManager::kRecordKey), stored);
    platform::LogCapture capture(platform::LogLevel::Warning);
    auto m = Make();
    m->CheckInit();
    EXPECT_EQ(capture.Count(platform::LogLevel::Warning), 1) << stored;
    EXPECT_EQ(m->data().time, SDateManager::kUnsetTime) << stored;
    EXPECT_EQ(m->data().createTime, deviceNow) << stored;
    EXPECT_EQ(m->data().playTime, 0) << stored;
    // The first trusted time replaces the unreadable value.
    m->OnTimeResponse(1'700'000'000);
    EXPECT_EQ(Stored().time, 1'700'000'000) << stored;
    EXPECT_EQ(Stored().createTime, deviceNow) << stored;
  }

  // A missing record is a first run, not a fault.
  store.DeleteKey(std::string(SDateManager::kRecordKey));
  platform::LogCapture capture(platform::LogLevel::Warning);
  auto m = Make();
  m->CheckInit();
  EXPECT_EQ(capture.Count(platform::LogLevel::Warning), 0);
  EXPECT_EQ(m->data().createTime, deviceNow);

  // Without a device time at the start, the first trusted time becomes the creation time.
  store.DeleteKey(std::string(SDateManager::kRecordKey));
  deviceNow = 0;
  auto late = Make();
  late->CheckInit();
  late->OnTimeResponse(1'700'000'000);
  EXPECT_EQ(late->data().createTime, 1'700'000'000);
}

TEST_F(DateFixture, TheDeviceClockIsNeverTheCurrentTime) {
  auto m = Make();
  m->CheckInit();
  m->SendGetTimeRequest();
  Seconds(*m, 30);
  EXPECT_EQ(m->curTime(), 0);
  EXPECT_FALSE(m->requestTimeOk());
  EXPECT_EQ(m->playTime(), 0.0);
  EXPECT_EQ(m->deviceTime(), deviceNow);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(store.HasKey(std::string(SDateManager::kRecordKey)));
}

TEST_F(DateFixture, RequestsBackOffWithoutAnAnswerAndAfterOne) {
  auto m = Make();
  m->CheckInit();
  m->SendGetTimeRequest();
  answer = [] { return std::int64_t{0}; };
  Seconds(*m, 500);
  std::vector<int> waits;
  for (std::size_t i = 1; i < requestSeconds.size() && waits.size() < 16; ++i)
    waits.push_back(requestSeconds[i] - requestSeconds[i - 1]);
  EXPECT_EQ(waits, (std::vector<int>{1, 2, 3, 5, 8, 11, 15, 20, 25, 31, 37, 44, 51, 59, 60, 60}));

  // The first request answered: the counter jumps by ten, then the waits grow to a minute.
  events.clear();
  requestSeconds.clear();
  seconds = 0;
  auto fresh = Make();
  fresh->CheckInit();
  fresh->SendGetTimeRequest();
  std::int64_t network = 1'700'000'000;
  answer = [&network, this] { return network + seconds; };
  Seconds(*fresh, 400);
  waits.clear();
  for (std::size_t i = 1; i < requestSeconds.size() && waits.size() < 6; ++i)
    waits.push_back(requestSeconds[i] - requestSeconds[i - 1]);
  EXPECT_EQ(waits, (std::vector<int>{37, 44, 51, 59, 60, 60}));
  // The running clock and the answers agree, so it kept time with them.
  EXPECT_EQ(fresh->curTime(), network + seconds);
}

TEST_F(DateFixture, AnswersMoveTheClockForwardOnly) {
  auto m = Make();
  m->CheckInit();
  m->OnTimeResponse(1'700'000'000);
  Seconds(*m, 3);
  ASSERT_EQ(m->curTime(), 1'700'000'003);
  for (std::int64_t ignored : {std::int64_t{0}, std::int64_t{1'700'000'002}, SDateManager::kUnsetTime - 1, std::int64_t{-5}}) {
    m->OnTimeResponse(ignored);
    EXPECT_EQ(m->curTime(), 1'700'000'003) << ignored;
  }
  m->OnTimeResponse(1'700'000'100);
  EXPECT_EQ(m->curTime(), 1'700'000'100);
}

TEST_F(DateFixture, OfflineTimeIsTheGapSinceTheLastSave) {
  Store({kMidnightUtc + 10 * kHour, 1'600'000'000, 500, 9});
  auto m = Make();
  m->CheckInit();
  events.clear();
  m->OnTimeResponse(kMidnightUtc + 11 * kHour);
  EXPECT_EQ(m->offlineTime(), kHour);
  EXPECT_EQ(Stored().time, kMidnightUtc + 11 * kHour);
  EXPECT_EQ(Stored().loginTime, 9);
  EXPECT_EQ(events, (std::vector<std::string>{"time " + std::to_string(kMidnightUtc + 11 * kHour)}));

  // A later answer close to the last save leaves the saving to the tick.
  int writes = flushes;
  m->OnTimeResponse(kMidnightUtc + 11 * kHour + 5);
  EXPECT_EQ(m->offlineTime(), 5);
  EXPECT_EQ(flushes, writes);
  Seconds(*m, 1);
  EXPECT_EQ(flushes, writes + 1);

  // Back from the background: no time until the next answer, which measures the gap and saves.
  m->EnterForeground();
  EXPECT_EQ(m->curTime(), 0);
  EXPECT_FALSE(m->requestTimeOk());
  EXPECT_EQ(requests, 1);
  double played = m->playTime();
  Seconds(*m, 20);
  EXPECT_EQ(m->playTime(), played);
  std::int64_t saved = Stored().time;
  writes = flushes;
  m->OnTimeResponse(saved + 2);
  EXPECT_EQ(m->offlineTime(), 2);
  EXPECT_EQ(flushes, writes + 1);  // the first answer of a period always saves
}

TEST_F(DateFixture, FrameTimeCountsAtMostHalfASecond) {
  auto m = Make();
  m->CheckInit();
  m->OnTimeResponse(1'700'000'000);
  struct Case {
    const char* what;
    double dt;
    int frames;
    std::int64_t advance;
  };
  const Case cases[] = {
      {"3 s frames", 3.0, 4, 2},
      {"0.9 s frames", 0.9, 6, 3},
      {"0.25 s frames", 0.25, 8, 2},
      {"negative frames", -1.0, 5, 0},
      {"broken frames", std::numeric_limits<double>::quiet_NaN(), 5, 0},
  };
  for (const auto& c : cases) {
    std::int64_t before = m->curTime();
    Frames(*m, c.frames, c.dt);
    EXPECT_EQ(m->curTime() - before, c.advance) << c.what;
  }
  // One frame of 3 s alone brings no tick.
  std::int64_t before = m->curTime();
  Frames(*m, 1, 3.0);
  EXPECT_EQ(m->curTime(), before);
}

TEST_F(DateFixture, NewDayFiresOncePerCrossedDayWestOfUtc) {
  offset = -5 * kHour;
  auto m = Make();
  m->CheckInit();
  // First run ever: the first answer saves, reports the time, then a new day.
  std::int64_t start = kMidnightUtc + 5 * kHour - 3;  // three seconds before local midnight
  m->OnTimeResponse(start);
  EXPECT_EQ(events, (std::vector<std::string>{"time " + std::to_string(start), "newday"}));
  EXPECT_EQ(m->offlineTime(), 0);
  EXPECT_EQ(m->nextNewDay(), kMidnightUtc + 5 * kHour);
  EXPECT_EQ(m->countdownNewDay(), 3);

  // Stepping across local midnight: one new day, at the boundary second, after its time.
  events.clear();
  Seconds(*m, 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "newday"), 0);
  Seconds(*m, 1);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2], "time " + std::to_string(kMidnightUtc + 5 * kHour));
  EXPECT_EQ(events[3], "newday");
  EXPECT_EQ(m->nextNewDay(), kMidnightUtc + kDay + 5 * kHour);
  EXPECT_EQ(Stored().time, kMidnightUtc + 5 * kHour);

  // Nothing more through the rest of that day.
  events.clear();
  m->OnTimeResponse(kMidnightUtc + kDay + 5 * kHour - 2);
  Seconds(*m, 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "newday"), 0);
  Seconds(*m, 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "newday"), 1);

  // A jump over several boundaries reports one new day.
  events.clear();
  m->OnTimeResponse(kMidnightUtc + 4 * kDay + 12 * kHour);
  EXPECT_EQ(std::count(events.begin(), events.end(), "newday"), 1);
  EXPECT_EQ(m->nextNewDay(), kMidnightUtc + 5 * kDay + 5 * kHour);
}

TEST_F(DateFixture, RestartOnALaterDayReportsOneNewDayAfterTheTime) {
  offset = 8 * kHour;
  Store({kMidnightUtc + 10 * kHour, 1'600'000'000, 0, 0});
  auto m = Make();
  m->CheckInit();
  EXPECT_EQ(m->nextNewDay(), kMidnightUtc + 16 * kHour);
  std::int64_t later = kMidnightUtc + 3 * kDay + kHour;
  m->OnTimeResponse(later);
  EXPECT_EQ(events, (std::vector<std::string>{"time " + std::to_string(later), "newday"}));
  EXPECT_EQ(m->offlineTime(), later - (kMidnightUtc + 10 * kHour));

  // A restart on the same local day reports none.
  events.clear();
  auto same = Make();
  same->CheckInit();
  same->OnTimeResponse(later + 60);
  EXPECT_EQ(events, (std::vector<std::string>{"time " + std::to_string(later + 60)}));
}

TEST_F(DateFixture, ConnectingTwiceKeepsOneCopyOfEachCallback) {
  auto m = Make();
  int updates = 0;
  m->ConnectPlayer(nullptr, [&updates](std::int64_t) { ++updates; }, nullptr);
  m->ConnectPlayer(nullptr, [&updates](std::int64_t) { ++updates; }, nullptr);
  m->CheckInit();
  m->OnTimeResponse(1'700'000'000);
  EXPECT_EQ(updates, 1);
  m->DisconnectPlayer();
  m->OnTimeResponse(1'700'000'100);
  EXPECT_EQ(updates, 1);
}

// The player owns a date manager on its own settings, device clock and zone; modules subscribe
// to the new day on the player's listener under their own key and leave in bulk.
struct PlayerClockFixture : ::testing::Test {
  PlayerClockFixture() {
    Util::SetClock(&wall);
    // The standard offset counts, daylight saving time not applied: midnight is 05:00 UTC
    // all year round.
    Util::SetTimeZone(std::make_shared<platform::PosixTimeZone>(*platform::PosixTimeZone::Parse("EST5EDT,M3.2.0,M11.1.0")));
    player.SetPrefs(&prefs);
    player.hooks.nativeNetworkTimeMillis = [this]() -> std::optional<std::int64_t> {
      if (network == 0) return std::nullopt;
      return network * 1000 + 250;
    };
  }
  ~PlayerClockFixture() override {
    Util::SetClock(nullptr);
    Util::SetTimeZone(nullptr);
  }
  // Whole seconds of 0.5 s frames; the network clock runs along.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      if (network != 0) ++network;
      world.Step(0.5);
      world.Step(0.5);
    }
  }

  platform::MemorySettingsStore store;
  platform::Random random{1};
  platform::ManualWallClock wall{1'600'000'000};
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  StorePrefsGateway prefs{store};
  // The native layer's network time, Unix seconds; 0 while it has none.
  std::int64_t network = 0;
  SPlayer player;
};

TEST_F(PlayerClockFixture, DailyResetsSubscribeByOwnerAndLeaveInBulk) {
  player.CheckInit(world);
  EXPECT_EQ(&SDateManager::instance(), &player.ownDateManager());

  // Without an answer there is no trusted time, whatever the device clock says.
  Run(5);
  EXPECT_FALSE(player.isTimeOk());
  EXPECT_EQ(player.curTime(), 0);
  EXPECT_EQ(player.ownDateManager().data().createTime, 1'600'000'000);

  int shopDays = 0;
  int adDays = 0;
  std::vector<std::int64_t> seenAt;
  int shop = 0;
  int ads = 0;
  player.listener.OnNewDay(&shop, [&] {
    ++shopDays;
    seenAt.push_back(player.curTime());
  });
  player.listener.OnNewDay(&ads, [&adDays] { ++adDays; });
  player.listener.OnSecondTick(&ads, [] {});

  // The first answer after a first run (at the next request of the back-off): the time,
  // then a new day.
  constexpr std::int64_t kMidnight = 1719810000;  // 2024-07-01 05:00 UTC
  network = kMidnight - 30;
  for (int i = 0; i < 10 && !player.isTimeOk(); ++i) Run(1);
  ASSERT_TRUE(player.isTimeOk());
  EXPECT_EQ(player.curTime(), network);
  EXPECT_EQ(shopDays, 1);
  EXPECT_EQ(adDays, 1);
  EXPECT_EQ(player.countdownNewDay(), kMidnight - network);

  // Across local midnight on the player's own second tick: once, at the boundary.
  Run(static_cast<int>(kMidnight - player.curTime()) - 1);
  EXPECT_EQ(shopDays, 1);
  Run(3);
  EXPECT_EQ(shopDays, 2);
  EXPECT_EQ(adDays, 2);
  EXPECT_EQ(seenAt.back(), kMidnight);

  // The time record reached the settings store.
  ASSERT_TRUE(store.HasKey(std::string(SDateManager::kRecordKey)));
  auto saved = SDateManager::GameTimeData::FromStored(store.GetString(std::string(SDateManager::kRecordKey), ""));
  ASSERT_TRUE(saved);
  EXPECT_GE(saved->time, kMidnight);

  // One owner leaves everything it registered; the other keeps its subscription.
  player.RemoveAllListener(&ads);
  network = kMidnight + SDateManager::kSecondsPerDay;
  player.OnApplicationForeground();
  EXPECT_EQ(shopDays, 3);
  EXPECT_EQ(adDays, 2);
}

TEST_F(DateFixture, AClockSetBackAcrossLaunchesCountsEachRealDayOnce) {
  // New York, five hours west of UTC: local noon is 17:00 UTC. The record last saw Jan 2, noon.
  offset = -5 * kHour;
  const std::int64_t jan2Noon = kMidnightUtc + 17 * kHour;
  Store({jan2Noon, 1'600'000'000, 0, 0});
  auto launch = [&](std::int64_t answerAt) {
    auto m = Make();
    m->CheckInit();
    m->OnTimeResponse(answerAt);
    Seconds(*m, 2);
    return std::count(events.begin(), events.end(), "newday");
  };
  EXPECT_EQ(launch(jan2Noon + kDay), 1) << "Jan 3: a new day";
  EXPECT_EQ(launch(jan2Noon), 1) << "the clock back on Jan 2: no new day";
  EXPECT_EQ(Stored().time, jan2Noon + kDay + 2) << "the record keeps the latest time it saw";
  EXPECT_EQ(launch(jan2Noon + kDay + 5 * 60), 1) << "Jan 3 again: still the same day";
  EXPECT_EQ(launch(jan2Noon + 2 * kDay), 2) << "Jan 4: the next day, once";
}

}  // namespace
}  // namespace dd::framework

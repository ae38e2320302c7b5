// The hub's events, bonus providers and queries seen from a system above the core: what a run
// publishes and in which order, and a provider's bonus and a query's answer changing a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/save/data_manager.h"
#include "game/save/db_json.h"
#include "game/support/run_fixture.h"

using namespace dd;
using namespace dd::game;
using dd::game::test::RunWorld;

namespace {

bool IsTimeOver() { return GM::_ != nullptr && GM::_->gameState == GameState::TIMEOVER; }

// Subscribes to every run event of the hub and writes them down, repeated ones once in a row.
struct EventLog {
  explicit EventLog(GameEvents& ev) {
    Keep(ev.runStarted.Subscribe([this](const RunStart& s) {
      Note("start " + std::to_string(ToInt(s.mine)) + (s.challenge ? " challenge" : "") + " F" +
           std::to_string(s.floor));
    }));
    Keep(ev.floorBuilt.Subscribe([this](int f) { Note("built " + std::to_string(f)); }));
    Keep(ev.floorCleared.Subscribe([this](int f) { Note("cleared " + std::to_string(f)); }));
    Keep(ev.nextFloorStarted.Subscribe([this](int f) { Note("next " + std::to_string(f)); }));
    Keep(ev.oreBroken.Subscribe([this](const OreBroken& o) {
      o.treasureChest ? ++chests : ++ores;
      Note("ore");
    }));
    Keep(ev.runPaused.Subscribe([this] { Note("paused"); }));
    Keep(ev.runContinued.Subscribe([this] { Note("continued"); }));
    Keep(ev.runEnded.Subscribe([this](const RunEnd& e) {
      Note("end " + std::to_string(static_cast<int>(e.reason)) + " F" + std::to_string(e.floor));
      endState = GM::_->gameState;
    }));
    Keep(ev.resultClosed.Subscribe([this] { Note("closed"); }));
    Keep(ev.gameSecond.Subscribe([this] { ++gameSeconds; }));
  }
  void Keep(platform::Subscription s) { subs.push_back(std::move(s)); }
  void Note(const std::string& e) {
    if (log.empty() || log.back() != e) log.push_back(e);
  }
  bool Has(const std::string& e) const { return std::find(log.begin(), log.end(), e) != log.end(); }
  std::size_t At(const std::string& e) const { return std::find(log.begin(), log.end(), e) - log.begin(); }

  std::vector<platform::Subscription> subs;
  std::vector<std::string> log;
  int ores = 0, chests = 0, gameSeconds = 0;
  GameState endState = GameState::HOME;
};

}  // namespace

TEST(GameEvents, AnOreRunPublishesItsStepsInOrder) {
  RunWorld g(7);
  EventLog ev(GM::_->events);
  g.StartOreRun();
  ASSERT_TRUE(g.RunUntil(IsTimeOver, 60 * 40));
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));

  ASSERT_GE(g.stage().Floor(), 2);
  ASSERT_FALSE(ev.log.empty());
  EXPECT_EQ(ev.log.front(), "start 0 F1");
  EXPECT_TRUE(ev.Has("built 1"));
  EXPECT_LT(ev.At("built 1"), ev.At("ore"));
  EXPECT_LT(ev.At("ore"), ev.At("cleared 1"));
  // The next floor is built after the clear and its miners start after that.
  std::string built2 = ev.Has("built 2") ? "built 2" : "built 3";  // a skip jumps a floor
  std::string next2 = ev.Has("next 2") ? "next 2" : "next 3";
  EXPECT_LT(ev.At("cleared 1"), ev.At(built2));
  EXPECT_LT(ev.At(built2), ev.At(next2));
  EXPECT_EQ(ev.log[ev.log.size() - 2], "end 0 F" + std::to_string(g.stage().Floor()));
  EXPECT_EQ(ev.log.back(), "closed");
  EXPECT_EQ(ev.endState, GameState::TIMEOVER);
  EXPECT_GT(ev.ores, 0);
  EXPECT_EQ(ev.chests, g.play().Tally(Enum::RWD::TREASURE_CHEST)) << "one chest per treasure block broken";
  EXPECT_GE(ev.gameSeconds, 30) << "the game-time clock ticked through the run";
}

TEST(GameEvents, PauseContinueGiveUpAndAClearedChallengeSayWhy) {
  {
    RunWorld g;
    EventLog ev(GM::_->events);
    g.StartOreRun();
    g.RealSeconds(2);
    ASSERT_TRUE(g.Tap("PauseIconBtn"));
    const int secondsAtPause = ev.gameSeconds;
    g.RealSeconds(5);
    EXPECT_EQ(ev.gameSeconds, secondsAtPause) << "no game second passes while paused";
    ASSERT_TRUE(g.Tap("ContinueBtn"));
    ASSERT_TRUE(g.Tap("PauseIconBtn"));
    ASSERT_TRUE(g.Tap("GiveUpBtn"));
    const std::vector<std::string> tail(ev.log.end() - 4, ev.log.end());
    EXPECT_EQ(tail[0], "paused");
    EXPECT_EQ(tail[1], "continued");
    EXPECT_EQ(tail[2], "paused");
    EXPECT_EQ(tail[3].substr(0, 5), "end 1") << "given up";
  }
  {
    RunWorld g(3);
    g.db().stageDB.bestFloorArr[8] = 5;
    // A strong crew: the odds the fame system answers at its top level.
    platform::Subscription fame = GM::_->queries.hiringOdds.Provide([](int) {
      return std::optional<std::array<int, 6>>(std::array<int, 6>{0, 0, 0, 35, 50, 15});
    });
    g.db().upgradeDB.upgIncPopulation.Lv = 7;
    g.stt().SetRedTicket(1);
    EventLog ev(GM::_->events);
    g.StartChallengeRun();
    ASSERT_TRUE(g.RunUntil(IsTimeOver, 60 * 70));
    EXPECT_EQ(ev.log.front(), "start 8 challenge F5");
    EXPECT_EQ(ev.log.back(), "end 2 F5") << "cleared";
  }
}

TEST(GameEvents, ProvidersAndQueriesChangeARun) {
  RunWorld g;
  // A system above the core: ten more seconds, four floors deeper, and only mythic miners.
  std::vector<platform::Subscription> subs;
  subs.push_back(GM::_->bonuses.Add(Bonus::RunTime, [] { return 10.0f; }));
  subs.push_back(GM::_->bonuses.Add(Bonus::StartFloor, [] { return 4.0f; }));
  subs.push_back(GM::_->queries.hiringOdds.Provide([](int) {
    return std::optional<std::array<int, 6>>(std::array<int, 6>{0, 0, 0, 0, 0, 100});
  }));
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_FALSE(g.employ().gachaResultList.empty());
  for (const auto& r : g.employ().gachaResultList) EXPECT_EQ(r.grade, Enum::GRADE::MYTH);
  std::int64_t start = g.world.Time().frameCount;
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  EXPECT_EQ(g.play().timerMax, 40);
  EXPECT_EQ(g.stage().Floor(), 5);
  ASSERT_TRUE(g.RunUntil(IsTimeOver, 60 * 50));
  EXPECT_NEAR(static_cast<double>(g.world.Time().frameCount - start), 40 * 60.0, 2.0);

  // Without the providers the next run is a new game's again.
  subs.clear();
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  g.StartOreRun();
  EXPECT_EQ(g.play().timerMax, 30);
  EXPECT_EQ(g.stage().Floor(), 1);
}

TEST(GameEvents, SavesCollectLiveStateAndReloadsAreAnnounced) {
  RunWorld g;
  int collected = 0, reloads = 0;
  auto a = GM::_->events.collectLiveState.Subscribe([&](DB& db) {
    ++collected;
    db.statusDB.timePotion = 7;  // live state of a system, copied in before the text is made
  });
  auto b = GM::_->events.sceneReloading.Subscribe([&] { ++reloads; });
  DM::_->Save();
  EXPECT_EQ(collected, 1);
  DbParseResult stored = ParseDbJson(g.store.GetString(kDbStoreKey));
  ASSERT_TRUE(stored.ok);
  EXPECT_EQ(stored.db.statusDB.timePotion, 7);
  GM::_->ReloadScene();
  EXPECT_EQ(reloads, 1);
}

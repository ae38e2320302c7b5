// The greedy strategy of the headless player: a short seeded stretch of the pacing simulation
// (the long form is `deepdelve --headless --autoplay RUNS`), and the rebirth with its wait.
#include <gtest/gtest.h>

#include <memory>

#include "game/save/db_json.h"
#include "progression/autoplay_strategy.h"
#include "progression/reborn_manager.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;

TEST(AutoplayStrategy, TheFirstRunsOpenTheEarlySystemsInOrder) {
  test::ProgressionWorld g(false, 1);
  g.StartAndSettle();
  auto strategy = std::make_shared<AutoplayStrategy>();
  AutoplayOptions options;
  options.runs = 10;
  UseGreedyStrategy(options, strategy);
  AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
  ASSERT_TRUE(s.stuck.empty()) << s.stuck;
  ASSERT_EQ(s.runs.size(), 10u);
  EXPECT_EQ(strategy->Runs(), 10);

  // Run time is the runs' game time: a fresh run lasts its 30 s, and the totals agree.
  EXPECT_NEAR(s.runs[0].seconds, 30.0, 1.0);
  double sum = 0;
  for (const AutoplayRun& r : s.runs) sum += r.seconds;
  EXPECT_DOUBLE_EQ(s.runSeconds, sum);
  EXPECT_DOUBLE_EQ(strategy->RunSeconds(), sum);

  // What the first ten runs bring with today's data: upgrades from the first run, the first
  // blessing, the mushrooms, the second and third mines.
  for (const char* what : {"first upgrade", "first ore chest opened", "first mission claimed", "time piece on",
                           "blessing 1", "first mushroom box made", "mushrooms open", "first mushroom upgrade",
                           "mine 2", "mine 3", "first automatic mining upgrade"}) {
    const PacingMark* m = strategy->Mark(what);
    ASSERT_NE(m, nullptr) << what << "\n" << strategy->Report();
    EXPECT_LE(m->runs, 10) << what;
  }
  EXPECT_EQ(strategy->Mark("first rebirth"), nullptr);
  // Marks come in the order they happened.
  for (std::size_t i = 1; i < strategy->Marks().size(); ++i)
    EXPECT_LE(strategy->Marks()[i - 1].runSeconds, strategy->Marks()[i].runSeconds);
  EXPECT_GE(g.db().stageDB.isUnlockArr[1], true);
  EXPECT_GT(strategy->Bought().at("upgrade"), 0);
  EXPECT_NE(s.Format().find("pacing (runs, minutes of run time)"), std::string::npos) << s.Format();
}

TEST(AutoplayStrategy, RebornsOnceTheFloorsAllowWaitsForTheNewSceneAndStops) {
  DB start;
  start.Init(true);
  start.stageDB.bestFloorArr[0] = RebornManager::REBORN_MIN_FLOOR;
  test::ProgressionWorld g(false, 3);
  g.store.SetString(kDbStoreKey, DbToJsonText(start));
  g.StartAndSettle();

  auto strategy = std::make_shared<AutoplayStrategy>();
  strategy->stopAtFirstRebirth = true;
  AutoplayOptions options;
  options.runs = 5;
  UseGreedyStrategy(options, strategy);
  AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
  ASSERT_TRUE(s.stuck.empty()) << s.stuck;
  ASSERT_NE(strategy->Mark("first rebirth"), nullptr);
  EXPECT_EQ(strategy->Mark("first rebirth")->runs, 1);
  // The rebirth ran whole before the player stopped: the new scene is home with the reset save.
  EXPECT_EQ(s.runs.size(), 1u);
  EXPECT_TRUE(strategy->Done());
  EXPECT_EQ(g.db().rebornCnt, 1);
  EXPECT_GT(g.stt().LightStone(), 0);
  EXPECT_EQ(g.db().stageDB.GetTotalBestFloor(), StageDB::kBestFloorCnt);
  ASSERT_NE(GM::_, nullptr);
  EXPECT_EQ(GM::_->gameState, GameState::HOME);
}

// Every kind of player opens the second mine and buys upgrades within its first runs, so a
// tuning change that stalls one of them (the cheapest-first player spending its copper on
// cheaper things forever) is caught.
TEST(AutoplayStrategy, EveryKindOpensTheSecondMineAndBuysUpgrades) {
  for (int k = 0; k < kAutoplayKindCnt; ++k) {
    const auto kind = static_cast<AutoplayKind>(k);
    SCOPED_TRACE(AutoplayKindName(kind));
    EXPECT_EQ(AutoplayKindByName(AutoplayKindName(kind)), kind);
    test::ProgressionWorld g(false, 2);
    g.StartAndSettle();
    auto strategy = std::make_shared<AutoplayStrategy>(kind);
    AutoplayOptions options;
    options.runs = 12;
    UseStrategy(options, strategy);
    // Stop as soon as both have happened.
    options.stop = [strategy] { return strategy->Mark("mine 2") != nullptr && strategy->Bought().count("upgrade"); };
    AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
    ASSERT_TRUE(s.stuck.empty()) << s.stuck;
    EXPECT_TRUE(g.db().stageDB.isUnlockArr[1]) << strategy->Report();
    EXPECT_GT(strategy->Bought().count("upgrade") ? strategy->Bought().at("upgrade") : 0, 0);
  }
  EXPECT_FALSE(AutoplayKindByName("lazy"));
}

// The challenge player spends its red tickets in the challenge mine, and the run there counts.
TEST(AutoplayStrategy, TheChallengePlayerPlaysTheChallengeMineWithARedTicket) {
  for (const int redTickets : {0, 1}) {
    SCOPED_TRACE(redTickets);
    DB start;
    start.Init(true);
    start.statusDB.SetRedTicket(redTickets);
    test::ProgressionWorld g(false, 4);
    g.store.SetString(kDbStoreKey, DbToJsonText(start));
    g.StartAndSettle();
    auto strategy = std::make_shared<AutoplayStrategy>(AutoplayKind::GREEDY_CHALLENGE);
    AutoplayOptions options;
    options.runs = 1;
    UseStrategy(options, strategy);
    AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
    ASSERT_TRUE(s.stuck.empty()) << s.stuck;
    ASSERT_EQ(s.runs.size(), 1u);
    if (redTickets > 0) {
      EXPECT_EQ(s.runs[0].mine, Enum::RSC::CRISTAL);
      EXPECT_LE(s.runs[0].seconds, 61.0) << "a challenge lasts at most its minute";
      EXPECT_EQ(s.ticketsPaid, 0) << "the challenge takes the red ticket, not an ore ticket";
    } else {
      EXPECT_EQ(s.runs[0].mine, Enum::RSC::ORE1) << "without a red ticket the run is in an ore mine";
      EXPECT_EQ(s.ticketsPaid, 1);
    }
    EXPECT_EQ(strategy->Runs(), 1);
  }
}

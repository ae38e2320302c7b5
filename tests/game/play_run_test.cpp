// Runs played frame by frame through the screens: an ore-mine run from tickets to the result
// and home again, run length and pause, give-up, and the challenge mine cleared and failed.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "game/localization.h"
#include "game/save/db_json.h"
#include "game/support/run_fixture.h"

using namespace dd;
using namespace dd::game;
using dd::game::test::RunWorld;

namespace {
// Stop condition for the waits below. TIMEOVER is also the state after giving up and after a
// cleared or failed challenge, so tests read the timer text to tell the endings apart.
bool IsTimeOver() { return GM::_ != nullptr && GM::_->gameState == GameState::TIMEOVER; }
}  // namespace

TEST(PlayRun, AWholeOreMineRunFromTicketToHome) {
  RunWorld g(7);
  g.db().rebornDB.upgIncOrePer.Lv = 10;  // +100 %: the save gets every delivery twice
  int savesBefore = DM::_->SaveCount();

  // The screens must be passed in this order. The ticket is paid on the summon, the third tap,
  // while the run's clock starts only with the tap on GachaPlayBtn, which is why the start frame
  // is read between the two.
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  EXPECT_EQ(g.stt().OreTicket(), 4) << "a summon pays one ticket";
  std::int64_t startFrame = g.world.Time().frameCount;
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  EXPECT_EQ(g.state(), GameState::PLAY);
  EXPECT_EQ(g.stage().Floor(), 1);
  EXPECT_EQ(g.play().timerMax, 30);
  EXPECT_EQ(g.play().playResRwdArr.size(), static_cast<std::size_t>(Enum::RWD_CNT));

  std::vector<int> floors{1};
  std::int64_t endFrame = 0;
  // The predicate also collects evidence on the way: each new floor once, and the first frame on
  // which time is over. It checks too that a floor never holds more blocks than its number.
  ASSERT_TRUE(g.RunUntil([&] {
    int f = g.stage().Floor();
    if (f != floors.back()) floors.push_back(f);
    EXPECT_LE(g.mine().BlockCount(), f);
    if (IsTimeOver() && endFrame == 0) endFrame = g.world.Time().frameCount;
    return IsTimeOver();
  }, 60 * 40));
  EXPECT_EQ(endFrame - startFrame, 30 * 60) << "the run lasts its 30 s of game time";

  int floor = g.stage().Floor();
  EXPECT_GE(floor, 2) << "the first floor is cleared well within a run";
  // A cleared floor leads one or two floors further, so a path such as 1, 2, 4 is valid but 1, 4
  // is not.
  for (std::size_t i = 1; i < floors.size(); ++i) {
    int step = floors[i] - floors[i - 1];
    EXPECT_TRUE(step == 1 || step == 2) << "floor " << floors[i - 1] << " -> " << floors[i];
  }

  PlayManager& pm = g.play();
  EXPECT_EQ(g.TextOf("TimerTxt"), "TIME OVER!");
  EXPECT_GT(pm.Tally(Enum::RWD::ORE1), 0);
  // With +100 %, 7 ore carried home are 7 in the tally and 14 in the stock.
  EXPECT_EQ(g.stt().rscArr[0], 2 * pm.Tally(Enum::RWD::ORE1)) << "the tally keeps the amount before the bonus";
  EXPECT_EQ(pm.Tally(Enum::RWD::ORE_TICKET), 1);
  EXPECT_EQ(g.stt().OreTicket(), 5) << "the ticket comes back";
  // Chests follow the floor number, not the blocks broken: ending on floor 4 gives 3.
  EXPECT_EQ(pm.Tally(Enum::RWD::ORE_CHEST), floor - 1);
  EXPECT_EQ(g.stt().OreChest(), floor - 1);
  EXPECT_EQ(g.stt().TreasureChest(), 5 + pm.Tally(Enum::RWD::TREASURE_CHEST));
  EXPECT_EQ(g.db().stageDB.bestFloorArr[0], floor);
  EXPECT_EQ(g.db().bestTotalFloor, g.db().stageDB.GetTotalBestFloor());

  EXPECT_TRUE(g.Visible("RewardUIPopUp"));
  EXPECT_TRUE(g.Visible("NewBestFloorMsgTxt"));
  EXPECT_EQ(g.TextOf("NewBestFloorMsgTxt"), std::to_string(floor) + L("UI_Floor") + " " + L("UI_BestRecord") + "!");
  EXPECT_GT(DM::_->SaveCount(), savesBefore) << "the end of a run is saved";
  // The stored text is parsed again instead of trusting the data in memory. This shows that the
  // new record and the chests were written before the save, not after it.
  DbParseResult stored = ParseDbJson(g.store.GetString(kDbStoreKey));
  ASSERT_TRUE(stored.ok);
  EXPECT_EQ(stored.db.stageDB, g.db().stageDB);
  EXPECT_EQ(stored.db.statusDB.oreChest, floor - 1);

  g.Frames(30);
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  EXPECT_EQ(g.state(), GameState::HOME);
  EXPECT_EQ(g.mine().BlockCount(), 0);
  EXPECT_EQ(g.mine().MinerCount(), 0);
  EXPECT_TRUE(g.Visible("HomeWindow"));
  EXPECT_FALSE(g.Visible("RewardUIPopUp"));
  EXPECT_FALSE(g.Visible("NewBestFloorMsgTxt"));
  // The next floor is built by a delayed step of well under a second, so five seconds would reveal
  // one still pending from the run.
  g.RealSeconds(5);
  EXPECT_EQ(g.mine().BlockCount(), 0) << "no floor is built after the run";
}

TEST(PlayRun, OreChestsAreTheFloorReachedLessOne) {
  struct Case {
    int startFloorLv, floor, chests;
  };
  // The first floor is 1 plus the upgrade level, so level 11 starts on floor 12. No block is
  // broken there, yet 11 chests are given, because only the floor number counts.
  for (Case c : {Case{0, 1, 0}, Case{11, 12, 11}}) {
    RunWorld g;
    g.db().transcendDB.upgIncStartFloor.Lv = c.startFloorLv;
    ASSERT_TRUE(g.Tap("GameStartBtn"));
    ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
    g.employ().workerMax = 0;  // no crew: the run stays on its first floor
    ASSERT_TRUE(g.Tap("EmployPlayBtn"));
    ASSERT_TRUE(g.Tap("GachaPlayBtn"));
    EXPECT_EQ(g.stage().Floor(), c.floor);
    ASSERT_TRUE(g.RunUntil(IsTimeOver, 60 * 40));
    EXPECT_EQ(g.stt().OreChest(), c.chests);
    EXPECT_EQ(g.play().Tally(Enum::RWD::ORE_CHEST), c.chests);
    EXPECT_EQ(g.stt().OreTicket(), 5);
    EXPECT_EQ(g.play().Tally(Enum::RWD::ORE_TICKET), 1);
  }
}

TEST(PlayRun, TimerTextCountsDownFromTheRunLength) {
  RunWorld g;
  g.db().upgradeDB.upgIncTimer.Lv = 9;  // 30 + 9 x 10 = 120 s
  g.StartOreRun();
  EXPECT_EQ(g.play().timerMax, 120);
  // 120 s less one is 119 s, or 1 minute 59.
  g.RealSeconds(1);
  EXPECT_EQ(g.TextOf("TimerTxt"), "01 : 59");
}

TEST(PlayRun, PausingDoesNotShortenTheRun) {
  RunWorld g;
  g.StartOreRun();
  g.RealSeconds(10);
  ASSERT_TRUE(g.Tap("PauseIconBtn"));
  EXPECT_EQ(g.state(), GameState::STOP);
  EXPECT_TRUE(g.Visible("PausePopUp"));
  // About 20 s of the run are left here. The 60 s of waiting below would end it if the clock
  // followed real time.
  int left = g.play().TimerVal();
  std::vector<platform::Vec3> at;
  for (MiningController* m : g.mine().Miners()) at.push_back(m->gameObject().WorldPosition());
  g.RealSeconds(60);
  EXPECT_EQ(g.play().TimerVal(), left);
  auto miners = g.mine().Miners();
  // Positions are compared by index, which relies on the miner list keeping its order and length
  // during the pause.
  for (std::size_t i = 0; i < miners.size(); ++i) EXPECT_EQ(miners[i]->gameObject().WorldPosition(), at[i]);

  ASSERT_TRUE(g.Tap("ContinueBtn"));
  EXPECT_EQ(g.state(), GameState::PLAY);
  EXPECT_FALSE(g.Visible("PausePopUp"));
  std::int64_t resumed = g.world.Time().frameCount;
  ASSERT_TRUE(g.RunUntil(IsTimeOver, 60 * 40));
  // The time left was read in whole seconds, so the real remainder may differ from it by up to one
  // second, or 60 frames.
  EXPECT_NEAR(static_cast<double>(g.world.Time().frameCount - resumed), left * 60.0, 60.0);
}

TEST(PlayRun, GivingUpKeepsTheRecordButGivesNothing) {
  RunWorld g;
  g.db().transcendDB.upgIncStartFloor.Lv = 4;  // floor 5 beats the record of 1
  g.StartOreRun();
  g.RealSeconds(5);
  int delivered = g.stt().rscArr[0];
  ASSERT_TRUE(g.Tap("PauseIconBtn"));
  ASSERT_TRUE(g.Tap("GiveUpBtn"));
  EXPECT_EQ(g.state(), GameState::TIMEOVER);
  // Giving up starts from the paused state, so the time scale must be back at 1 for the result
  // screen and the next run.
  EXPECT_EQ(g.world.TimeScale(), 1.0f);
  EXPECT_EQ(g.TextOf("TimerTxt"), "GIVE UP!");
  // The ticket paid on the summon is not returned, and there are no chests, although reaching
  // floor 5 would otherwise give 4.
  EXPECT_EQ(g.stt().OreTicket(), 4);
  EXPECT_EQ(g.stt().OreChest(), 0);
  EXPECT_EQ(g.play().Tally(Enum::RWD::ORE_TICKET), 0);
  // The stock was read before the two taps, so a delivery made just before the pause may still
  // have raised it.
  EXPECT_GE(g.stt().rscArr[0], delivered) << "ore already delivered stays";
  EXPECT_EQ(g.db().stageDB.bestFloorArr[0], 5);
  EXPECT_EQ(g.mine().MinerCount(), 0) << "the field is cleared at once";
  EXPECT_FALSE(g.Tap("GiveUpBtn")) << "the pause dialog is gone";
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  EXPECT_EQ(g.state(), GameState::HOME);
}

TEST(Challenge, ClearingTheFloorRaisesTheLevel) {
  RunWorld g(3);
  // This cell holds the challenge level, which is also the floor the challenge is played on.
  g.db().stageDB.bestFloorArr[8] = 5;
  // A strong crew: the odds the fame system answers at its top level.
  platform::Subscription fame = GM::_->queries.hiringOdds.Provide([](int) {
    // The weights add up to 100 and the zeros exclude the first three grades, so the crew is
    // strong whatever the draws.
    return std::optional<std::array<int, 6>>(std::array<int, 6>{0, 0, 0, 35, 50, 15});
  });
  // The crew is three without the upgrade, and each level adds one: 3 + 7.
  g.db().upgradeDB.upgIncPopulation.Lv = 7;     // of 10 miners
  g.stt().SetRedTicket(1);
  int potions = g.stt().TimePotion(), gems = g.stt().GoldCoin();
  g.StartChallengeRun();
  EXPECT_EQ(g.stage().Floor(), 5);
  EXPECT_EQ(g.play().timerMax, PlayManager::CHANLLENGE_PLAYTIME_SEC);
  EXPECT_EQ(g.stt().RedTicket(), 0);
  ASSERT_TRUE(g.RunUntil(IsTimeOver, 60 * 70));
  // A clear and a failure both end in TIMEOVER. Time left on the clock shows that this run ended
  // because the floor was emptied.
  EXPECT_LT(g.play().TimerVal(), 60);
  EXPECT_GT(g.play().TimerVal(), 0) << "cleared before the time ran out";
  EXPECT_EQ(g.TextOf("TimerTxt"), "CLEAR!");
  EXPECT_EQ(g.challenge().BestFloor(), 6);
  EXPECT_GE(g.db().challengeBestFloor, 5);
  EXPECT_EQ(g.stt().TimePotion(), potions + 1);
  EXPECT_EQ(g.stt().GoldCoin(), gems + 1);
  // The chest rule is that of the ore mines, the floor less one: 5 - 1. The red ticket, however,
  // is not given back.
  EXPECT_EQ(g.stt().OreChest(), 4);
  PlayManager& pm = g.play();
  EXPECT_EQ(pm.Tally(Enum::RWD::TIMEPOTION), 1);
  EXPECT_EQ(pm.Tally(Enum::RWD::GOLDCOIN), 1);
  EXPECT_EQ(pm.Tally(Enum::RWD::ORE_CHEST), 4);
  EXPECT_EQ(pm.Tally(Enum::RWD::ORE_TICKET), 0);
  EXPECT_TRUE(g.Visible("NewBestFloorMsgTxt"));

  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  EXPECT_EQ(g.state(), GameState::HOME);
  EXPECT_TRUE(g.Visible("ChallengeWindow"));
  // The window already offers the raised level, one above the floor just cleared.
  EXPECT_EQ(g.TextOf("ChallengeLevelTxt"), L("UI_ChallengeLevel") + " 6");
}

TEST(Challenge, RunningOutOfTimeFailsAndGivesNothing) {
  RunWorld g;
  // That makes 360000 HP in all, far more than this crew can break in the time given.
  g.db().stageDB.bestFloorArr[8] = 60;  // 60 blocks of 6000 HP for three common miners
  g.stt().SetRedTicket(1);
  g.StartChallengeRun();
  ASSERT_TRUE(g.RunUntil(IsTimeOver, 60 * 70));
  EXPECT_EQ(g.TextOf("TimerTxt"), "FAIL!");
  // A failure leaves the level where it was and writes no challenge record. The chests that floor
  // 60 would bring, 59, are withheld as well.
  EXPECT_EQ(g.challenge().BestFloor(), 60);
  EXPECT_EQ(g.db().challengeBestFloor, 0);
  EXPECT_EQ(g.stt().OreChest(), 0);
  EXPECT_EQ(g.stt().TimePotion(), 0);
  EXPECT_EQ(g.play().Tally(Enum::RWD::ORE_CHEST), 0);
  EXPECT_EQ(g.play().Tally(Enum::RWD::GOLDCOIN), 0);
}

TEST(PlayRun, ClosingTheResultAfterARebirthReloadsTheGame) {
  RunWorld g;
  g.StartOreRun();
  ASSERT_TRUE(g.Tap("PauseIconBtn"));
  ASSERT_TRUE(g.Tap("GiveUpBtn"));
  // The flag is set by hand in place of a real rebirth; closing the result is what acts on it.
  g.play().rebornTriggered = true;
  int loads = g.world.SceneLoadCount();
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  EXPECT_EQ(g.world.SceneLoadCount(), loads + 1);
  // The manager is read through GM::_ again, because the reload has built the scene anew and
  // pointers taken before it no longer count.
  ASSERT_NE(GM::_, nullptr);
  EXPECT_EQ(GM::_->gameState, GameState::HOME);
  // The flag must not survive the reload, or closing the next result would load the scene once
  // more.
  EXPECT_FALSE(GM::_->pm->rebornTriggered);
}

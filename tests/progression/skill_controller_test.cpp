// The skills of a run, headless through the screens: the cooldown, the grade drawn from the
// crew, the earthquake with its meteors and all-clear chain, the buff and its end, the skip
// with its time cost and the crew finding the next floor, and the end of a run stopping every
// skill before it reaches the home screen or the next run.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/localize_hook.h"
#include "game/presentation_screens.h"
#include "game/challenge_manager.h"
#include "game/employ_manager.h"
#include "progression/support/skill_fixture.h"

namespace dd::game {
namespace {

namespace sui = skill_ui;
using test::SkillWorld;

// Runs of 120 s, so that a default cooldown fits in one.
DB LongRunSave(int attackLv = 1, int buffLv = 1, int skipLv = 1) {
  DB db = SkillWorld::Save(attackLv, buffLv, skipLv);
  // The first skill fires 61 s after the start, so a run must last longer than that for the
  // cooldown tests to see one.
  db.upgradeDB.upgIncTimer.Lv = 9;
  return db;
}

// Sums the three categories, because RandomSkill and the cooldown loop pick the category
// themselves and a test cannot know which counter will move.
int Fired(SkillWorld& g) {
  return g.skc().FiredCount(SkillCate::Attack) + g.skc().FiredCount(SkillCate::Buff) +
         g.skc().FiredCount(SkillCate::Skip);
}

// The crew stops working (and no more miners join), so that only the skills touch the blocks.
void HoldCrew(SkillWorld& g) {
  // Joining is stopped before the loop below, since a miner added afterwards would arrive with its
  // own status and attack value and strike blocks.
  if (EmployManager* epm = GM::_->epm.Get()) epm->StopCorCreateRandomCharaID();
  for (MiningController* m : g.mine().Miners()) {
    m->status = MiningController::Status::CLEARSTAGE;
    m->attackVal = 0;  // a miner still getting up strikes for nothing
  }
}

void ToughBlocks(SkillWorld& g, int hp) {
  // MaxHp and Hp get the same value, so the blocks stand at full health and the damage can be read
  // as hp minus what is left. Only the blocks standing at the time of the call are changed, so
  // call it after the run has started.
  for (Ore* o : g.mine().Blocks()) o->MaxHp = o->Hp = hp;
}

// Enters the run through the real buttons, because the last tap has to start the cooldown loop by
// itself. The waits add up to 60.95 s for the check that nothing has fired and 61.05 s for the
// check that one skill has, which pins the firing to 61 s.
TEST(SkillRun, TheFirstSkillFiresOneSecondAfterTheCountdownShowsZero) {
  SkillWorld g(LongRunSave());
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_TRUE(g.skc().LoopRunning());
  EXPECT_TRUE(g.Shown(sui::kSkillCoolTimeObj));
  EXPECT_EQ(g.TextOf(sui::kSkillCoolTimeTxt), "60");
  // The extra 0.05 s steps past the tick at 30 s, so the label is not read on the very frame it
  // changes.
  g.Seconds(30.05);
  EXPECT_EQ(g.TextOf(sui::kSkillCoolTimeTxt), "30");
  g.Seconds(30.0);
  EXPECT_EQ(g.TextOf(sui::kSkillCoolTimeTxt), "0");
  g.Seconds(0.9);
  EXPECT_EQ(Fired(g), 0);
  g.Seconds(0.1);
  EXPECT_EQ(Fired(g), 1) << "61 s after the start";
  EXPECT_EQ(g.TextOf(sui::kSkillCoolTimeTxt), "60") << "the countdown starts over";
}

// Calls RandomSkill directly on both sides of the limit: 8 s left gives only the notice, 9 s left
// still fires.
TEST(SkillRun, NoSkillWithLessThanNineSecondsLeft) {
  SkillWorld g(LongRunSave());
  g.StartOreRun();
  g.play().SetTimerVal(8);
  g.skc().RandomSkill();
  EXPECT_EQ(g.Notice(), Localize("UI_SkillUnActiveMsg"));
  EXPECT_EQ(Fired(g), 0);
  g.play().SetTimerVal(9);
  g.skc().RandomSkill();
  EXPECT_EQ(Fired(g), 1);
}

TEST(SkillRun, TheGradeIsDrawnFromTheCrewAndCommonWithoutOne) {
  SkillWorld g(LongRunSave());
  g.StartOreRun();
  g.CrewOf(Enum::GRADE::LEGEND);
  // With a crew of a single grade a draw has one possible result, so a single different grade in
  // the 50 is a failure.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(g.skc().DrawGrade(), Enum::GRADE::LEGEND);
  // The entries are grades, one for each crew member, and not counts per grade: three 0s and a 5
  // mean three COMMON miners and one MYTH. A draw picks one entry, so MYTH is expected 0.25 * 400
  // = 100 times. The standard deviation is about 8.7, which puts the limits of 60 and 140 more
  // than four deviations away.
  g.mine().workerGradeTbArr = {0, 0, 0, 5};
  int myth = 0;
  // Collects the distinct grades drawn, to show that grades absent from the table never turn up.
  std::set<Enum::GRADE> seen;
  for (int i = 0; i < 400; ++i) {
    const Enum::GRADE d = g.skc().DrawGrade();
    seen.insert(d);
    myth += d == Enum::GRADE::MYTH ? 1 : 0;
  }
  EXPECT_EQ(seen, (std::set<Enum::GRADE>{Enum::GRADE::COMMON, Enum::GRADE::MYTH}));
  EXPECT_GT(myth, 60) << "a quarter of 400, give or take";
  EXPECT_LT(myth, 140);
  g.mine().workerGradeTbArr.clear();
  EXPECT_EQ(g.skc().DrawGrade(), Enum::GRADE::COMMON) << "an empty table falls back to COMMON";
}

TEST(SkillRun, TheEarthquakeDamagesEveryBlockAndCreditsItsDamageAsOreButNotCrystals) {
  SkillWorld g(LongRunSave());
  g.StartOreRun();
  HoldCrew(g);
  g.CrewOf(Enum::GRADE::RARE);
  // With this much hp no block breaks, so each one still exists afterwards and its loss can be
  // compared exactly.
  ToughBlocks(g, 1'000'000);
  std::vector<Ore*> blocks = g.mine().Blocks();
  ASSERT_FALSE(blocks.empty());
  blocks.front()->OreType = Enum::RSC::CRISTAL;  // crystal blocks are hit but never credited
  // Counts the crystal block too, which is why the credit below is (n - 1) * dmg: with 10 blocks,
  // 10 are damaged and 9 are credited as ore.
  const int n = static_cast<int>(blocks.size());
  const int tally = g.play().Tally(Enum::RWD::ORE1);
  const int ore = g.stt().GetInventoryItemVal(Enum::INV::ORE1);
  const int crystals = g.play().Tally(Enum::RWD::CRISTAL);
  // The expected damage goes through the same scaling as the skill, from the RARE base of 800 and
  // the attack bonuses in force before the firing.
  const int dmg = AttackSkillTree::ScaledDmg(800, g.totals().ExtraAtk(), g.totals().ExtraAtkPer());

  g.skc().FireSkill(SkillCate::Attack);
  EXPECT_EQ(g.skc().FiredCount(SkillCate::Attack, Enum::GRADE::RARE), 1);
  EXPECT_TRUE(g.Shown(sui::GradeIntroName(2)));
  EXPECT_EQ(g.TextOf(sui::GradeIntroName(2) + "/" + sui::kGradeIntroTitleTxt), Localize("UI_AttackSkillTitle") + " Lv1");
  g.Seconds(0.9);
  EXPECT_EQ(g.mine().Blocks().front()->Hp, 1'000'000) << "the quake lands a second after the shake";
  g.Seconds(0.2);
  for (Ore* o : g.mine().Blocks()) EXPECT_EQ(o->Hp, 1'000'000 - dmg);
  // Effects are indexed by grade. RARE is 2, so that quake is on while its neighbour 3 stays off.
  EXPECT_TRUE(g.On(sui::EarthQuakeEFName(2)));
  EXPECT_FALSE(g.On(sui::EarthQuakeEFName(3)));
  EXPECT_EQ(g.play().Tally(Enum::RWD::ORE1), tally + (n - 1) * dmg);
  EXPECT_GE(g.stt().GetInventoryItemVal(Enum::INV::ORE1), ore + (n - 1) * dmg);
  EXPECT_EQ(g.play().Tally(Enum::RWD::CRISTAL), crystals);
  EXPECT_EQ(g.skm().atkSkill.allClearBonusCnt, 0) << "blocks stand: no chain";
  // This brings the time since the firing to 3.2 s, by which the skill has to have finished
  // completely.
  g.Seconds(2.1);
  EXPECT_FALSE(g.On(sui::EarthQuakeEFName(0)));
  EXPECT_FALSE(g.skc().AnySkillRunning());
}

TEST(SkillRun, AtLevelTwoFiveMeteorsFallOneSecondApart) {
  SkillWorld g(LongRunSave(2));
  g.StartOreRun();
  HoldCrew(g);
  g.CrewOf(Enum::GRADE::COMMON);
  ToughBlocks(g, 1'000'000);
  const int quake = AttackSkillTree::ScaledDmg(200, g.totals().ExtraAtk(), g.totals().ExtraAtkPer());
  const int meteor = AttackSkillTree::ScaledDmg(50, g.totals().ExtraAtk(), g.totals().ExtraAtkPer());
  // The same animation is restarted for each meteor, so its restart count tells how many have
  // fallen.
  auto strikesHandle = g.world.FindComponentHandle<platform::OneShotAnimation>(sui::kMeteoStrikeEF);
  auto* strikes = strikesHandle.Get();
  ASSERT_NE(strikes, nullptr);
  g.skc().FireSkill(SkillCate::Attack);
  EXPECT_TRUE(g.On(sui::kMeteoEF));
  g.Seconds(3.05);
  EXPECT_EQ(strikes->Restarts(), 3);
  // Now 6.05 s after the firing: a sixth meteor would have had time to fall, so the count of 5
  // also proves that the shower stops.
  g.Seconds(3.0);
  EXPECT_EQ(strikes->Restarts(), 5);
  EXPECT_FALSE(g.On(sui::kMeteoEF)) << "the shower lasts 5 s";
  // One quake and five meteors hit each block. If the bonuses left the bases of 200 and 50
  // unchanged, that would be 200 + 5 * 50 = 450 hp lost.
  for (Ore* o : g.mine().Blocks()) EXPECT_EQ(o->Hp, 1'000'000 - quake - 5 * meteor);
}

TEST(SkillRun, AClearingEarthquakeChainsOntoTheNextFloorsUpToItsMaximum) {
  DB db = LongRunSave(3);
  db.upgradeDB.upgAttack.Lv = 1000;  // every quake clears its floor
  SkillWorld g(db);
  g.StartOreRun();
  HoldCrew(g);
  const int floor = g.stage().Floor();
  g.skc().FireSkill(SkillCate::Attack);
  // The quake lands at 1 s, so this looks just after it, before the crew, still held, can leave
  // the floor.
  g.Seconds(1.2);
  EXPECT_EQ(g.mine().BlockCount(), 0);
  // A single quake has landed and the counter already reads 2, matching the ( 2 / 3 ) on the
  // banner: it runs one ahead of the quakes done.
  EXPECT_EQ(g.skm().atkSkill.allClearBonusCnt, 2);
  EXPECT_TRUE(g.Shown(sui::kAllClearBonusBanner));
  EXPECT_EQ(g.TextOf(sui::kAllClearBonusTxt), "ALL CLEAR BONUS !\n( 2 / 3 ) ");
  // The crew walks home, the next floors come, and each one gets its quake.
  for (MiningController* m : g.mine().Miners()) m->status = MiningController::Status::GO;
  // Waits for both conditions, because the third quake is counted while the skill is still running
  // and the counter is checked for its return to 0 right after.
  ASSERT_TRUE(g.RunUntil([&g] { return g.skc().Earthquakes() == 3 && !g.skc().AnySkillRunning(); }, 60 * 60));
  EXPECT_EQ(g.skm().atkSkill.allClearBonusCnt, 0);
  // Quakes on three successive floors mean at least two moves. It is a lower bound, as the crew
  // may advance further.
  EXPECT_GE(g.stage().Floor(), floor + 2);
  EXPECT_EQ(g.skc().FiredCount(SkillCate::Attack), 1) << "one firing, three quakes";
  g.Seconds(20);
  EXPECT_EQ(g.skc().Earthquakes(), 3) << "the chain has ended";
}

TEST(SkillRun, TheBuffRaisesSpeedAndAttackWhileItLastsThenTheyFallBack) {
  SkillWorld g(LongRunSave(1, 4));
  g.StartOreRun();
  g.CrewOf(Enum::GRADE::RARE);
  StatusManager& t = g.totals();
  // These values are read before the firing, as the buff must add to them and later give back
  // exactly what it added.
  const float move = t.ExtraMovSpdPer(), speed = t.ExtraAtkSpdPer(), atk = t.ExtraAtkPer();
  MiningController* m = g.mine().Miners().front();
  const int attackVal = m->AttackVal();
  const float moveSpeed = m->MoveSpeed();

  g.skc().FireSkill(SkillCate::Buff);
  EXPECT_TRUE(g.skc().isActiveBuff);
  EXPECT_FLOAT_EQ(t.ExtraMovSpdPer(), move + 0.3f);
  EXPECT_FLOAT_EQ(t.ExtraAtkSpdPer(), speed + 0.3f);
  EXPECT_FLOAT_EQ(t.ExtraAtkPer(), atk + 0.3f);
  // The miner's own values are checked besides the totals, to show that the buff reaches miners
  // already at work.
  EXPECT_GT(m->AttackVal(), attackVal);
  EXPECT_GT(m->MoveSpeed(), moveSpeed);
  EXPECT_EQ(g.Flames(), g.mine().MinerCount()) << "one flame per miner";
  // 14.9 s and then 0.2 s more put the two checks on either side of the 15 s end.
  g.Seconds(14.9);
  EXPECT_TRUE(g.skc().isActiveBuff) << "15 s at level 4";
  g.Seconds(0.2);
  EXPECT_FALSE(g.skc().isActiveBuff);
  EXPECT_FLOAT_EQ(t.ExtraMovSpdPer(), move);
  EXPECT_FLOAT_EQ(t.ExtraAtkSpdPer(), speed);
  EXPECT_FLOAT_EQ(t.ExtraAtkPer(), atk);
  EXPECT_EQ(m->AttackVal(), attackVal);
  EXPECT_EQ(g.Flames(), 0);
}

// The second buff starts at 6 s. At 12 s the first one's end has passed and the buff must still be
// on; at 16.2 s the second is 10.2 s old and must be over.
TEST(SkillRun, ANewBuffReplacesOneStillRunning) {
  SkillWorld g(LongRunSave(1, 1));
  g.StartOreRun();
  g.skc().FireSkill(SkillCate::Buff);
  g.Seconds(6);
  g.skc().FireSkill(SkillCate::Buff);
  g.Seconds(6);
  EXPECT_TRUE(g.skc().isActiveBuff) << "the first buff's end does not cut the second short";
  g.Seconds(4.2);
  EXPECT_FALSE(g.skc().isActiveBuff);
}

TEST(SkillRun, TheSkipJumpsFloorsForRunTimeAndTheCrewGoesOnToTheNextFloor) {
  SkillWorld g(LongRunSave(1, 1, 4));
  g.StartOreRun();
  // The crew is at work on a floor it cannot finish: targets taken, blows struck.
  ToughBlocks(g, 1'000'000);
  g.Seconds(2);
  g.CrewOf(Enum::GRADE::UNIQUE);
  // Set after the two seconds of work, so the time cost below is worked out from a known 100 s.
  g.play().SetTimerVal(100);
  const int floor = g.stage().Floor();
  const int oreChests = g.stt().OreChest(), treasure = g.stt().TreasureChest();
  const int chestTally = g.play().Tally(Enum::RWD::ORE_CHEST);
  const int treasureTally = g.play().Tally(Enum::RWD::TREASURE_CHEST);

  g.skc().FireSkill(SkillCate::Skip);
  // Long enough for the skip to clear the floor, yet under a second, so few timer ticks can blur
  // the numbers below.
  g.Seconds(0.55);
  EXPECT_EQ(g.mine().BlockCount(), 0);
  // A unique skip jumps 6 floors; the crew, home on an empty floor, moves on to the next one
  // (or, on a lucky roll, the one after) at once.
  EXPECT_GE(g.stage().Floor(), floor + 6);
  EXPECT_LE(g.stage().Floor(), floor + 8);
  // 65 % of 100 is 65 and of 99 is 64.35. One more tick after the deduction can bring the timer to
  // 63.
  EXPECT_GE(g.play().TimerVal(), 63);
  EXPECT_LE(g.play().TimerVal(), 65) << "65 % of the 99 or 100 s left";
  const std::string loss = g.TextOf(sui::kSkipTimerLossTxt);
  // The label shows the loss itself: 35 % of 100 s is 35, of 99 s it is 34.65, shown as 34 or 35
  // depending on rounding.
  EXPECT_TRUE(loss == "-00 : 35" || loss == "-00 : 34") << loss;
  EXPECT_EQ(g.stt().OreChest(), oreChests + 30);
  EXPECT_EQ(g.stt().TreasureChest(), treasure + 10);
  EXPECT_EQ(g.play().Tally(Enum::RWD::ORE_CHEST), chestTally + 30);
  EXPECT_EQ(g.play().Tally(Enum::RWD::TREASURE_CHEST), treasureTally + 10);
  EXPECT_TRUE(g.On(sui::SkipPortalEFName(3)));
  // Counts the 6 floors of the jump alone, not the floor or two the crew then advances on foot.
  EXPECT_EQ(g.skc().FloorsSkipped(), 6);
  EXPECT_GE(g.skc().SecondsSpentBySkips(), 34);

  // Miners whose block vanished walk home, the next floor is built, and they mine it.
  std::vector<int> strikes;
  // Saved after the skip, so blows struck on the old floor cannot pass for work on the new one.
  for (MiningController* m : g.mine().Miners()) strikes.push_back(m->StrikeCount());
  // The floor number may already be right while the floor is still empty, hence the second
  // condition.
  ASSERT_TRUE(g.RunUntil([&] { return g.stage().Floor() >= floor + 7 && g.mine().BlockCount() > 0; }, 60 * 20));
  ASSERT_TRUE(g.RunUntil(
      [&] {
        // Pairs each miner with the count saved for it above, starting over at each call.
        std::size_t i = 0;
        for (MiningController* m : g.mine().Miners())
          if (m->StrikeCount() <= strikes[i++]) return false;
        return true;
      },
      60 * 30))
      << "every miner strikes the new floor";
  g.Seconds(5);
  EXPECT_FALSE(g.On(sui::SkipPortalEFName(3)));
  EXPECT_NE(g.TextOf("StageTitleTxt").find("( +6"), std::string::npos) << g.TextOf("StageTitleTxt");
}

TEST(SkillRun, GivingUpEndsARunningBuffAndNothingOfItReachesHome) {
  SkillWorld g(LongRunSave(1, 4));
  g.StartOreRun();
  const float atk = g.totals().ExtraAtkPer();
  g.skc().FireSkill(SkillCate::Buff);
  // A quake is fired on top of the buff. Giving up after 0.5 s catches it before it lands at 1 s,
  // so both a running and a pending skill have to be stopped.
  g.skc().FireSkill(SkillCate::Attack);
  g.Seconds(0.5);
  ASSERT_TRUE(g.skc().isActiveBuff);
  ASSERT_TRUE(g.Tap("PauseIconBtn"));
  ASSERT_TRUE(g.Tap("GiveUpBtn"));
  EXPECT_FALSE(g.skc().isActiveBuff);
  EXPECT_FLOAT_EQ(g.totals().ExtraAtkPer(), atk);
  EXPECT_FALSE(g.skc().AnySkillRunning());
  EXPECT_FALSE(g.skc().LoopRunning());
  EXPECT_FALSE(g.Shown(sui::kSkillCoolTimeObj));
  for (int i = 0; i < kSkillGradeCnt; ++i) {
    EXPECT_FALSE(g.On(sui::GradeIntroName(i)));
    EXPECT_FALSE(g.On(sui::EarthQuakeEFName(i)));
  }
  g.Frames(30);
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::HOME);
  const int fired = Fired(g);
  // Longer than the full 61 s cooldown, so a loop that survived the run would have fired by now.
  g.Seconds(70);
  EXPECT_EQ(Fired(g), fired) << "no skill fires at home";
  EXPECT_FALSE(g.skc().isActiveBuff);
  EXPECT_FLOAT_EQ(g.totals().ExtraAtkPer(), atk);
}

TEST(SkillRun, ASkipCutShortByTheEndOfTheRunNeverMovesTheFloorOrTheNextRun) {
  SkillWorld g(LongRunSave(1, 1, 5));
  g.StartOreRun();
  // The skip starts 0.4 s before the time runs out, which is before it clears the floor.
  g.play().SetTimerVal(2);
  // Waiting for the change from 2 to 1 lines the test up with a timer tick; another 0.6 s then
  // leaves 0.4 s of the run.
  ASSERT_TRUE(g.RunUntil([&g] { return g.play().TimerVal() == 1; }, 90));
  g.Seconds(0.6);
  // FireSkill is called directly, because RandomSkill would refuse with less than 9 s left.
  g.skc().FireSkill(SkillCate::Skip);
  const int floor = g.stage().Floor();
  const int chests = g.stt().OreChest();
  ASSERT_TRUE(g.RunUntil([] { return GM::_->gameState == GameState::TIMEOVER; }, 90));
  EXPECT_FALSE(g.skc().AnySkillRunning());
  g.Seconds(5);
  EXPECT_EQ(g.stage().Floor(), floor) << "the skip's floor change never came";
  // The run itself pays one chest for each floor below the one reached: ending on floor 3 adds 2.
  // Anything beyond that would come from the skip.
  EXPECT_EQ(g.stt().OreChest(), chests + floor - 1) << "only the run's own chests";
  for (int i = 0; i < kSkillGradeCnt; ++i) EXPECT_FALSE(g.On(sui::SkipPortalEFName(i)));
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::HOME);

  // The next run starts clean: a fresh countdown and no skill left over.
  g.StartOreRun();
  EXPECT_TRUE(g.skc().LoopRunning());
  EXPECT_FALSE(g.skc().AnySkillRunning());
  EXPECT_FALSE(g.skc().isActiveBuff);
  EXPECT_EQ(g.skm().atkSkill.allClearBonusCnt, 0);
}

TEST(SkillRun, TheChallengeMineFiresNoSkill) {
  DB db = LongRunSave();
  db.statusDB.SetRedTicket(1);
  SkillWorld g(db);
  GM::_->clm.Get()->ShowPopUp();
  ASSERT_TRUE(g.Tap("ChallengeEnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  // Makes sure the run really began; otherwise the missing cooldown loop would prove nothing.
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
  EXPECT_FALSE(g.skc().LoopRunning());
  EXPECT_FALSE(g.Shown(sui::kSkillCoolTimeObj));
}

// A whole run left to itself: every skill fires at least once, and each leaves its mark.
TEST(SkillRun, InOneLongRunEverySkillFiresAndDoesWhatItSays) {
  DB db = SkillWorld::Save(2, 4, 2);
  db.upgradeDB.upgIncTimer.Lv = 27;       // 300 s
  db.rebornDB.upgDecSkillTime.Lv = 30;    // 54 - 30 = a skill every 25 s
  SkillWorld g(db, 3);
  const float atk = 0.0f;
  ASSERT_FLOAT_EQ(g.totals().ExtraAtkPer(), atk);
  g.StartOreRun();
  const int oreBefore = g.play().Tally(Enum::RWD::ORE1);
  bool sawBuff = false, backAfterBuff = false;
  std::int64_t frames = 0;
  // The frame cap stands for 400 s at 60 frames a second, more than the 300 s run, so a run that
  // never ends fails the check below instead of hanging.
  while (GM::_->gameState == GameState::PLAY && frames++ < 60 * 400) {
    g.Frames(1);
    if (g.skc().isActiveBuff) {
      sawBuff = sawBuff || (g.totals().ExtraAtkPer() > atk && g.totals().ExtraMovSpdPer() > 0.0f &&
                            g.totals().ExtraAtkSpdPer() > 0.0f);
      // Cleared on each buffed frame, so the final value speaks of the time after the latest buff
      // and not after an earlier one.
      backAfterBuff = false;
    } else if (sawBuff) {
      backAfterBuff = g.totals().ExtraAtkPer() == atk && g.totals().ExtraMovSpdPer() == 0.0f;
    }
  }
  ASSERT_EQ(GM::_->gameState, GameState::TIMEOVER);
  EXPECT_GE(g.skc().FiredCount(SkillCate::Attack), 1);
  EXPECT_GE(g.skc().FiredCount(SkillCate::Buff), 1);
  EXPECT_GE(g.skc().FiredCount(SkillCate::Skip), 1);
  EXPECT_GE(g.skc().Earthquakes(), 1);
  EXPECT_GT(g.play().Tally(Enum::RWD::ORE1), oreBefore);
  EXPECT_TRUE(sawBuff) << "attack and both speeds rose during a buff";
  EXPECT_TRUE(backAfterBuff) << "and fell back after it";
  EXPECT_GE(g.skc().FloorsSkipped(), 3);
  EXPECT_GT(g.skc().SecondsSpentBySkips(), 0);
  EXPECT_FALSE(g.skc().AnySkillRunning());
}

}  // namespace
}  // namespace dd::game

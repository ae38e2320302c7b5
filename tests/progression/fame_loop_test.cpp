// Fame from real play, headless and through the screens: runs count the missions, claims in the
// fame window raise the fame level, and the hiring odds and automatic mining caps follow it.
#include <gtest/gtest.h>

#include <string>

#include "game/autoplay.h"
#include "game/save/db_json.h"
#include "progression/fame_manager.h"
#include "progression/fame_screens.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace fui = fame_ui;
using MISSION = Enum::MISSION;

namespace {

FameManager& Fame() { return *GM::_->fm.Get(); }

// A player some hours in: a crew of ten strong miners on one-minute runs, and a small fame
// bonus from transcendence.
DB PlayerSave() {
  DB db;
  db.Init(true);
  UpgradeDB& u = db.upgradeDB;
  u.upgAttack.Lv = 300;
  u.upgIncTimer.Lv = 3;  // 60 s runs
  u.upgAttackSpeed.Lv = u.upgAttackSpeed.MaxLv;
  u.upgBagStorage.Lv = u.upgBagStorage.MaxLv;
  u.upgMoveSpeed.Lv = u.upgMoveSpeed.MaxLv;
  u.upgIncPopulation.Lv = 7;
  db.transcendDB.upgIncFame.Lv = 4;
  db.statusDB.oreTicket = 10;
  return db;
}

void PlayRun(test::ProgressionWorld& g) {
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_TRUE(g.RunUntil([] { return GM::_->gameState == GameState::TIMEOVER; }, 60 * 90));
  g.Frames(30);
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::HOME);
}

// Opens the fame window from the menu and claims every complete mission, closing each pop-up.
int ClaimEverything(test::ProgressionWorld& g) {
  int claims = 0;
  EXPECT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  EXPECT_TRUE(g.Tap(fui::kMenuFameBtn));
  for (int i = 0; i < kMissionCnt; ++i) {
    const std::string claim = fui::MissionRowName(i) + "/" + fui::kMissionClaimBtn;
    for (int n = 0; n < 100 && Fame().missionArr[static_cast<std::size_t>(i)].IsComplete(); ++n) {
      EXPECT_TRUE(g.Tap(claim));
      ++claims;
      if (g.Shown("RewardUIPopUp")) g.Tap("RewardDimScreenBtn");
      if (g.Shown(fui::kFameLevelUpPopUp)) g.Tap(fui::kFameLevelUpCloseBtn);
      g.ClearPopUps();
    }
  }
  EXPECT_TRUE(g.Tap(fui::kFameCloseBtn));
  EXPECT_TRUE(g.Tap(presentation_ui::kMenuPopUpCloseBtn));
  return claims;
}

}  // namespace

TEST(FameLoop, RunsRaiseMissionsAndFameAndTheFameLevelMovesHiringAndStorage) {
  test::ProgressionWorld g(false, 3);
  g.store.SetString(kDbStoreKey, DbToJsonText(PlayerSave()));
  g.StartAndSettle();
  ASSERT_EQ(g.stt().FameLv(), 1);
  const int capAtOne = g.amm().autoMiningArr[0].maxStorage;
  const auto oddsAtOne = GM::_->queries.hiringOdds.Ask(std::nullopt, 0);
  ASSERT_TRUE(oddsAtOne.has_value());

  int claims = 0;
  for (int run = 0; run < 3; ++run) {
    ASSERT_NO_FATAL_FAILURE(PlayRun(g));
    claims += ClaimEverything(g);
  }
  const auto& missions = g.db().missionDB.saveDts;
  EXPECT_GT(missions[ToInt(MISSION::MINING_ORE_CNT)].Exp, 50) << "ores broken in three runs";
  EXPECT_GE(missions[ToInt(MISSION::MINING_TIME)].Exp, 3 * 55) << "seconds spent in three one-minute runs";
  EXPECT_EQ(missions[ToInt(MISSION::STAGE_CLEAR_CNT)].Exp, 3);
  EXPECT_GT(missions[ToInt(MISSION::MINING_ORE_CNT)].Lv, 3);
  EXPECT_GT(missions[ToInt(MISSION::MINING_TIME)].Lv, 2);
  EXPECT_EQ(missions[ToInt(MISSION::STAGE_CLEAR_CNT)].Lv, 2);
  EXPECT_EQ(missions[ToInt(MISSION::CHALLENGE_CLEAR_CNT)].Lv, 1) << "no challenge was played";

  // Each claim paid 1 fame plus the bonus of 4; the levels took their share.
  const int lv = g.stt().FameLv();
  ASSERT_GE(lv, 3) << claims << " claims";
  std::int64_t spent = 0;
  for (int l = 1; l < lv; ++l) spent += FameManager::CalcFameMaxExp(l);
  EXPECT_EQ(spent + g.stt().Fame(), 5 * claims);

  // The hiring screen and automatic mining follow the level.
  const auto odds = GM::_->queries.hiringOdds.Ask(std::nullopt, 0);
  EXPECT_EQ(odds, FameManager::HiringOddsOfLevel(lv));
  EXPECT_NE(odds, oddsAtOne);
  EXPECT_EQ(g.amm().autoMiningArr[0].maxStorage, capAtOne * FameManager::CalcAllAutoMiningStorageMultiVal(lv));
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  EXPECT_EQ(g.TextOf("CurFameLvTxt"), Localize("UI_Fame") + " LV." + std::to_string(lv));
  const std::string table = g.TextOf("RandomGradeTableValTxt");
  // The first line names the common grade and its chance at the new level.
  EXPECT_EQ(table.substr(0, table.find('\n')),
            "<color=grade0>" + Localize("UI_Grade0") + " " + std::to_string((*odds)[0]) + "%</color>");
}

TEST(FameLoop, TheHeadlessPlayerClaimsMissionsBetweenRunsAndReportsTheFameReached) {
  test::ProgressionWorld g(true, 7);
  AutoplayOptions options;
  options.runs = 12;
  options.afterRun.push_back(AutoplayClaimMissions);
  options.report.push_back(FameSummaryLine);
  const AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
  ASSERT_TRUE(s.stuck.empty()) << s.stuck;
  EXPECT_GE(g.stt().FameLv(), 2) << s.Format();
  EXPECT_GE(g.db().missionDB.saveDts[ToInt(MISSION::MINING_ORE_CNT)].Lv, 3) << "the ore mission is claimed again and again";
  EXPECT_EQ(g.db().missionDB.saveDts[ToInt(MISSION::STAGE_CLEAR_CNT)].Lv, 5) << "12 runs: targets 3, 6, 9 and 12";
  EXPECT_FALSE(g.Shown("RewardUIPopUp"));
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_NE(s.Format().find("fame level " + std::to_string(g.stt().FameLv())), std::string::npos) << s.Format();
}

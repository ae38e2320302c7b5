// The first progression loop, headless and through the screens: runs until the best floors add
// up to 100, the rebirth with its light stones, a rebirth upgrade bought with them, and the next
// run starting from the reset save.
#include <gtest/gtest.h>

#include "game/mine_manager.h"
#include "game/play_manager.h"
#include "game/save/db_json.h"
#include "game/stage_manager.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace pui = progression_ui;

namespace {

// A player far into the first cycle: the first three mines open, every base upgrade that speeds
// a run bought, and the transcend start floor at its top, so that a few runs reach deep floors.
DB StrongSave() {
  DB db;
  db.Init(true);
  UpgradeDB& u = db.upgradeDB;
  u.upgAttack.Lv = 1000;
  u.upgIncTimer.Lv = 9;  // 120 s runs
  u.upgAttackSpeed.Lv = u.upgAttackSpeed.MaxLv;
  u.upgBagStorage.Lv = u.upgBagStorage.MaxLv;
  u.upgMoveSpeed.Lv = u.upgMoveSpeed.MaxLv;
  u.upgIncPopulation.Lv = u.upgIncPopulation.MaxLv;
  db.transcendDB.upgIncStartFloor.Lv = db.transcendDB.upgIncStartFloor.MaxLv;
  db.statusDB.oreTicket = 10;
  for (int mine = 1; mine < 3; ++mine) {
    db.stageDB.isUnlockArr[static_cast<std::size_t>(mine)] = true;
    db.autoMiningDB.saveDts[static_cast<std::size_t>(mine)].IsUnlock = true;
  }
  return db;
}

// One run in mine `mine` (0-based) through the screens, from home back home.
void PlayRun(test::ProgressionWorld& g, int mine) {
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo" + std::to_string(mine + 1) + "/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
  ASSERT_TRUE(g.RunUntil([] { return GM::_->gameState == GameState::TIMEOVER; }, 60 * 150));
  g.Frames(30);
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::HOME);
}

}  // namespace

TEST(WholeLoop, RunsToOneHundredFloorsThenRebirthAndANewStart) {
  test::ProgressionWorld g(false, 5);
  g.store.SetString(kDbStoreKey, DbToJsonText(StrongSave()));
  g.StartAndSettle();

  // Runs in the open mines in turn until the best floors add up to the rebirth's minimum.
  int runs = 0;
  while (g.db().stageDB.GetTotalBestFloor() < RebornManager::REBORN_MIN_FLOOR && runs < 12) {
    ASSERT_NO_FATAL_FAILURE(PlayRun(g, runs % 3));
    ++runs;
  }
  const int total = g.db().stageDB.GetTotalBestFloor();
  ASSERT_GE(total, RebornManager::REBORN_MIN_FLOOR) << "after " << runs << " runs";
  const int lightStones = RebornManager::RwdVal(total);

  // The rebirth, through the menu and the confirmation.
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(pui::kMenuRebornBtn));
  ASSERT_TRUE(g.Tap(std::string(pui::kRebornWindow) + "/" + pui::kRebornBtn));
  ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
  g.Seconds(5.5);
  EXPECT_EQ(g.db().rebornCnt, 1);
  EXPECT_EQ(g.stt().LightStone(), lightStones);
  EXPECT_EQ(g.db().bestTotalFloor, total) << "the record is kept";
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));  // the scene loads anew
  g.Seconds(1.5);

  // A rebirth upgrade bought with the light stones.
  g.rbm().ShowPopUp();
  ASSERT_TRUE(g.Tap(std::string(pui::kRebornIncOrePerRow) + "/" + pui::kUpgradeBtn));
  EXPECT_EQ(g.db().rebornDB.upgIncOrePer.Lv, 1);
  EXPECT_EQ(g.stt().LightStone(), lightStones - 10);
  g.rbm().OnClickCloseBtn();

  // The next run starts from the reset save: first mine, floor 1, 30 s, three miners.
  EXPECT_EQ(g.db().stageDB.GetTotalBestFloor(), StageDB::kBestFloorCnt);
  EXPECT_EQ(g.db().upgradeDB.upgAttack.Lv, 0);
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  EXPECT_FALSE(g.Find<platform::ui::Button>("StgInfo2/EnterBtn")->Visible()) << "the second mine is locked again";
  EXPECT_TRUE(g.Find<platform::ui::Button>("StgInfo2/UnlockPriceBtn")->Visible());
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
  EXPECT_EQ(GM::_->stgm->Floor(), 1);
  EXPECT_EQ(GM::_->pm->timerMax, 30);
  ASSERT_TRUE(g.RunUntil([] { return GM::_->gameState == GameState::TIMEOVER; }, 60 * 40));
  EXPECT_EQ(GM::_->mnm->MinerCount(), 3);
  const int tally = GM::_->pm->Tally(Enum::RWD::ORE1);
  ASSERT_GT(tally, 0);
  EXPECT_GT(g.stt().rscArr[0], tally) << "the bought +10 % ore reaches the mined ore";
}

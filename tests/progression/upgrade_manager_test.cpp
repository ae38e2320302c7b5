// The base upgrade screen: its rows on a fresh save, buying, refusals, the alert dot, and the
// bought levels reaching the next run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/mine_manager.h"
#include "game/mining_controller.h"
#include "game/play_manager.h"
#include "game/status_manager.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace pui = progression_ui;

namespace {

// Drives the base upgrade screen by taps and compares row texts, ore counts and the alert dot with
// the save record. The tests grant ore or write levels into the record, open the window so that
// its rows are up to date, then tap a row's button and read back the result. The last test goes on
// through the home screens into a run, where the bought levels must show as run length, crew size
// and attack.
std::string PriceTxt(const char* ore, int price) {
  return "<sprite name=" + std::string(ore) + "> " + std::to_string(price);
}

// The rows share their child names, so a text or button is addressed through its row.
std::string Row(const char* row, const char* child) { return std::string(row) + "/" + child; }

}  // namespace

TEST(UpgradeScreen, FreshSaveRows) {
  test::ProgressionWorld g;
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(pui::kMenuUpgradeBtn));
  EXPECT_TRUE(g.Shown(pui::kUpgradeWindow));
  struct Case {
    const char* row;
    const char* info;
    const char* ore;
  };
  // Each row is paid with its own ore and counts in its own unit, but at level 0 they all cost
  // 200.
  const std::vector<Case> cases{
      {pui::kUpgAttackRow, "0 => 1", "ORE1"},          {pui::kUpgIncTimerRow, "30 => 40sec", "ORE2"},
      {pui::kUpgAttackSpeedRow, "0 => 5%", "ORE3"},    {pui::kUpgBagStorageRow, "0 => 5%", "ORE4"},
      {pui::kUpgNextStageSkipRow, "0 => 0.2%", "ORE5"}, {pui::kUpgIncPopulationRow, "3 => 4", "ORE6"},
      {pui::kUpgMoveSpeedRow, "0 => 5%", "ORE7"},      {pui::kUpgIncCristalRow, "0 => 1", "ORE8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.TextOf(Row(c.row, pui::kInfoTxt)), c.info) << c.row;
    EXPECT_EQ(g.TextOf(Row(c.row, pui::kPriceTxt)), PriceTxt(c.ore, 200)) << c.row;
    EXPECT_EQ(g.Find<platform::ui::Text>(Row(c.row, pui::kPriceTxt))->color, UpgradeUIFormat::kUnaffordableColor)
        << "no ore yet: the price is grey";
  }
  EXPECT_FALSE(g.On(pui::kUpgradeAlertRedDot));
}

TEST(UpgradeScreen, BuyingAtExactlyThePriceLeavesNoOre) {
  test::ProgressionWorld g;
  g.stt().SetRscArr(0, 200, true);
  // The dot is checked before the window opens, so it has to follow this event and cannot rely on
  // the refresh that comes with ShowPopUp.
  GM::_->events.itemsChanged.Emit();  // what the reward pop-up asks after a grant
  EXPECT_TRUE(g.On(pui::kUpgradeAlertRedDot));

  g.ugm().ShowPopUp();
  EXPECT_EQ(g.Find<platform::ui::Text>(Row(pui::kUpgAttackRow, pui::kPriceTxt))->color, UpgradeUIFormat::kAffordableColor);
  ASSERT_TRUE(g.Tap(Row(pui::kUpgAttackRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.db().upgradeDB.upgAttack.Lv, 1);
  EXPECT_EQ(g.stt().rscArr[0], 0);
  EXPECT_EQ(g.Notice(), Localize("UI_UpgradeCompleteMsg"));
  EXPECT_EQ(g.TextOf(Row(pui::kUpgAttackRow, pui::kInfoTxt)), "1 => 2");
  // Level 1 costs 200 + 200 x 1 x 1 / 2 = 300. No ore is left, so the dot goes off as well.
  EXPECT_EQ(g.TextOf(Row(pui::kUpgAttackRow, pui::kPriceTxt)), PriceTxt("ORE1", 300));
  EXPECT_FALSE(g.On(pui::kUpgradeAlertRedDot));
}

TEST(UpgradeScreen, RefusalsChangeNothing) {
  test::ProgressionWorld g;
  g.ugm().ShowPopUp();

  // Too few ores.
  g.stt().SetRscArr(1, 199, true);
  ASSERT_TRUE(g.Tap(Row(pui::kUpgIncTimerRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.db().upgradeDB.upgIncTimer.Lv, 0);
  EXPECT_EQ(g.stt().rscArr[1], 199);

  // The crew-size upgrade stops at level 7 (ten miners from it).
  g.ClearPopUps();
  g.stt().SetRscArr(5, 100000, true);
  // Three miners at the start plus seven levels make ten. The empty warning afterwards shows that
  // none of the seven taps was refused.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(g.Tap(Row(pui::kUpgIncPopulationRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Warning(), "");
  EXPECT_EQ(g.db().upgradeDB.upgIncPopulation.Lv, 7);
  // At the top there is no next level, so the row shows a single value without the arrow.
  EXPECT_EQ(g.TextOf(Row(pui::kUpgIncPopulationRow, pui::kInfoTxt)), "10");
  EXPECT_EQ(g.TextOf(Row(pui::kUpgIncPopulationRow, pui::kPriceTxt)), UpgradeUIFormat::kMaxPriceTxt);
  const int oreLeft = g.stt().rscArr[5];
  ASSERT_TRUE(g.Tap(Row(pui::kUpgIncPopulationRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_MaxLvMsg"));
  EXPECT_EQ(g.db().upgradeDB.upgIncPopulation.Lv, 7);
  EXPECT_EQ(g.stt().rscArr[5], oreLeft);

  // Its price is still computed, and affordable: the dot stays on for it.
  EXPECT_GE(oreLeft, g.db().upgradeDB.upgIncPopulation.Price);
  EXPECT_TRUE(g.On(pui::kUpgradeAlertRedDot));
}

TEST(UpgradeScreen, RebirthDiscountLowersTheShownAndChargedPrice) {
  test::ProgressionWorld g;
  g.db().rebornDB.upgDecUpgradePricePer.Lv = 5;
  g.db().upgradeDB.upgAttack.Lv = 3;
  // Level 3 costs 200 + 100 x 9 = 1100, and 5 % off leaves 1045. Holding exactly that much ties
  // the two prices together: if the button charged the full 1100, the purchase would be refused.
  g.stt().SetRscArr(0, 1045, true);
  g.ugm().ShowPopUp();
  EXPECT_EQ(g.TextOf(Row(pui::kUpgAttackRow, pui::kPriceTxt)), PriceTxt("ORE1", 1045));
  ASSERT_TRUE(g.Tap(Row(pui::kUpgAttackRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.db().upgradeDB.upgAttack.Lv, 4);
  EXPECT_EQ(g.stt().rscArr[0], 0);
}

TEST(UpgradeScreen, BoughtLevelsShowInTheNextRun) {
  test::ProgressionWorld g(true, 3);
  // The three rows bought below use ores 0, 1 and 5 at 200 each.
  for (int ore = 0; ore < 6; ++ore) g.stt().SetRscArr(ore, 1000, true);
  g.ugm().ShowPopUp();
  for (const char* row : {pui::kUpgAttackRow, pui::kUpgIncTimerRow, pui::kUpgIncPopulationRow})
    ASSERT_TRUE(g.Tap(Row(row, pui::kUpgradeBtn)));
  StatusManager& totals = *GM::_->sttm.Get();
  EXPECT_EQ(totals.ExtraAtk(), 1);
  // This total is the whole run length, 30 + 10 seconds, whereas the attack total above is only
  // the bonus.
  EXPECT_EQ(totals.ExtraIncTimer(), 40);
  EXPECT_EQ(totals.TotalPopulation(), 4);
  g.ugm().OnClickCloseBtn();

  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
  EXPECT_EQ(GM::_->pm->timerMax, 40) << "run length";
  MineManager& mine = *GM::_->mnm.Get();
  // The crew may still be incomplete when play begins, so the test runs the game on until the
  // fourth miner is counted.
  ASSERT_TRUE(g.RunUntil([&] { return mine.MinerCount() == 4; }, 60 * 2)) << "crew size";
  // attackVal differs from miner to miner without harm here, because the check is only that one
  // bought level adds 1 to each miner's own value.
  for (MiningController* m : mine.Miners()) EXPECT_EQ(m->AttackVal(), m->attackVal + 1) << "attack";
}

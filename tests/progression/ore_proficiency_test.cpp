// Ore proficiency: the thresholds, a new save's rows, counting from broken ores and opened
// chests, claims and their refusal, the attack the levels add, and what a rebirth keeps.
#include <gtest/gtest.h>

#include <string>

#include "game/inventory_description_manager.h"
#include "game/localization.h"
#include "game/save/db_json.h"
#include "game/status_manager.h"
#include "progression/bless_screens.h"
#include "progression/ore_proficiency_manager.h"
#include "progression/support/progression_fixture.h"

namespace dd::game {
namespace {

namespace bui = bless_ui;
using P = Enum::PROFICIENCY;

// Each step between ore thresholds grows by 10 (10, 20, 40, 70, 110) and the two chest rows use
// half of that (5, 10, 20, 35, 55). The totals run from the start of the save, not from the
// previous level. The last case guards the overflow: the same growth at level 100000 would come to
// about 50 billion, so the result must stop at the largest int instead of wrapping to a negative
// threshold that any count would pass.
TEST(ProficiencyFormat, ThresholdsCountFromTheStart) {
  const struct {
    P type;
    int lv;
    int maxExp;
  } cases[] = {
      {P::ORE1, 1, 10},  {P::ORE1, 2, 20},  {P::ORE3, 3, 40},           {P::ORE8, 4, 70},
      {P::ORE5, 5, 110}, {P::ORE_CHEST, 1, 5}, {P::ORE_CHEST, 2, 10},   {P::TREASURE_CHEST, 3, 20},
      {P::TREASURE_CHEST, 4, 35}, {P::ORE_CHEST, 5, 55}, {P::ORE1, 100000, 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(ProficiencyFormat::CalcMaxExp(c.type, c.lv), c.maxExp) << ToInt(c.type) << " Lv" << c.lv;
}

// The save has to be in the store before StartAndSettle, because the managers take their data from
// it as the game starts. Writing a fresh save here gives each test ten rows at level 1 with no
// experience.
struct ProficiencyWorld : test::ProgressionWorld {
  ProficiencyWorld() : ProgressionWorld(false, 4) {
    DB save;
    save.Init(true);
    store.SetString(kDbStoreKey, DbToJsonText(save));
    StartAndSettle();
  }
  OreProficiencyManager& pfm() { return *GM::_->pfm.Get(); }
  // Returns a reference into the live save, indexed by the enum's number, so a check after an
  // event or a claim sees the current values without fetching the row again.
  OreProficiencySaveData& row(P t) { return db().proficiencyDB.saveDts[static_cast<std::size_t>(ToInt(t))]; }
  std::string RowText(P t, const char* child) { return TextOf(bui::ProficiencyRowName(ToInt(t)) + "/" + child); }
  platform::ui::Button& AcceptBtn(P t) {
    return *Find<platform::ui::Button>(bui::ProficiencyRowName(ToInt(t)) + "/" + bui::kAcceptBtn);
  }
  // Stands in for mining by sending the broken-ore event directly, once per ore, so a test reaches
  // exact counts without running the mine.
  void Break(Enum::RSC ore, int n, bool chest = false) {
    for (int i = 0; i < n; ++i) GM::_->events.oreBroken.Emit(OreBroken{ore, chest});
  }
};

TEST(OreProficiencyScreen, ANewSaveThenTenOresAClaimAndARefusedSecondClaim) {
  ProficiencyWorld g;
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(bui::kMenuProficiencyBtn));
  ASSERT_TRUE(g.pfm().IsOpen());
  for (int i = 0; i < kProficiencyCnt; ++i) {
    const auto t = static_cast<P>(i);
    EXPECT_EQ(g.RowText(t, bui::kLvTxt), "Lv1") << i;
    // Rows 0 to 7 are the ores and start at 10; rows 8 and 9 are the ore chest and the treasure
    // chest and start at 5.
    EXPECT_EQ(g.RowText(t, bui::kExpTxt), i < 8 ? "0 / 10" : "0 / 5") << i;
    EXPECT_EQ(g.AcceptBtn(t).label, L("UI_InProgress"));
    EXPECT_FALSE(g.pfm().proficiencyArr[static_cast<std::size_t>(i)].AcceptBtnYellow());
  }
  EXPECT_EQ(g.RowText(P::ORE_CHEST, bui::kTitleTxt), L("UI_OreChest"));
  EXPECT_EQ(g.TextOf(bui::kProficiencyTotalAtkTxt), L("UI_All") + " " + L("UI_Attack") + " +0%");
  EXPECT_FALSE(g.On(bui::kProficiencyAlertRedDot));

  // Nine ores of ore 2, a treasure chest and a crystal block: not yet.
  g.Break(Enum::RSC::ORE2, 9);
  // An ore number with the chest flag set must not count for that ore's row, or this would be the
  // tenth and the claim below would succeed.
  g.Break(Enum::RSC::ORE2, 1, true);
  g.Break(Enum::RSC::CRISTAL, 3);
  EXPECT_EQ(g.row(P::ORE2).Exp, 9);
  EXPECT_EQ(g.row(P::ORE_CHEST).Exp, 0) << "a crystal block is no ore chest";
  EXPECT_FALSE(g.On(bui::kProficiencyAlertRedDot));
  g.ClearPopUps();
  // The tap itself succeeds although the row is incomplete: the button stays tappable, and the
  // refusal arrives as a warning with the level unchanged.
  ASSERT_TRUE(g.Tap(bui::ProficiencyRowName(1) + "/" + bui::kAcceptBtn));
  EXPECT_EQ(g.Warning(), L("UI_NotEnoughExpMsg"));
  EXPECT_EQ(g.row(P::ORE2).Lv, 1);

  // The tenth completes the row: the dot comes on at once, the row reads complete once refreshed.
  g.Break(Enum::RSC::ORE2, 1);
  EXPECT_TRUE(g.On(bui::kProficiencyAlertRedDot));
  EXPECT_EQ(g.pfm().ClaimableCount(), 1);
  g.pfm().UpdateAll();
  EXPECT_EQ(g.AcceptBtn(P::ORE2).label, L("UI_Complete"));
  EXPECT_TRUE(g.pfm().proficiencyArr[1].AcceptBtnYellow());
  g.ClearPopUps();
  ASSERT_TRUE(g.Tap(bui::ProficiencyRowName(1) + "/" + bui::kAcceptBtn));
  EXPECT_EQ(g.Notice(), L("UI_ProficiencyLvUpMsg"));
  EXPECT_EQ(g.row(P::ORE2).Lv, 2);
  // The count stays at 10 and is now measured against level 2's total of 20, so ten more ores are
  // needed, not twenty.
  EXPECT_EQ(g.row(P::ORE2).Exp, 10) << "experience is never reset";
  EXPECT_EQ(g.RowText(P::ORE2, bui::kLvTxt), "Lv2");
  EXPECT_EQ(g.RowText(P::ORE2, bui::kExpTxt), "10 / 20");
  EXPECT_EQ(g.TextOf(bui::kProficiencyTotalAtkTxt), L("UI_All") + " " + L("UI_Attack") + " +1%");
  EXPECT_FALSE(g.On(bui::kProficiencyAlertRedDot));
  // The bonus is a fraction here and a percentage on the screen: one level above the first is
  // 0.01, shown as +1%.
  EXPECT_FLOAT_EQ(GM::_->sttm->ExtraAtkPer(), 0.01f);

  // One claim per threshold.
  g.ClearPopUps();
  // Calling the manager directly tests the refusal without the button. Experience is still 10 and
  // level 2 asks for 20, so a second claim on the same ores fails.
  EXPECT_FALSE(g.pfm().ClaimLevel(1));
  EXPECT_EQ(g.Warning(), L("UI_NotEnoughExpMsg"));
  EXPECT_EQ(g.row(P::ORE2).Lv, 2);
}

// Opening all held chests must add the number opened, not one per click: 12 ore chests give 12
// experience.
TEST(OreProficiencyScreen, OpeningChestsFromTheInventoryCountsEveryChestOpened) {
  ProficiencyWorld g;
  g.stt().SetOreChest(12);
  g.stt().SetTreasureChest(3);
  InventoryDescriptionManager* idm = GM::_->idm.Get();
  ASSERT_NE(idm, nullptr);
  EXPECT_EQ(idm->OpenOreChests(), 12);
  EXPECT_EQ(idm->OpenTreasureChests(), 3);
  EXPECT_EQ(g.row(P::ORE_CHEST).Exp, 12);
  EXPECT_EQ(g.row(P::TREASURE_CHEST).Exp, 3);
  EXPECT_TRUE(g.On(bui::kProficiencyAlertRedDot)) << "12 of 5: the ore chest row can be claimed";
  // A claim at a time, each against the total since the start: 12 covers levels 1 and 2 (5, 10).
  EXPECT_TRUE(g.pfm().ClaimLevel(8));
  EXPECT_TRUE(g.pfm().ClaimLevel(8));
  // The third claim is measured against level 3's total of 20, which 12 does not reach.
  EXPECT_FALSE(g.pfm().ClaimLevel(8));
  EXPECT_EQ(g.row(P::ORE_CHEST).Lv, 3);
  // Two claimed levels at 1% each; the untouched rows at level 1 add nothing.
  EXPECT_FLOAT_EQ(g.pfm().totalAttackPer, 0.02f);
}

TEST(OreProficiencySave, ARebirthKeepsEveryLevelAndCount) {
  DB db;
  db.Init(true);
  // Both counts are already past their level's threshold (75 of 70, and 11 of 10), so the rebirth
  // has to carry over levels that are earned but not yet claimed.
  db.proficiencyDB.saveDts[0] = {P::ORE1, 4, 75};
  db.proficiencyDB.saveDts[9] = {P::TREASURE_CHEST, 2, 11};
  const OreProficiencyDB before = db.proficiencyDB;
  // Levels above the first are added over all rows: 3 from ORE1 and 1 from the treasure chest make
  // 4%.
  EXPECT_FLOAT_EQ(OreProficiencyManager::TotalAttackPerOf(before), 0.04f);
  ApplyRebirth(db, 0.5f, 0.4f, true);
  EXPECT_EQ(db.proficiencyDB, before);
  // The record's JSON form: backed field names, in order.
  EXPECT_EQ(DbToJson(db)["proficiencyDB"]["saveDts"][0].dump(),
            R"({"<Type>k__BackingField":0,"<Lv>k__BackingField":4,"<Exp>k__BackingField":75})");
}

}  // namespace
}  // namespace dd::game

// The skill screen through its buttons: a new save's trees, learning in order with potions,
// the reset for crystals with its refund, and an older save without the skill record.
#include <gtest/gtest.h>

#include <string>

#include "game/localize_hook.h"
#include "game/presentation_screens.h"
#include "progression/support/skill_fixture.h"

namespace dd::game {
namespace {

namespace sui = skill_ui;
using test::SkillWorld;

std::string Node(SkillCate c, int i) { return sui::NodeName(c, i); }
std::string InWindow(const char* name) { return std::string(sui::kSkillWindow) + "/" + name; }

void OpenSkills(SkillWorld& g) {
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(sui::kMenuSkillBtn));
  ASSERT_TRUE(g.Shown(sui::kSkillWindow));
}

TEST(SkillScreen, ANewSaveHasTheFirstNodeOfEveryTreeLearnedAndTheRestDimmed) {
  DB db;
  db.Init(true);
  SkillWorld g(db);
  OpenSkills(g);
  EXPECT_EQ(g.db().skillTreeDB, (SkillTreeDB{1, 1, 1}));
  for (SkillCate c : {SkillCate::Attack, SkillCate::Buff, SkillCate::Skip}) {
    EXPECT_FALSE(g.Shown(Node(c, 0) + "/" + sui::kNodeDim));
    for (int i = 1; i < kSkillNodeCnt; ++i) EXPECT_TRUE(g.Shown(Node(c, i) + "/" + sui::kNodeDim)) << Node(c, i);
  }
  // Node 0 of the attack tree is selected: learned, so no learn button.
  EXPECT_EQ(g.TextOf(InWindow(sui::kSkillTitleTxt)), Localize("UI_AttackSkillTitle") + " Lv1");
  EXPECT_FALSE(g.Shown(sui::kSkillLearnBtn));
  EXPECT_NE(g.TextOf(InWindow(sui::kSkillDescTxt)).find("(200/<color=grade1>400</color>"), std::string::npos);
}

TEST(SkillScreen, NodesAreLearnedInOrderWithPotions) {
  DB db = SkillWorld::Save();
  db.statusDB.SetInventoryItemVal(Enum::INV::SKILLPOTION, 5);
  SkillWorld g(db);
  OpenSkills(g);

  // Node 3 of the buff tree at level 1: the button shows, the purchase is refused.
  ASSERT_TRUE(g.Tap(Node(SkillCate::Buff, 2)));
  EXPECT_EQ(g.TextOf(InWindow(sui::kSkillTitleTxt)), Localize("UI_BuffSkillTitle") + " Lv3");
  EXPECT_EQ(g.TextOf(InWindow(sui::kSkillPriceTxt)), "10");
  ASSERT_TRUE(g.Tap(sui::kSkillLearnBtn));
  EXPECT_EQ(g.Warning(), Localize("UI_PrevLvSkillLearnMsg"));
  EXPECT_EQ(g.db().skillTreeDB.buffSkillTreeLv, 1);
  g.ClearPopUps();

  // Node 2 with exactly its 5 potions.
  ASSERT_TRUE(g.Tap(Node(SkillCate::Buff, 1)));
  ASSERT_TRUE(g.Tap(sui::kSkillLearnBtn));
  EXPECT_EQ(g.Notice(), Localize("UI_SkillAcquiredMsg"));
  EXPECT_EQ(g.db().skillTreeDB.buffSkillTreeLv, 2);
  EXPECT_EQ(g.stt().GetInventoryItemVal(Enum::INV::SKILLPOTION), 0);
  EXPECT_EQ(g.TextOf(InWindow(sui::kSkillPotionCntTxt)), "0");
  EXPECT_FALSE(g.Shown(sui::kSkillLearnBtn)) << "a learned node has no learn button";
  EXPECT_FALSE(g.Shown(Node(SkillCate::Buff, 1) + "/" + sui::kNodeDim));
  g.ClearPopUps();

  // The next one with no potions left.
  ASSERT_TRUE(g.Tap(Node(SkillCate::Buff, 2)));
  ASSERT_TRUE(g.Tap(sui::kSkillLearnBtn));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.db().skillTreeDB.buffSkillTreeLv, 2);

  // A learned node cannot be bought again, even by a stray call.
  g.skm().DisplaySkillDetail(0, SkillCate::Buff);
  EXPECT_EQ(g.skm().LearnSkill(2), 0);
}

TEST(SkillScreen, ResetAsksFirstNeedsItsCrystalsAndRefundsEveryLearnedNode) {
  {
    SkillWorld g(SkillWorld::Save());
    OpenSkills(g);
    ASSERT_TRUE(g.Tap(sui::kSkillResetBtn));
    EXPECT_FALSE(g.Shown(presentation_ui::kConfirmPopUp)) << "nothing to reset at level 1";
  }
  {
    DB db = SkillWorld::Save(3, 1, 2);
    db.statusDB.SetInventoryItemVal(Enum::INV::CRISTAL, 999);
    SkillWorld g(db);
    OpenSkills(g);
    ASSERT_TRUE(g.Tap(sui::kSkillResetBtn));
    ASSERT_TRUE(g.Shown(presentation_ui::kConfirmPopUp));
    EXPECT_EQ(g.TextOf(presentation_ui::kConfirmMsgTxt), Localize("UI_SkillResetMsg"));
    ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
    EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
    EXPECT_EQ(g.db().skillTreeDB, (SkillTreeDB{3, 1, 2}));
    EXPECT_EQ(g.stt().GetInventoryItemVal(Enum::INV::CRISTAL), 999);
  }
  {
    DB db = SkillWorld::Save(3, 1, 2);
    db.statusDB.SetInventoryItemVal(Enum::INV::CRISTAL, 1000);
    SkillWorld g(db);
    OpenSkills(g);
    ASSERT_TRUE(g.Tap(sui::kSkillResetBtn));
    ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
    EXPECT_EQ(g.Notice(), Localize("UI_SkillResetCompleteMsg"));
    EXPECT_EQ(g.db().skillTreeDB, (SkillTreeDB{1, 1, 1}));
    EXPECT_EQ(g.stt().GetInventoryItemVal(Enum::INV::CRISTAL), 0);
    EXPECT_EQ(g.stt().GetInventoryItemVal(Enum::INV::SKILLPOTION), 20) << "0 + 5 + 10 for attack, 0 + 5 for skip";
    EXPECT_TRUE(g.Shown(Node(SkillCate::Attack, 1) + "/" + sui::kNodeDim));
  }
}

TEST(SkillScreen, AnOlderSaveWithoutTheSkillRecordGetsOneAtLevelOne) {
  DB db = SkillWorld::Save();
  db.skillTreeDB = SkillTreeDB{};  // what an older save without the record reads as
  SkillWorld g(db);
  EXPECT_EQ(g.db().skillTreeDB, (SkillTreeDB{1, 1, 1}));
}

}  // namespace
}  // namespace dd::game

// The mushroom dictionary: the cost curve, the repairs of stored limits, the lock, buying and
// its refusals (not counted by the upgrade mission), the texts, the alert dot, and what a
// rebirth keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/save/db_json.h"
#include "game/status_manager.h"
#include "progression/alchemy_screens.h"
#include "progression/mushroom_manager.h"
#include "progression/reborn_manager.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace aui = alchemy_ui;

namespace {

// Dereferences the manager held by the global game object, so a world has to be started before
// this is called.
MushroomManager& Mrm() { return *GM::_->mrm.Get(); }

// Gives a path of the form window/child, so that a lookup finds the child inside the mushroom
// window.
std::string InWindow(const char* name) { return std::string(aui::kMushroomWindow) + "/" + name; }

// A game whose mushroom dictionary is open, with `mushrooms` of every kind.
void Unlocked(test::ProgressionWorld& g, int mushrooms) {
  // The saved flag is written first, then Unlock() is called. The lock test uses the same pair and
  // checks that the lock frame is gone after both.
  g.db().mushDB.isUnlock = true;
  Mrm().Unlock();
  // SetMsrArr adds to the count held instead of replacing it: the alert dot test calls it with 2
  // and then 1 to reach 3.
  for (int i = 0; i < Enum::MUSH_CNT; ++i) g.stt().SetMsrArr(i, mushrooms);
}

}  // namespace

TEST(MushroomPrice, FollowsTheCurveAndSaturates) {
  // Each listed price equals lv * lv / 2 + 1 with a half going up: level 3 gives 5.5, so 6, and
  // level 19 gives 181.5, so 182.
  const std::vector<std::pair<int, int>> cases{{0, 1},  {1, 2},    {2, 3},      {3, 6},      {4, 9},
                                               {5, 14}, {10, 51},  {19, 182},   {999, 499002}, {1000, 500001}};
  for (auto [lv, price] : cases) EXPECT_EQ(MushPrice(lv), price) << "level " << lv;
  // The curve would give about 5 * 10^11 here, far beyond an int, so the price stops at the
  // largest int.
  EXPECT_EQ(MushPrice(1'000'000), std::numeric_limits<int>::max()) << "a corrupt level never wraps the price";
}

TEST(MushroomLimits, RepairsStoredTopLevels) {
  // idx picks the mushroom, maxLv and lv are the values as stored, and the two want fields are
  // what the repair must leave.
  struct Case {
    int idx, maxLv, lv, wantMax, wantLv;
  };
  // The top is 20 for index 7 and 1000 for the others listed. A stored top of zero or above that
  // limit is replaced, and the level is then cut to the new top: 1000 and 35 become 20 and 20. A
  // smaller positive top such as 19 is kept.
  const std::vector<Case> cases{
      {7, 1000, 35, 20, 20},   {7, 0, 3, 20, 3},     {7, 20, 20, 20, 20}, {7, 19, 5, 19, 5},
      {0, 0, 12, 1000, 12},    {0, 5000, 1200, 1000, 1000}, {4, 1000, 999, 1000, 999}, {6, 500, 10, 500, 10},
      // A good top level leaves the level alone.
      {7, 19, 25, 19, 25},     {0, 500, 1200, 500, 1200},
  };
  for (const Case& c : cases) {
    // A new record for each case, so no repair carries over into the next one.
    MushDB m;
    m.Init();
    MushFormat(m, c.idx).MaxLv = c.maxLv;
    MushFormat(m, c.idx).Lv = c.lv;
    RepairMushLimits(m);
    EXPECT_EQ(MushFormat(m, c.idx).MaxLv, c.wantMax) << c.idx << " " << c.maxLv << " " << c.lv;
    EXPECT_EQ(MushFormat(m, c.idx).Lv, c.wantLv) << c.idx << " " << c.maxLv << " " << c.lv;
  }
}

TEST(MushroomScreen, ASavedCrewUpgradePastItsTopLoadsAtTwenty) {
  // Built unloaded, so that the edited save can be put in the store before Start() reads it.
  test::ProgressionWorld g(false);
  DB db;
  db.Init(true);
  db.mushDB.ms8_IncPopulation.MaxLv = 1000;
  db.mushDB.ms8_IncPopulation.Lv = 35;
  g.store.SetString(kDbStoreKey, DbToJsonText(db));
  g.Start();
  g.Frames(2);
  // The same repair as the first row of the limits table, reached here through loading a save.
  EXPECT_EQ(g.db().mushDB.ms8_IncPopulation.MaxLv, 20);
  EXPECT_EQ(g.db().mushDB.ms8_IncPopulation.Lv, 20);
}

TEST(MushroomScreen, LockedOnAFreshSaveUntilUnlocked) {
  test::ProgressionWorld g;
  // At level 0 the price is MushPrice(0), which is 1 for every kind.
  for (int i = 0; i < Enum::MUSH_CNT; ++i) EXPECT_EQ(MushFormat(g.db().mushDB, i).Price, 1) << i;
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(aui::kMenuMushroomBtn));
  EXPECT_TRUE(g.Shown(aui::kMushroomWindow));
  EXPECT_TRUE(g.Shown(InWindow(aui::kMushLockFrame)));
  // The lock frame itself takes the tap and answers with the unlock hint.
  ASSERT_TRUE(g.Tap(InWindow(aui::kMushLockFrame)));
  EXPECT_EQ(g.Warning(), Localize("UI_UnlockMushroomDicMsg"));

  // Even with mushrooms held, nothing is bought while the dictionary is locked.
  g.stt().SetMsrArr(0, 5);
  // Calls the manager directly, past the lock frame, to show that the lock is enforced in
  // UpgradeMush and not just by the screen.
  EXPECT_FALSE(Mrm().UpgradeMush(0));
  EXPECT_EQ(g.db().mushDB.ms1_UpgAttack.Lv, 0);
  EXPECT_EQ(g.stt().msrArr[0], 5);

  g.db().mushDB.isUnlock = true;
  Mrm().Unlock();
  EXPECT_FALSE(g.Shown(InWindow(aui::kMushLockFrame)));
  // The same 5 mushrooms now buy the level at price 1, so the earlier refusal came from the lock
  // and not from the price.
  EXPECT_TRUE(Mrm().UpgradeMush(0));
}

TEST(MushroomScreen, ThreeRunTimeLevelsCostSixAndAddNinetySeconds) {
  test::ProgressionWorld g;
  Unlocked(g, 0);
  // Levels 0, 1 and 2 cost 1 + 2 + 3 = 6, so the three purchases below leave exactly none.
  g.stt().SetMsrArr(4, 6);
  int announced = 0;
  // Counts upgrade events from before the first purchase, so one sent by any of the three would be
  // noticed.
  platform::Subscription s = GM::_->events.upgradeBought.Subscribe([&](const UpgradeFormat&) { ++announced; });
  Mrm().ShowPopUp();
  // The upgrade button buys for the selected mushroom, and the window opens on the first, so
  // number 4 has to be picked beforehand.
  ASSERT_TRUE(g.Tap(InWindow(aui::MushBtnName(4).c_str())));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.Tap(InWindow(aui::kMushUpgradeBtn)));
  EXPECT_EQ(g.db().mushDB.ms5_UpgIncTimer.Lv, 3);
  EXPECT_EQ(g.stt().msrArr[4], 0);
  // 30 seconds are there without any level, and each of the three levels adds 30 more.
  EXPECT_EQ(GM::_->sttm->ExtraIncTimer(), 30 + 90);
  EXPECT_EQ(announced, 0) << "mushroom levels are not upgrades of the upgrade mission";
  EXPECT_EQ(g.TextOf(InWindow(aui::kMushLvTxt)), "LV. 3");
  EXPECT_EQ(g.TextOf(InWindow(aui::kMushAbilityTxt)), Localize("UI_MiningTime") + " +90 => +120sec");

  // The fourth level costs 6; with none left the refusal changes nothing.
  ASSERT_TRUE(g.Tap(InWindow(aui::kMushUpgradeBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.db().mushDB.ms5_UpgIncTimer.Lv, 3);
  // The price turns red when fewer mushrooms are held than it asks for, here 0 against 6.
  EXPECT_NE(Mrm().upgradeBtn->label.find("<color=red>6</color>"), std::string::npos) << Mrm().upgradeBtn->label;
}

TEST(MushroomScreen, TheCrewUpgradeStopsAtTwenty) {
  test::ProgressionWorld g;
  Unlocked(g, 0);
  // One level below the top, so the first purchase reaches it and the second has to be refused.
  g.db().mushDB.ms8_IncPopulation.Lv = 19;
  // MushPrice(19) is 182 and MushPrice(20) is 201, so 1000 covers both and the second refusal can
  // only come from the top level.
  g.stt().SetMsrArr(7, 1000);
  EXPECT_TRUE(Mrm().UpgradeMush(7));
  EXPECT_EQ(g.db().mushDB.ms8_IncPopulation.Lv, 20);
  // A crew of 3 without upgrades, plus one for each of the 20 levels.
  EXPECT_EQ(GM::_->sttm->RawPopulation(), 3 + 20);
  const int left = g.stt().msrArr[7];
  // Removes earlier messages, so the warning read below belongs to the refused purchase.
  g.ClearPopUps();
  EXPECT_FALSE(Mrm().UpgradeMush(7));
  EXPECT_EQ(g.Warning(), Localize("UI_MaxLvMsg"));
  EXPECT_EQ(g.stt().msrArr[7], left);
  // No button picked mushroom 7 here, so the direct call also leaves the window showing that
  // mushroom's level.
  EXPECT_EQ(g.TextOf(InWindow(aui::kMushLvTxt)), "MAX");
}

TEST(MushroomScreen, AbilityTextsAndTheActiveBonusList) {
  test::ProgressionWorld g;
  Unlocked(g, 0);
  MushDB& m = g.db().mushDB;
  m.ms1_UpgAttack.Lv = 2;
  m.ms2_UpgMovSpeedPer.Lv = 3;
  m.ms4_UpgNextStageSkipPer.Lv = 1;
  m.ms5_UpgIncTimer.Lv = 1;
  // Each text gives the bonus now and at the next level, with the unit after the second number
  // only. Index 3 gains 0.1% a level and index 5 gains 0.5%.
  const std::vector<std::pair<int, std::string>> ability{
      {0, Localize("UI_Attack") + " +2 => +3"},
      {1, Localize("UI_MoveSpeed") + " +3 => +4%"},
      {3, Localize("UI_NextStageSkip") + " 0.1 => +0.2%"},
      {4, Localize("UI_MiningTime") + " +30 => +60sec"},
      {5, Localize("UI_IncChestSpawnPer") + " +0 => +0.5%"},
      {7, Localize("UI_IncPopulation") + " +0 => +1"},
  };
  for (const auto& [idx, text] : ability) EXPECT_EQ(Mrm().AbilityText(idx), text) << idx;
  // Kinds at level 0 are left out, the rest follow in index order with only their present value,
  // and each line ends with a newline.
  EXPECT_EQ(Mrm().BonusListText(), Localize("UI_Attack") + " +2\n" + Localize("UI_MoveSpeed") + " +3%\n" +
                                       Localize("UI_NextStageSkip") + " 0.1%\n" + Localize("UI_MiningTime") +
                                       " +30sec\n");
  // Nothing was picked before, so the window opens on the first mushroom. Its level 2 makes the
  // price on the button 3.
  Mrm().ShowPopUp();
  EXPECT_EQ(g.TextOf(InWindow(aui::kMushCntTxt)), Localize("UI_Ammount") + " : 0");
  EXPECT_EQ(g.TextOf(InWindow(aui::kMushNameTxt)), Localize("MUSH1"));
  EXPECT_EQ(Mrm().mushImg->sprite, "MUSH1");
  EXPECT_EQ(Mrm().mushBtns[0]->style.fill, MushroomManager::kSelectedColor);
  EXPECT_EQ(Mrm().mushBtns[1]->style.fill, MushroomManager::kUnselectedColor);
  EXPECT_EQ(Mrm().upgradeBtn->label, Localize("UI_Upgrade") + "\n<sprite name=MUSH1> <color=red>3</color>");
}

TEST(MushroomScreen, TheAlertDotFollowsTheMushroomsOnEveryGrant) {
  test::ProgressionWorld g;
  Unlocked(g, 0);
  // The dot is read after this event each time, so the test emits it by hand once the counts are
  // set.
  GM::_->events.itemsChanged.Emit();
  EXPECT_FALSE(g.On(aui::kMushroomAlertRedDot));
  g.db().mushDB.ms3_UpgBagStoragePer.Lv = 2;  // price 3
  g.stt().SetMsrArr(2, 2);
  GM::_->events.itemsChanged.Emit();
  EXPECT_FALSE(g.On(aui::kMushroomAlertRedDot));
  // Adds one to the two already held. Three equals the price, which is enough to light the dot.
  g.stt().SetMsrArr(2, 1);
  GM::_->events.itemsChanged.Emit();
  EXPECT_TRUE(g.On(aui::kMushroomAlertRedDot));
}

TEST(MushroomRebirth, KeepsTheLevelsAndTheUnlockButNotTheMushrooms) {
  DB db;
  db.Init(true);
  db.mushDB.isUnlock = true;
  db.mushDB.ms1_UpgAttack.Lv = 7;
  db.mushDB.ms8_IncPopulation.Lv = 4;
  // Every count is different from zero, so a single kind kept by mistake would show.
  db.statusDB.msrArr = {1, 2, 3, 4, 5, 6, 7, 8};
  db.statusDB.mushBox1 = 3;
  // Works on a plain save record, so no world is needed.
  ApplyRebirth(db, 0.5f, 0.4f, true);
  EXPECT_TRUE(db.mushDB.isUnlock);
  EXPECT_EQ(db.mushDB.ms1_UpgAttack.Lv, 7);
  EXPECT_EQ(db.mushDB.ms8_IncPopulation.Lv, 4);
  // Compared with eight zeros, so a list that was emptied instead of reset would fail too.
  EXPECT_EQ(db.statusDB.msrArr, std::vector<int>(8, 0));
  EXPECT_EQ(db.statusDB.mushBox1, 0);
}

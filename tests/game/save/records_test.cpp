/*
 * Checks the save records in memory, without any JSON: the values Init gives, the level-to-value
 * formulas, the repair of the shop lists, the best-floor total and the seconds since the last
 * save. Whole records are compared with == where possible, so a new member is covered once the
 * equality includes it. Several tests feed in wrong lengths or extreme numbers, as an old or
 * damaged save could, and expect a repaired or clamped result.
 */
#include "game/save/db.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/settings_store.h"

namespace dd::game {
namespace {

DB FreshDb(bool isPC = false) {
  DB db;
  db.Init(isPC);
  return db;
}

TEST(SaveRecords, NewGameDefaults) {
  const DB db = FreshDb();
  EXPECT_EQ(db.statusDB.oreTicket, 5);
  EXPECT_EQ(db.statusDB.treasureChest, 5);
  EXPECT_EQ(db.statusDB.fameLv, 1);
  EXPECT_EQ(db.statusDB.rscArr, std::vector<int>(9, 0));
  EXPECT_EQ(db.statusDB.matArr, std::vector<int>(8, 0));
  EXPECT_EQ(db.statusDB.msrArr, std::vector<int>(8, 0));
  // There are nine floors but only eight unlock flags, so one loop bound does not fit both lists.
  EXPECT_EQ(db.stageDB.bestFloorArr, std::vector<int>(9, 1));
  EXPECT_EQ(db.stageDB.isUnlockArr, (std::vector<bool>{true, false, false, false, false, false, false, false}));
  EXPECT_FLOAT_EQ(db.bgmVolume, 0.5f);
  EXPECT_FLOAT_EQ(db.sfxVolume, 0.4f);

  ASSERT_EQ(db.autoMiningDB.saveDts.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const auto& e = db.autoMiningDB.saveDts[static_cast<std::size_t>(i)];
    EXPECT_EQ(e.IsUnlock, i == 0 || i == 8);
    EXPECT_EQ(e.Lv, 1);
  }
  ASSERT_EQ(db.missionDB.saveDts.size(), 6u);
  ASSERT_EQ(db.proficiencyDB.saveDts.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ToInt(db.proficiencyDB.saveDts[static_cast<std::size_t>(i)].Type), i);
    EXPECT_EQ(db.proficiencyDB.saveDts[static_cast<std::size_t>(i)].Lv, 1);
  }
  EXPECT_EQ(db.oreBlessDB.saveDts, std::vector<OreBlessSaveData>(8));
  EXPECT_EQ(db.shopDB.IsAcceptFameSupplyArr.size(), 15u);
  EXPECT_EQ(db.shopDB.IsAcceptRebornSupplyArr.size(), 30u);
  // Checked by itself because the equality of mushroom upgrades skips PriceDef, so comparing whole
  // records would not catch a wrong value.
  EXPECT_EQ(db.mushDB.ms8_IncPopulation.PriceDef, 1);
}

TEST(SaveRecords, FameSupplyTimeDependsOnDesktopBuild) {
  EXPECT_EQ(FreshDb(false).shopDB.fameSupplyTime, 10);
  EXPECT_EQ(FreshDb(true).shopDB.fameSupplyTime, 5);
}

// Rebirth re-runs Init on the live record: nothing of the old game may survive in it.
TEST(SaveRecords, InitOnPlayedRecordGivesFreshDefaults) {
  DB db = FreshDb();
  db.rebornCnt = 4;
  // The list is left shorter than the nine entries of a new game, so Init must rebuild it; zeroing
  // the entries present would not be enough.
  db.statusDB.rscArr = {1, 2, 3};
  db.oreBlessDB.saveDts[2].abilityList.push_back({Enum::OREBLESS_ABT::ATK_PER, Enum::GRADE::MYTH, 0.3f});
  db.upgradeDB.upgAttack.Lv = 77;
  db.shopDB.IsAcceptRebornSupplyArr.assign(3, true);
  db.Init(false);
  EXPECT_EQ(db, FreshDb());
}

TEST(UpgradeFormat, ValueAndTopLevel) {
  auto timer = UpgradeFormatInt::Make(3000, Enum::INV::ORE2, 200, 30, 10);
  EXPECT_EQ(timer.Val(), 30);
  timer.Lv = 5;
  // The value is the base plus the unit times the level: 30 + 10 * 5 = 80, and 90 one level up.
  EXPECT_EQ(timer.Val(), 80);
  EXPECT_EQ(timer.GetNextVal(), 90);
  EXPECT_FALSE(timer.IsMax());
  timer.Lv = 3000;
  EXPECT_TRUE(timer.IsMax());

  // A damaged save cannot make the value wrap.
  timer.Lv = std::numeric_limits<int>::max();
  // 2147483647 * 10 + 30 does not fit an int, so the result is clamped to the upper limit, and
  // with a unit of -10 to the lower one.
  EXPECT_EQ(timer.Val(), std::numeric_limits<int>::max());
  timer.Unit = -10;
  EXPECT_EQ(timer.Val(), std::numeric_limits<int>::min());

  auto scale = UpgradeFormatFloat::Make(28, Enum::INV::LIGHTSTONE, 30, 1.2f, 0.1f);
  scale.Lv = 3;
  // Exact equality holds only while the expected value uses the same float operations as Val, so
  // regrouping the formula could break this by a rounding step.
  EXPECT_EQ(scale.Val(), 1.2f + 0.1f * 3.0f);
  EXPECT_EQ(scale.GetNextVal(), 1.2f + 0.1f * 4.0f);
}

TEST(UpgradeFormat, MushroomEqualityIgnoresInMemoryBasePrice) {
  auto a = UpgradeMushFormatInt::Make(20, Enum::MUSH::MUSH8, 1, 0, 1);
  auto b = a;
  b.PriceDef = 0;
  EXPECT_EQ(a, b);
  b.Price = 3;
  EXPECT_NE(a, b);
}

TEST(ShopDB, CheckNewDataErrRepairsOnlyWrongLengths) {
  struct Case {
    std::size_t fameLen, rebornLen;
    bool fameKept, rebornKept;
  };
  // Each list is judged alone: with 15/29 the first is kept and the second rebuilt. A list that is
  // too long is rebuilt as well, not cut down.
  const Case cases[] = {
      {0, 0, false, false}, {14, 31, false, false}, {15, 29, true, false}, {16, 30, false, true}, {15, 30, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fameLen << "/" << c.rebornLen);
    ShopDB shop;
    // Filled with true because a rebuilt list is all false, which makes kept and rebuilt lists
    // distinguishable.
    shop.IsAcceptFameSupplyArr.assign(c.fameLen, true);
    shop.IsAcceptRebornSupplyArr.assign(c.rebornLen, true);
    shop.CheckNewDataErr();
    EXPECT_EQ(shop.IsAcceptFameSupplyArr, std::vector<bool>(15, c.fameKept));
    EXPECT_EQ(shop.IsAcceptRebornSupplyArr, std::vector<bool>(30, c.rebornKept));
  }
}

TEST(StageDB, TotalBestFloorSumsAndSaturates) {
  StageDB stage;
  stage.Init();
  EXPECT_EQ(stage.GetTotalBestFloor(), 9);
  stage.bestFloorArr = {10, 20, 30};  // an older save with fewer mines
  // The sum runs over the entries present, 10 + 20 + 30, and does not assume nine.
  EXPECT_EQ(stage.GetTotalBestFloor(), 60);
  stage.bestFloorArr.assign(9, std::numeric_limits<int>::max());
  EXPECT_EQ(stage.GetTotalBestFloor(), std::numeric_limits<int>::max());
  stage.bestFloorArr.clear();
  EXPECT_EQ(stage.GetTotalBestFloor(), 0);
}

TEST(AutoMiningDB, PassedSecondsSinceLastSave) {
  constexpr std::int64_t kNow = 1'700'000'000;
  platform::MemorySettingsStore store;
  // With no stored time the result is 0; subtracting from zero would credit the player with the
  // whole clock value.
  EXPECT_EQ(AutoMiningDB::GetPassedSecData(store, kNow), 0);  // never saved
  // The cast loses nothing, since 1'700'000'000 is below the 32-bit limit of 2'147'483'647.
  store.SetInt(kPassedTimeStoreKey, static_cast<std::int32_t>(kNow));
  EXPECT_EQ(AutoMiningDB::GetPassedSecData(store, kNow), 0);  // right after a save
  EXPECT_EQ(AutoMiningDB::GetPassedSecData(store, kNow + 3600), 3600);
  // Reading the passed time leaves the key in place, so it can be asked for again.
  EXPECT_TRUE(store.HasKey(kPassedTimeStoreKey));
}

}  // namespace
}  // namespace dd::game

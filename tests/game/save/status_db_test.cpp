/*
 * Checks how the status record changes its counts when the rest of the game is replaced by
 * FakeStatusHooks. A test usually sets the hooks, takes a record from FreshStatus, writes through
 * a setter, then compares the stored field, the returned amount and what the hooks recorded. The
 * array setters and SetInventoryItemVal add a signed amount, while setters such as SetGoldCoin
 * replace the value. The hooks object supplies the bonuses and the game state as well as the
 * recording, so it is created before the first write that depends on it.
 */
#include "game/save/status_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "fake_status_hooks.h"
#include "platform/log.h"

namespace dd::game {
namespace {

using INV = Enum::INV;
using fakes::FakeStatusHooks;
constexpr int kMax = Enum::MAX_ITEM_CNT;
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

StatusDB FreshStatus() {
  StatusDB s;
  s.Init();
  return s;
}

// Hand-mined ore gains amount × (1 + bless + rebirth), so 10 × 1.25 = 12.5, which rounds to the
// even 12. Crystal uses (amount + extra) × (1 + rebirth): (10 + 3) × 1.5 = 19.5 becomes 20.
// Spending and automatic mining skip the bonus altogether.
TEST(StatusDB, GainBonusOnHandMinedResources) {
  struct Case {
    const char* name;
    int idx, val;
    bool isAutoMine;
    float bless, rebornOre;
    int extraCristal, added;
  };
  const Case cases[] = {
      {"bless and rebirth: 12.5 rounds to even", 0, 10, false, 0.15f, 0.1f, 0, 12},
      {"automatic mining adds unchanged", 0, 10, true, 0.15f, 0.1f, 0, 10},
      {"no bonus on spending", 0, -10, false, 0.15f, 0.1f, 0, -10},
      {"4.5 rounds to even", 2, 3, false, 0.5f, 0.0f, 0, 4},
      {"crystal: rebirth times amount plus extra, 19.5 to 20", 8, 10, false, 9.0f, 0.5f, 3, 20},
      {"crystal from automatic mining", 8, 10, true, 0.0f, 0.5f, 3, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStatusHooks hooks;
    hooks.blessByOre.fill(9.0f);  // other ores' blessings must not apply
    // Crystal, index 8, leaves every blessing at 9, so its expected 20 also proves that no ore
    // blessing reaches it.
    if (c.idx < 8) hooks.blessByOre[static_cast<std::size_t>(c.idx)] = c.bless;
    hooks.rebornOre = c.rebornOre;
    hooks.extraCristal = c.extraCristal;
    StatusDB s = FreshStatus();
    // Starting from 100 keeps the spending case clear of the floor at zero: 100 - 10 leaves 90.
    s.rscArr[static_cast<std::size_t>(c.idx)] = 100;
    EXPECT_EQ(s.SetRscArr(c.idx, c.val, c.isAutoMine), c.added);
    EXPECT_EQ(s.rscArr[static_cast<std::size_t>(c.idx)], 100 + c.added);
  }
}

TEST(StatusDB, ResourceAtCapShowsRedUntilBelowIt) {
  FakeStatusHooks hooks;
  StatusDB s = FreshStatus();
  s.rscArr[3] = kMax - 5;
  // The sum before clamping decides the colour. kMax - 5 + 10 passes the cap by 5, so the cell
  // stores kMax and the text is marked as over the cap.
  s.SetRscArr(3, 10, true);
  EXPECT_EQ(s.rscArr[3], kMax);
  s.SetRscArr(3, -1, true);
  s.SetRscArr(3, 1, false);  // reaching the cap exactly is not going over it
  ASSERT_EQ(hooks.rscTexts.size(), 3u);
  const bool red[] = {true, false, false};
  const int shown[] = {kMax, kMax - 1, kMax};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(hooks.rscTexts[i].idx, 3);
    EXPECT_EQ(hooks.rscTexts[i].value, shown[i]);
    EXPECT_EQ(hooks.rscTexts[i].overCap, red[i]);
  }
}

TEST(StatusDB, ArrayCellsFloorAtZeroAndRefreshSlotsOnlyInPlay) {
  FakeStatusHooks hooks;
  StatusDB s = FreshStatus();
  s.rscArr[0] = 5;
  s.matArr[1] = 5;
  s.msrArr[2] = 5;
  // The return value is the amount asked for, not the amount taken: the cell falls from 5 to 0,
  // yet the call returns -100.
  EXPECT_EQ(s.SetRscArr(0, -100, false), -100);
  EXPECT_EQ(s.SetMatArr(1, -100), -100);
  EXPECT_EQ(s.SetMsrArr(2, -100), -100);
  EXPECT_EQ(s.rscArr[0], 0);
  EXPECT_EQ(s.matArr[1], 0);
  EXPECT_EQ(s.msrArr[2], 0);
  // Only the mushroom array reports mushroom texts, and it reports the stored value after the
  // floor, hence the single pair of index 2 and value 0.
  EXPECT_EQ(hooks.mushTexts, (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(hooks.slotRefreshes, 0);

  hooks.state = GameState::PLAY;
  s.SetRscArr(0, 1, false);
  s.SetMatArr(0, 1);
  s.SetMsrArr(0, 1);
  // One refresh for each of the three array setters; the earlier writes outside PLAY added none.
  EXPECT_EQ(hooks.slotRefreshes, 3);
}

TEST(StatusDB, ShortArraysFromOlderSavesGrowOnWrite) {
  FakeStatusHooks hooks;
  StatusDB s;  // as read from a save without the arrays
  // Reading a cell that a short array lacks gives 0 and does not need the array to grow first.
  EXPECT_EQ(s.GetInventoryItemVal(INV::CRISTAL), 0);
  EXPECT_EQ(s.GetInventoryItemVal(INV::MUSH8), 0);
  EXPECT_EQ(s.SetRscArr(2, 5, true), 5);
  // Growth stops at the written index and fills the gap with zeros, so writing index 2 leaves
  // three cells rather than the full nine.
  EXPECT_EQ(s.rscArr, (std::vector<int>{0, 0, 5}));
  s.SetInventoryItemVal(INV::MAT8, 4);
  EXPECT_EQ(s.matArr, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 4}));

  // Indices that name no item change nothing.
  platform::LogCapture log(platform::LogLevel::Warning);
  // Each of the four writes names an index just outside its array's range or far beyond it. Each
  // returns 0, logs one warning and must not trigger growth; otherwise kIntMax would ask for a
  // huge array.
  EXPECT_EQ(s.SetRscArr(-1, 5, false), 0);
  EXPECT_EQ(s.SetRscArr(9, 5, false), 0);
  EXPECT_EQ(s.SetMatArr(8, 5), 0);
  EXPECT_EQ(s.SetMsrArr(kIntMax, 5), 0);
  EXPECT_EQ(s.rscArr.size(), 3u);
  EXPECT_TRUE(s.msrArr.empty());
  EXPECT_EQ(log.Count(platform::LogLevel::Warning), 4);
}

TEST(StatusDB, InventoryValuesReadTheirFields) {
  StatusDB s = FreshStatus();
  s.rscArr[8] = 80;
  s.matArr[0] = 90;
  s.msrArr[7] = 240;
  int* fields[] = {&s.oreTicket, &s.redTicket, &s.mushBox1, &s.mushBox2, &s.mushBox3, &s.oreChest,
                   &s.treasureChest, &s.skillPotion, &s.lightStone, &s.timePotion, &s.goldCoin};
  // The pointers follow the enum order from item 25 to item 35. A different number in each field
  // exposes two swapped cases, which equal values would hide.
  for (int i = 0; i < 11; ++i) *fields[i] = 1000 + i;
  EXPECT_EQ(s.GetInventoryItemVal(INV::CRISTAL), 80);
  EXPECT_EQ(s.GetInventoryItemVal(INV::MAT1), 90);
  EXPECT_EQ(s.GetInventoryItemVal(INV::MUSH8), 240);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(s.GetInventoryItemVal(static_cast<INV>(25 + i)), 1000 + i) << i;

  platform::LogCapture log(platform::LogLevel::Debug);
  // 36 is the first number after the last item. Unknown items yield the fixed marker -9999999
  // instead of 0, so callers can tell them from an empty count.
  EXPECT_EQ(s.GetInventoryItemVal(static_cast<INV>(36)), StatusDB::kUnknownItemVal);
  EXPECT_EQ(s.GetInventoryItemVal(static_cast<INV>(-1)), -9999999);
  EXPECT_TRUE(log.Contains("해당하는 아이템 타입이 없어서 찾을수가 없습니다"));
}

TEST(StatusDB, SpendingGemsCountsGoldPoints) {
  FakeStatusHooks hooks;
  StatusDB s = FreshStatus();
  s.goldCoin = 50;
  s.SetInventoryItemVal(INV::GOLDCOIN, -30);
  EXPECT_EQ(s.goldCoin, 20);
  EXPECT_EQ(s.goldPoint, 30);
  // Points grow by the full amount asked for. Only 20 coins are left here, but the spend of 30
  // still raises the points from 30 to 60.
  s.SetInventoryItemVal(INV::GOLDCOIN, -30);
  EXPECT_EQ(s.goldCoin, 0);
  EXPECT_EQ(s.goldPoint, 60);
  s.SetInventoryItemVal(INV::GOLDCOIN, 15);
  EXPECT_EQ(s.goldPoint, 60);
  EXPECT_EQ(hooks.goldCoinReports, (std::vector<int>{20, 0, 15}));
}

TEST(StatusDB, MushroomBoxesOnlyChangeThroughTheirProperties) {
  FakeStatusHooks hooks;
  StatusDB s = FreshStatus();
  s.SetInventoryItemVal(INV::MUSH_BOX1, 5);
  s.SetInventoryItemVal(INV::MUSH_BOX3, 5);
  // Comparing whole records shows that the ignored writes touched no other field either.
  EXPECT_EQ(s, FreshStatus());
  EXPECT_EQ(hooks.redDotRefreshes, 0);
  s.SetMushBox1(-2);
  EXPECT_EQ(s.mushBox1, 0);
  EXPECT_EQ(hooks.redDotRefreshes, 1);
}

TEST(StatusDB, SettersFloorAtZeroExceptFameLevel) {
  FakeStatusHooks hooks;
  StatusDB s = FreshStatus();
  s.SetOreTicket(-3);
  s.SetGoldCoin(-3);
  s.SetLightStone(-3);
  s.SetFameLv(-3);
  EXPECT_EQ(s.oreTicket, 0);
  EXPECT_EQ(s.goldCoin, 0);
  EXPECT_EQ(s.lightStone, 0);
  EXPECT_EQ(s.fameLv, -3);
  EXPECT_EQ(hooks.oreTicketTexts, std::vector<int>{0});
}

// Whatever is added, every count ends within [0, MAX_ITEM_CNT]; nothing wraps.
TEST(StatusDB, ExtremeAmountsSaturate) {
  FakeStatusHooks hooks;
  // Bonuses this large push kIntMax × 1e30 past the range of int and even of float, so the result
  // has to be limited before it is turned back into a count.
  hooks.blessByOre.fill(1e30f);
  hooks.rebornOre = 1e30f;
  hooks.extraCristal = kIntMax;
  for (int held : {0, kMax, kIntMax}) {
    for (int val : {kIntMax, kIntMin, kMax, -kMax}) {
      SCOPED_TRACE(::testing::Message() << held << " + " << val);
      StatusDB s = FreshStatus();
      s.rscArr.assign(9, held);
      s.matArr.assign(8, held);
      s.msrArr.assign(8, held);
      for (int* f : {&s.oreTicket, &s.redTicket, &s.mushBox1, &s.mushBox2, &s.mushBox3, &s.oreChest,
                     &s.treasureChest, &s.skillPotion, &s.lightStone, &s.timePotion, &s.goldCoin, &s.goldPoint})
        *f = held;
      for (INV item : Enum::GetEnumINVArr()) s.SetInventoryItemVal(item, val);
      for (int i = 0; i <= 35; ++i) {
        const INV item = static_cast<INV>(i);
        const int got = s.GetInventoryItemVal(item);
        const bool box = item == INV::MUSH_BOX1 || item == INV::MUSH_BOX2 || item == INV::MUSH_BOX3;
        // Potions and light stones are only capped on this path; they may go below 0 but never wrap.
        const bool capOnly = item == INV::SKILLPOTION || item == INV::LIGHTSTONE || item == INV::TIMEPOTION;
        if (box) {
          EXPECT_EQ(got, held) << i;
        } else if (capOnly) {
          // The expected sum is formed in 64 bits, because kIntMax + kIntMax would overflow an int
          // in the test itself.
          EXPECT_EQ(got, std::min<std::int64_t>(kMax, static_cast<std::int64_t>(held) + val)) << i;
        } else {
          EXPECT_GE(got, 0) << i;
          EXPECT_LE(got, kMax) << i;
        }
      }
      // Only spending moves the gold points. After a gain they would still hold kIntMax in the
      // last round, so the range is checked for negative amounts alone.
      if (val < 0) {
        EXPECT_GE(s.goldPoint, 0);
        EXPECT_LE(s.goldPoint, kMax);
      }
    }
  }
}

TEST(StatusDB, TopBarRefreshShowsEveryCell) {
  FakeStatusHooks hooks;
  StatusDB s = FreshStatus();
  s.rscArr[8] = kMax;
  s.msrArr[7] = 3;
  s.UpdateAllTopUIAtHome();
  ASSERT_EQ(hooks.rscTexts.size(), 9u);
  ASSERT_EQ(hooks.mushTexts.size(), 8u);
  EXPECT_EQ(hooks.rscTexts[8].value, kMax);
  // On a full refresh a cell that holds exactly kMax is marked as over the cap, unlike a write
  // that lands exactly on it.
  EXPECT_TRUE(hooks.rscTexts[8].overCap);
  EXPECT_FALSE(hooks.rscTexts[0].overCap);
  EXPECT_EQ(hooks.mushTexts[7], (std::pair<int, int>{7, 3}));
}

}  // namespace
}  // namespace dd::game

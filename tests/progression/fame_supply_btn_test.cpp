// The fame supply list, its buttons and the reset clock.
#include <gtest/gtest.h>

#include <climits>

#include "game/game_data.h"
#include "game/presentation_screens.h"
#include "game/assets.h"
#include "game/localize_hook.h"
#include "game/reward_ui_manager.h"
#include "progression/fame_screens.h"
#include "progression/fame_supply_btn.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace fui = fame_ui;
using RWD = Enum::RWD;

namespace {
std::string L(const std::string& key) { return Localize(key); }
}  // namespace

TEST(FameSupply, TheShippedListOpensEverySecondLevel) {
  const FameSupplyTable& t = FameSupply();
  ASSERT_EQ(t.entries.size(), 15u);
  EXPECT_EQ(t.resetSeconds, 43200);
  EXPECT_EQ(t.entries[0], (FameSupplyEntry{2, RWD::GOLDCOIN, 2}));
  EXPECT_EQ(t.entries[9], (FameSupplyEntry{20, RWD::CRISTAL, 1000}));
  EXPECT_EQ(t.entries[14], (FameSupplyEntry{30, RWD::CRISTAL, 3000}));
  // The loop fixes the whole ladder at 2 × i + 2, so index 9 opens at 20 and index 14 at 30, in
  // step with the entries checked above. An added or reordered row breaks it.
  for (std::size_t i = 0; i < t.entries.size(); ++i) EXPECT_EQ(t.entries[i].unlockedLv, 2 * static_cast<int>(i) + 2);

  EXPECT_THROW(ParseFameSupplyTable(R"({"resetSeconds": 10, "fameSupply": []})"), GameDataError);
  EXPECT_THROW(ParseFameSupplyTable(R"({"resetSeconds": 10, "fameSupply": [{"fameLv": 2, "reward": "GEM", "count": 1}]})"),
               GameDataError);
}

TEST(FameSupply, TheClockResetsTheClaimsAndCatchesUpOnTheTimeAway) {
  ShopDB shop;
  shop.Init(true);
  EXPECT_EQ(shop.fameSupplyTime, 5);
  shop.IsAcceptFameSupplyArr[3] = true;
  // A fresh clock holds 5, so four ticks bring it to 1 without a reset. The fifth returns true,
  // clears the claims and refills the count from the period passed in.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(TickFameSupplyTimer(shop, 43200));
  EXPECT_TRUE(shop.IsAcceptFameSupplyArr[3]);
  EXPECT_TRUE(TickFameSupplyTimer(shop, 43200));
  EXPECT_FALSE(shop.IsAcceptFameSupplyArr[3]);
  EXPECT_EQ(shop.fameSupplyTime, 43200);

  // Time away is subtracted directly, 43200 - 200 = 43000. The next call passes more than those
  // 43000 seconds, and the count stops at 1.
  CatchUpFameSupplyTimer(shop, 200);
  EXPECT_EQ(shop.fameSupplyTime, 43000);
  CatchUpFameSupplyTimer(shop, 50000);
  EXPECT_EQ(shop.fameSupplyTime, 1) << "away longer than was left: the reset comes on the next tick";
  // Taking one from INT_MIN is signed overflow, which C++ leaves undefined.
  shop.fameSupplyTime = INT_MIN;
  EXPECT_TRUE(TickFameSupplyTimer(shop, 43200)) << "a broken count resets instead of wrapping";
}

TEST(FameSupply, AButtonOpensWithTheLevelAndIsClaimedOnce) {
  test::ProgressionWorld g;
  platform::GameObject* o = CreateScreen(g.world, fui::kPackage, fui::kFameSupplyBtn);
  ASSERT_NE(o, nullptr);
  auto& btn = o->AddComponent<FameSupplyBtn>();
  const FameSupplyEntry& e = FameSupply().entries[0];
  btn.Init(0, e.unlockedLv, e.rwdType, e.rwdCnt);
  EXPECT_EQ(btn.unlockTxt.Get()->GetText(), L("UI_Fame") + " Lv2");
  EXPECT_EQ(btn.itemTxt.Get()->GetText(), "<sprite name=GOLDCOIN>\n2");
  EXPECT_TRUE(btn.lockedPanel.Get()->ActiveSelf()) << "fame level 1 < 2";
  EXPECT_FALSE(btn.redDot.Get()->ActiveSelf());
  EXPECT_FALSE(btn.adIcon.Get()->ActiveSelf()) << "no adverts on the desktop";
  const int gems = g.stt().GoldCoin();
  // The click itself goes through on a locked entry; the refusal shows only in the unchanged
  // balance.
  ASSERT_TRUE(btn.btn.Get()->Click());
  EXPECT_EQ(g.stt().GoldCoin(), gems) << "locked";

  g.stt().SetFameLv(2);
  // The test redraws by hand after raising the level, so the panel and dot checks do not depend on
  // SetFameLv refreshing the button.
  btn.UpdateUI();
  EXPECT_FALSE(btn.lockedPanel.Get()->ActiveSelf());
  EXPECT_TRUE(btn.redDot.Get()->ActiveSelf());
  ASSERT_TRUE(btn.btn.Get()->Click());
  EXPECT_EQ(g.stt().GoldCoin(), gems + 2);
  EXPECT_TRUE(g.db().shopDB.IsAcceptFameSupplyArr[0]);
  EXPECT_FALSE(g.db().shopDB.IsAcceptFameSupplyArr[10]) << "claiming id 0 leaves id 10 alone";
  EXPECT_FALSE(btn.btn.Get()->interactable);
  EXPECT_FALSE(btn.redDot.Get()->ActiveSelf());
  // The button is no longer interactable, so the handler is called directly. This proves that the
  // claim is refused by the handler too, not just by the disabled button.
  btn.OnClickRewardItemBtn();
  EXPECT_EQ(g.stt().GoldCoin(), gems + 2) << "claimed once";
}

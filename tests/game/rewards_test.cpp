// Granting rewards through the reward pop-up, the run's tally, and the bonus drops of blocks.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/drop_item_manager.h"
#include "game/localize_hook.h"
#include "game/reward_ui_manager.h"
#include "game/stage_manager.h"
#include "game/status_manager.h"
#include "platform/random.h"
#include "game/support/game_fixture.h"

using namespace dd;
using namespace dd::game;

namespace {

using RWD = Enum::RWD;

// Holds a loaded game and shortcuts to its data. The pop-up pointer is taken only after loading
// and two frames, since the managers do not exist earlier, and it is good only while this scene
// stays loaded.
struct Scene {
  Scene() {
    g.Load();
    g.Frames(2);
    rwm = GM::_->rwm.Get();
  }
  StatusDB& stt() { return DM::_->DB()->statusDB; }
  DB& db() { return *DM::_->DB(); }
  // A reward without a slot, such as NONE, counts as not shown instead of failing.
  bool Shown(RWD r) const {
    const RewardSlotUI* s = rwm->Slot(r);
    return s && s->obj.Get() && s->obj->ActiveSelf();
  }
  // There is no null check here, so the reward must have a slot; NONE would not do.
  std::string CountText(RWD r) const { return rwm->Slot(r)->cntTxt->GetText(); }
  // The result follows the order of the slots, which is that of the reward enum and not the order
  // in which rewards were granted.
  std::vector<RWD> ShownSlots() const {
    std::vector<RWD> out;
    for (const auto& s : rwm->rewardSlotUIArr)
      if (s.obj->ActiveSelf()) out.push_back(s.rwdType);
    return out;
  }

  test::GameWorld g;
  RewardUIManager* rwm = nullptr;
};

}  // namespace

TEST(RewardPopUp, OneSlotPerRewardAndNoneNeverShows) {
  Scene s;
  ASSERT_NE(s.rwm, nullptr);
  ASSERT_EQ(s.rwm->rewardSlotUIArr.size(), static_cast<std::size_t>(RewardUIManager::SLOT_CNT));
  EXPECT_EQ(s.rwm->rewardSlotUIArr[ToInt(RWD::FAME)].rwdType, RWD::FAME);
  // The array ends with an entry for NONE, yet looking NONE up gives null, so nothing can be shown
  // through it.
  EXPECT_EQ(s.rwm->rewardSlotUIArr.back().rwdType, RWD::NONE);
  EXPECT_EQ(s.rwm->Slot(RWD::NONE), nullptr);
  EXPECT_EQ(s.rwm->GetRewardItemSprite(RWD::ORE3), "ORE3");
  EXPECT_EQ(s.rwm->GetRewardItemSprite(RWD::NONE), "");
  EXPECT_TRUE(s.ShownSlots().empty());
}

TEST(RewardPopUp, ShowRewardGrantsEachKindAndShowsWhatWasAdded) {
  Scene s;
  s.db().rebornDB.upgIncOrePer.Lv = 5;       // ores +50 %
  s.db().transcendDB.upgIncFame.Lv = 2;      // fame +2 per grant
  const int tickets = s.stt().OreTicket();
  // The list mixes plain counts, two kinds with bonuses, one that has no count, and three entries
  // that must be ignored: NONE, an amount of zero and a negative amount. The ore becomes 10 x 1.5
  // = 15, and the fame 10 + 2 = 12.
  s.rwm->ShowReward({{RWD::ORE1, 10},
                     {RWD::MAT2, 4},
                     {RWD::MUSH3, 2},
                     {RWD::ORE_TICKET, 3},
                     {RWD::MUSH_BOX2, 2},
                     {RWD::LIGHTSTONE, 6},
                     {RWD::GOLDCOIN, 7},
                     {RWD::FAME, 10},
                     {RWD::REMOVE_ADS, 1},
                     {RWD::NONE, 5},
                     {RWD::TREASURE_CHEST, 0},
                     {RWD::RED_TICKET, -3}},
                    false);
  EXPECT_TRUE(s.rwm->IsOpen());

  struct Want {
    RWD rwd;
    int held;
    const char* shown;
  };
  // The slot shows what this grant added, not what is held: with 5 tickets before, the stock reads
  // 8 and the slot 3.
  for (const Want& w : {Want{RWD::ORE1, 15, "15"}, Want{RWD::MAT2, 4, "4"}, Want{RWD::MUSH3, 2, "2"},
                        Want{RWD::ORE_TICKET, tickets + 3, "3"}, Want{RWD::MUSH_BOX2, 2, "2"},
                        Want{RWD::LIGHTSTONE, 6, "6"}, Want{RWD::GOLDCOIN, 7, "7"}}) {
    SCOPED_TRACE(std::string(RewardEnumName(w.rwd)));
    // The cast relies on rewards and inventory items sharing their numbers. Fame is read through
    // its own accessor below.
    EXPECT_EQ(s.stt().GetInventoryItemVal(static_cast<Enum::INV>(ToInt(w.rwd))), w.held);
    EXPECT_TRUE(s.Shown(w.rwd));
    EXPECT_EQ(s.CountText(w.rwd), w.shown);
  }
  EXPECT_EQ(s.stt().Fame(), 12) << "fame 10 plus the fame bonus 2";
  EXPECT_EQ(s.CountText(RWD::FAME), "12");
  EXPECT_TRUE(s.Shown(RWD::REMOVE_ADS)) << "shown, though nothing is counted";
  // The pop-up only displays this reward; granting it does not switch the shop flag.
  EXPECT_FALSE(s.db().shopDB.isRemoveAds);
  EXPECT_FALSE(s.Shown(RWD::TREASURE_CHEST));
  EXPECT_FALSE(s.Shown(RWD::RED_TICKET));
  EXPECT_EQ(s.stt().RedTicket(), 0);
  // Seven counted kinds from the table above, plus fame and the ad removal.
  EXPECT_EQ(s.ShownSlots().size(), 9u);

  // Automatic mining brings its own bonuses: the amount is added unchanged.
  s.rwm->OnClickDimScreenBtn();
  s.rwm->ShowReward({{RWD::ORE1, 10}}, true);
  // 15 + 10: with the flag set, the +50 % is not applied a second time.
  EXPECT_EQ(s.stt().RscArr()[0], 25);
  EXPECT_EQ(s.CountText(RWD::ORE1), "10");
}

TEST(RewardPopUp, ARewardWhileOpenAddsToTheShownCounts) {
  Scene s;
  s.rwm->ShowReward({{RWD::ORE_TICKET, 2}}, false);
  s.rwm->ShowReward({{RWD::ORE_TICKET, 3}, {RWD::MAT1, 1}}, false);
  EXPECT_EQ(s.CountText(RWD::ORE_TICKET), "5");
  EXPECT_EQ(s.CountText(RWD::MAT1), "1");
  EXPECT_EQ(s.rwm->Slot(RWD::ORE_TICKET)->popAnim->Restarts(), 2) << "each grant pops the slot again";
  // The scene starts with 5 tickets, and the two grants add 2 and 3.
  EXPECT_EQ(s.stt().OreTicket(), 10);

  // Once closed, the next reward starts from empty slots.
  s.rwm->OnClickDimScreenBtn();
  EXPECT_FALSE(s.rwm->IsOpen());
  s.rwm->ShowReward({{RWD::ORE_TICKET, 1}}, false);
  EXPECT_EQ(s.CountText(RWD::ORE_TICKET), "1");
  EXPECT_FALSE(s.Shown(RWD::MAT1));
}

TEST(RewardPopUp, CountsStopAtTheCapAndNeverWrap) {
  struct Case {
    RWD rwd;
    int before;
    int n;
  };
  // The amounts are chosen to pass the cap in different ways: just over it, by a sum that would
  // overflow an int (10 + INT_MAX), from a stock already at the cap, and for fame, which also has
  // a bonus to add.
  for (const Case& c : {Case{RWD::GOLDCOIN, Enum::MAX_ITEM_CNT - 5, 100}, Case{RWD::LIGHTSTONE, 10, INT_MAX},
                        Case{RWD::ORE_CHEST, Enum::MAX_ITEM_CNT, INT_MAX}, Case{RWD::FAME, 5, INT_MAX}}) {
    SCOPED_TRACE(std::string(RewardEnumName(c.rwd)));
    // A new scene for each case keeps the stock of one from counting in the next.
    Scene s;
    StatusDB& st = s.stt();
    // This fills the stock without opening the pop-up, so the slot counts start empty.
    GrantReward(st, c.rwd, c.before, false);
    s.rwm->ShowReward({{c.rwd, c.n}}, false);
    const int held = c.rwd == RWD::FAME ? st.Fame() : st.GetInventoryItemVal(static_cast<Enum::INV>(ToInt(c.rwd)));
    EXPECT_EQ(held, Enum::MAX_ITEM_CNT);
  }
  // A count that another path carried past the cap is not lowered by a reward.
  Scene s;
  // The setter does not apply the cap, so it can build a stock above it. A grant must then neither
  // add to it nor cut it back to the cap.
  s.stt().SetGoldCoin(Enum::MAX_ITEM_CNT + 50);
  s.rwm->ShowReward({{RWD::GOLDCOIN, 1}}, false);
  EXPECT_EQ(s.stt().GoldCoin(), Enum::MAX_ITEM_CNT + 50);
}

TEST(RewardPopUp, GameoverTallyIsShownAndGrantsNothing) {
  Scene s;
  const StatusDB before = s.stt();
  std::vector<int> tally(Enum::RWD_CNT, 0);
  tally[ToInt(RWD::ORE2)] = 40;
  tally[ToInt(RWD::ORE_TICKET)] = 1;
  tally[ToInt(RWD::ORE_CHEST)] = 11;
  tally.back() = 4;  // the cell past the rewards has no slot to show
  s.rwm->ShowReward({{RWD::MAT5, 1}}, false);  // an earlier pop-up is reset
  // The snapshot is taken after the material was granted, so any later difference could come only
  // from the tally.
  const StatusDB afterReward = s.stt();
  s.rwm->ShowGameoverReward(tally);
  // The material from the earlier pop-up is gone, and cells holding zero show no slot.
  EXPECT_EQ(s.ShownSlots(), (std::vector<RWD>{RWD::ORE2, RWD::ORE_TICKET, RWD::ORE_CHEST}));
  EXPECT_EQ(s.CountText(RWD::ORE_CHEST), "11");
  EXPECT_EQ(s.stt(), afterReward);
  // This makes sure the comparison can see a grant at all; without it the equality above would
  // prove little.
  EXPECT_NE(afterReward, before);

  // A short tally is fine too.
  s.rwm->ShowGameoverReward({0, 3});
  // Cells are matched to rewards by index, so the 3 in cell 1 is ORE2 and the missing cells count
  // as nothing.
  EXPECT_EQ(s.ShownSlots(), (std::vector<RWD>{RWD::ORE2}));
}

// ---- bonus drops ----

namespace {

// max is the exclusive upper end of the draw. A fixed row ignores the floor and wins on a draw of
// 0 alone. An ordinary row with max 1000 wins on floor 30 with draws 0 to 30, 31 in 1000.
struct Row {
  RWD rwd;
  int max;
  bool fixed;
};
// The drop table in its roll order.
const std::vector<Row> kTable{
    {RWD::CRISTAL, 1000, false},   {RWD::MUSH1, 10000, false},    {RWD::MUSH2, 10000, false},
    {RWD::MUSH3, 10000, false},    {RWD::MUSH4, 10000, false},    {RWD::MUSH5, 10000, false},
    {RWD::MUSH6, 10000, false},    {RWD::MUSH7, 100000, false},   {RWD::MUSH8, 10000000, false},
    {RWD::MAT1, 1000, false},      {RWD::MAT2, 1000, false},      {RWD::MAT3, 1000, false},
    {RWD::MAT4, 1000, false},      {RWD::MAT5, 10000, false},     {RWD::MAT6, 100000, false},
    {RWD::MAT7, 1000000, false},   {RWD::MAT8, 10000000, false},  {RWD::GOLDCOIN, 2000, true},
};

// What one drop on `floor` gives, replaying the draws of a copy of the game's generator: a
// candidate wins when its draw is at most the floor (0 for the gem), then one winner is picked.
RWD Expected(platform::Random replay, int floor) {
  // The generator arrives by value, so the replay does not advance the game's own.
  std::vector<RWD> winners;
  // Each row draws once, even when an earlier one has already won. The row order and the number of
  // draws must match the game's, or this drop and the ones after it would go out of step.
  for (const Row& r : kTable)
    if (replay.Range(0, r.max) <= (r.fixed ? 0 : floor)) winners.push_back(r.rwd);
  // Without a winner no pick is drawn, so a failed drop uses one draw fewer than a successful one.
  if (winners.empty()) return RWD::NONE;
  // Each winner has the same chance here, however rare its own row is. A single winner still costs
  // this draw.
  return winners[static_cast<std::size_t>(replay.Range(0, static_cast<int>(winners.size())))];
}

// Fit only for rewards that have an inventory cell, which holds for each row of the table.
int Held(const StatusDB& st, RWD r) { return st.GetInventoryItemVal(static_cast<Enum::INV>(ToInt(r))); }

platform::GameObject* ActiveGroup(test::GameWorld& g) { return g.world.FindAny("DropMsgActiveGroup"); }

}  // namespace

TEST(BonusDrop, FollowsTheThresholdRuleAndGrantsOneUnit) {
  Scene s;
  s.db().upgradeDB.upgIncCristal.Lv = 2;  // a dropped crystal comes with 2 more
  DropItemManager* dim = GM::_->dim.Get();
  ASSERT_NE(dim, nullptr);
  int drops = 0;
  for (int floor : {0, 1, 30, 400}) {
    for (int i = 0; i < 400; ++i) {
      // The prediction must come before the drop, which moves the generator on.
      const RWD want = Expected(s.g.random, floor);
      const int before = want == RWD::NONE ? 0 : Held(s.stt(), want);
      ASSERT_EQ(dim->DropBonusItemOnFloor(floor), want) << "floor " << floor << ", drop " << i;
      if (want == RWD::NONE) continue;
      ++drops;
      // One unit, except for a crystal, where the upgrade makes it 1 + 2 = 3.
      EXPECT_EQ(Held(s.stt(), want) - before, want == RWD::CRISTAL ? 3 : 1);
    }
  }
  // Guards against a loop that passes because hardly anything dropped. On floor 400 five rows win
  // with 401 of 1000 draws each, so about nine drops in ten succeed there alone.
  EXPECT_GT(drops, 100);
}

TEST(BonusDrop, EdgeFloorsOfTheTable) {
  Scene s;
  DropItemManager* dim = GM::_->dim.Get();
  // On floor 999 every candidate drawn in [0, 1000) wins, so a drop never fails.
  for (int i = 0; i < 50; ++i) EXPECT_NE(dim->DropBonusItemOnFloor(999), RWD::NONE);
  // The gem's fixed chance ignores the floor: with floor -1 nothing else can win, and the gem
  // wins exactly when its draw is 0.
  int gems = 0;
  // The gem wins about once in 2000 drops, so 4000 tries give it a fair chance to appear. The
  // comparison with the replay holds even if it does not.
  for (int i = 0; i < 4000; ++i) {
    const RWD want = Expected(s.g.random, -1);
    const RWD got = dim->DropBonusItemOnFloor(-1);
    ASSERT_EQ(got, want);
    ASSERT_TRUE(got == RWD::NONE || got == RWD::GOLDCOIN);
    gems += got == RWD::GOLDCOIN;
  }
  // Each win adds exactly one gem to a stock that started empty.
  EXPECT_EQ(s.stt().GoldCoin(), gems);
}

TEST(BonusDrop, ReadsTheStageAndNothingDropsInTheChallengeMine) {
  Scene s;
  StageManager* stage = GM::_->stgm.Get();
  if (stage == nullptr) GTEST_SKIP() << "no stage manager in this scene";
  DropItemManager* dim = GM::_->dim.Get();
  const StatusDB before = s.stt();
  stage->SetOreType(Enum::RSC::CRISTAL);
  // Floor 999 would make each drop succeed in an ore mine, so an unchanged stock can only be due
  // to the mine's type.
  stage->SetFloor(999);
  for (int i = 0; i < 100; ++i) dim->DropBonusItem();
  EXPECT_EQ(s.stt(), before);
  EXPECT_TRUE(ActiveGroup(s.g)->Children().empty());

  // The floor is still 999; only the type changes, which makes this the counterpart of the loop
  // above.
  stage->SetOreType(Enum::RSC::ORE2);
  dim->DropBonusItem();
  EXPECT_NE(s.stt(), before) << "floor 999 of an ore mine always drops";
}

TEST(BonusDrop, MessageBarShowsForTwoSecondsOfGameTime) {
  Scene s;
  DropItemManager* dim = GM::_->dim.Get();
  const RWD won = dim->DropBonusItemOnFloor(999);
  platform::GameObject* shown = ActiveGroup(s.g);
  ASSERT_EQ(shown->Children().size(), 1u);
  platform::GameObject* bar = shown->Children().front().get();
  EXPECT_TRUE(bar->ActiveSelf());
  const std::string name(RewardEnumName(won));
  EXPECT_EQ(bar->GetComponentInChildren<platform::ui::Text>()->GetText(),
            "<sprite name=" + name + "> " + Localize(name) + " " + Localize("UI_DropItemMsg"));

  s.g.world.SetTimeScale(0.0f);  // paused: the bar stays
  // Three seconds is longer than the bar's two, so a timer on real time would hide it here.
  s.g.RealSeconds(3);
  EXPECT_TRUE(bar->ActiveSelf());
  s.g.world.SetTimeScale(1.0f);
  // None of the pause counts: 1.9 s of game time leaves the bar up, and 0.2 s more takes it to 2.1
  // s, past its end.
  s.g.RealSeconds(1.9);
  EXPECT_TRUE(bar->ActiveSelf());
  s.g.RealSeconds(0.2);
  EXPECT_FALSE(bar->ActiveSelf());
  EXPECT_TRUE(shown->Children().empty());
  // The bar is moved to the inactive group, not destroyed, so that a later message can use it
  // again.
  EXPECT_EQ(bar->Parent(), s.g.world.FindAny("DropMsgInActiveGroup"));
}

TEST(BonusDrop, AReusedBarIsNotHiddenByItsEarlierMessage) {
  Scene s;
  DropItemManager* dim = GM::_->dim.Get();
  const std::size_t bars = dim->Bars().size();
  // With a single bar there would be no other message to outlive, and the test could not tell the
  // two timers apart.
  ASSERT_GE(bars, 2u);
  platform::GameObject* shown = ActiveGroup(s.g);
  // Floor 999 makes each call show a message, so this puts every bar on screen at the same moment,
  // with the first one used at the front.
  for (std::size_t i = 0; i < bars; ++i) dim->DropBonusItemOnFloor(999);
  platform::GameObject* oldest = shown->Children().front().get();
  s.g.RealSeconds(1.0);
  dim->DropBonusItemOnFloor(999);  // every bar is on screen: the oldest is taken back
  ASSERT_EQ(shown->Children().size(), bars);
  // The reused bar goes to the end of the group, which keeps the children in order of age and the
  // front one next to be taken.
  EXPECT_EQ(shown->Children().back().get(), oldest);

  // The first messages are now 2.2 s old, the reused bar's new one only 1.2 s. The hide left over
  // from its first message must not act on it.
  s.g.RealSeconds(1.2);  // the first messages are over, the reused bar's own is not
  EXPECT_TRUE(oldest->ActiveSelf());
  EXPECT_EQ(shown->Children().size(), 1u);
  // Now the new message is 2.2 s old too, and its own timer has hidden the bar.
  s.g.RealSeconds(1.0);
  EXPECT_FALSE(oldest->ActiveSelf());
  EXPECT_TRUE(shown->Children().empty());
}

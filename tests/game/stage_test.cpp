// Stage selection and the ore field: block values by floor, the grid, chest and skip rolls on
// their thresholds, the ticket countdown with time away, unlocking and entering a mine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/localization.h"
#include "game/save/db_json.h"
#include "game/support/run_fixture.h"
#include "game/support/seed_search.h"
#include "platform/settings_store.h"

using namespace dd;
using namespace dd::game;
using dd::game::test::RunWorld;
using dd::game::test::SeedWhere;

TEST(StageField, BlockValuesByFloor) {
  struct Case {
    int floor, hp, cnt;
  };
  // Health grows by 100 a floor up to floor 100 and by 200 a floor after it: floor 101 gives 10000
  // + 200, and floor 1000 gives 10000 + 900 × 200 = 190000. Floor 2000000000 would pass the int
  // range and stops at its maximum. The block count equals the floor but never exceeds 100.
  for (Case c : {Case{1, 100, 1}, Case{2, 200, 2}, Case{100, 10000, 100}, Case{101, 10200, 100},
                 Case{1000, 190000, 100}, Case{2000000000, 2147483647, 100}}) {
    auto [hp, cnt] = StageManager::FloorOreValues(c.floor);
    EXPECT_EQ(hp, c.hp) << "floor " << c.floor;
    EXPECT_EQ(cnt, c.cnt) << "floor " << c.floor;
  }
}

TEST(StageField, GridLeavesTheHomeAreaFreeAndIsLaidOutAfreshEachFloor) {
  RunWorld g;
  StageManager& s = g.stage();
  // Emptied first, so that the count below comes from this one layout.
  s.orePosList.clear();
  s.InitOrePosList(s.oreAreaInterval);
  ASSERT_EQ(s.orePosList.size(), 112u) << "11 x 11 points less the 3 x 3 around home";
  for (platform::Vec2 p : s.orePosList) {
    // The y axis points up, so the top left corner holds the larger y and the vertical test runs
    // from the bottom right corner to the top left one.
    bool inner = s.innerTopLeft.x <= p.x && p.x <= s.innerBottomRight.x && s.innerBottomRight.y <= p.y &&
                 p.y <= s.innerTopLeft.y;
    EXPECT_FALSE(inner) << p.x << "," << p.y;
  }

  s.SetFloor(3);
  // The second pass runs on a field that already has blocks. Counting 3 blocks and 109 free points
  // again shows that both were rebuilt and not added to.
  for (int floor = 0; floor < 2; ++floor) {
    s.StartRoutine(s.CoUpdateAndCreateOre(s.oreAreaInterval));
    g.Frames(10);
    EXPECT_EQ(g.mine().BlockCount(), 3) << "the old floor's blocks go";
    EXPECT_EQ(s.orePosList.size(), 112u - 3u) << "no point is listed twice";
  }
  for (Ore* o : g.mine().Blocks()) EXPECT_EQ(o->MaxHp, 300);
}

TEST(StageField, TreasureChestRollWinsAtItsThreshold) {
  // spawn = treasureChestSpawnDefPer + round(ExtraChestSpawnPer x 1000); a draw r <= spawn wins.
  struct Case {
    int defPer, chestMushLv, draw;
    bool chest;
  };
  // With 0 mushroom levels and no default chance, a draw of 0 still wins, because the comparison
  // includes the threshold. Two mushroom levels give 2 × 0.005 × 1000 = 10, so a draw of 10 wins
  // and 11 loses, the same limits as a default chance of 10.
  for (Case c : {Case{0, 0, 0, true}, Case{0, 0, 1, false}, Case{10, 0, 10, true}, Case{10, 0, 11, false},
                 Case{0, 2, 10, true}, Case{0, 2, 11, false}}) {
    RunWorld g;
    StageManager& s = g.stage();
    s.treasureChestSpawnDefPer = c.defPer;
    g.db().mushDB.ms6_UpgChestSpawnPer.Lv = c.chestMushLv;
    s.SetOreType(Enum::RSC::ORE2);
    // A single free point leaves room for one block and makes the position draw harmless.
    s.orePosList = {{2.0f, 4.0f}};
    // Draw order: the position index, then the chest roll.
    int draw = c.draw;
    // Looks for a seed whose second number is the wanted chest draw. The first Range call must
    // match the position draw in CreateOres; without it the seed would be chosen for the wrong
    // number.
    g.random.Seed(SeedWhere([draw](platform::Random& r) {
      r.Range(0, 1);
      return r.Range(0, 1000) == draw;
    }));
    s.CreateOres(100, 1);
    auto blocks = g.mine().Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->IsTreasureChest(), c.chest) << "defPer " << c.defPer << " draw " << c.draw;
    if (!c.chest) {
      EXPECT_EQ(blocks[0]->OreType, Enum::RSC::ORE2);
    }
    // Placing a block uses up its point, which keeps two blocks from sharing a place.
    EXPECT_TRUE(s.orePosList.empty());
  }
}

TEST(StageField, ChallengeBlocksAreRandomKindsWithoutAChestRoll) {
  RunWorld g;
  StageManager& s = g.stage();
  s.SetOreType(Enum::RSC::CRISTAL);
  s.treasureChestSpawnDefPer = 1000;  // would make every ore-mine block a chest
  s.orePosList = {{2.0f, 4.0f}};
  // The block kind is expected as the second draw, right after the position. If a chest roll were
  // made in between, it would use that number and the kind would come from another one.
  g.random.Seed(SeedWhere([](platform::Random& r) {
    r.Range(0, 1);
    return r.Range(0, 9) == 8;
  }));
  s.CreateOres(100, 1);
  auto blocks = g.mine().Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0]->IsTreasureChest());
  EXPECT_EQ(blocks[0]->OreType, Enum::RSC::CRISTAL) << "template 8 is the crystal block";
}

TEST(StageField, FloorSkipWinsAtItsThreshold) {
  // skip = round(ExtraNextSkipPer x 1000); a draw r <= skip moves two floors.
  struct Case {
    int skipLv, draw, advance;
  };
  // Level 5 gives 5 × 0.002 × 1000 = 10, so a draw of 10 skips a floor and 11 does not. Level 0
  // leaves a threshold of 0, which a draw of 0 still meets: floor 4 goes to 6.
  for (Case c : {Case{0, 0, 2}, Case{0, 1, 1}, Case{5, 10, 2}, Case{5, 11, 1}, Case{0, 999, 1}}) {
    RunWorld g;
    StageManager& s = g.stage();
    g.db().upgradeDB.upgNextStageSkip.Lv = c.skipLv;  // 0.002 per level
    s.SetFloor(4);
    int draw = c.draw;
    // The skip roll is the first number drawn by StartNextStage, so nothing needs to be drawn
    // before it here.
    g.random.Seed(SeedWhere([draw](platform::Random& r) { return r.Range(0, 1000) == draw; }));
    s.StartNextStage();
    EXPECT_EQ(s.Floor(), 4 + c.advance) << "skip level " << c.skipLv << " draw " << c.draw;
    // The blocks are not there at once; the routine needs some time to clear the old floor and
    // fill the new one.
    g.RealSeconds(1);
    EXPECT_EQ(g.mine().BlockCount(), s.Floor()) << "the new floor's blocks are there";
  }
}

TEST(StageField, StageNameAndBestFloorTexts) {
  RunWorld g;
  StageManager& s = g.stage();
  s.SetOreType(Enum::RSC::ORE3);
  s.SetFloor(12);
  EXPECT_EQ(g.TextOf("StageTxt"), L("UI_MineStage3") + " 12" + L("UI_Floor"));
  EXPECT_FALSE(L("UI_MineStage3").empty()) << "the run's texts are in the string table";
  s.SetOreType(Enum::RSC::CRISTAL);
  // The crystal mine has no numbered name; it uses the challenge title whatever floor is set.
  EXPECT_EQ(s.GetStageName(), L("UI_ChallengeMine") + " 12" + L("UI_Floor"));

  // The array counts from 0 and the widgets from 1, so cell 1 belongs to StgInfo2.
  g.db().stageDB.bestFloorArr[1] = 7;
  g.select().ShowPopUp();
  EXPECT_EQ(g.TextOf("StgInfo2/BestFloorTxt"), L("UI_BestRecord") + " : 7 " + L("UI_Floor"));
}

TEST(OreTickets, CountdownAddsATicketEachMinuteBelowTen) {
  RunWorld g;
  SelectStageManager& ssm = g.select();
  g.stt().SetOreTicket(8);
  EXPECT_EQ(g.TextOf("StageTicketCntTxt"), "8 / 10");
  // With 2 seconds left the first tick shows 1. The second reaches 0 and in the same call adds the
  // ticket and sets the time back to 60, so 0 is never left standing.
  ssm.time = 2;
  ssm.SetOreTicketTimer();
  EXPECT_EQ(g.TextOf("StageTicketTimerTxt"), MinerUtil::ConvertTimeFormat(1));
  EXPECT_EQ(g.stt().OreTicket(), 8);
  ssm.SetOreTicketTimer();
  EXPECT_EQ(g.stt().OreTicket(), 9);
  EXPECT_EQ(ssm.time, 60);
  EXPECT_EQ(g.TextOf("StageTicketCntTxt"), "9 / 10");

  // Through the hub's game clock: one ticket per 60 s of game time.
  g.RealSeconds(60);
  EXPECT_EQ(g.stt().OreTicket(), 10);
  g.RealSeconds(120);
  // Two more minutes would have earned two tickets, but a full stock earns none.
  EXPECT_EQ(g.stt().OreTicket(), 10) << "the countdown stops at ten";
}

TEST(OreTickets, TenOrMoreKeepsTheCountdownAtZero) {
  for (int held : {10, 12}) {
    RunWorld g;
    SelectStageManager& ssm = g.select();
    g.stt().SetOreTicket(held);
    ssm.time = 5;
    // Puts in a text that is not zero, so finding 00 : 00 later proves that the tick wrote it.
    g.Find<platform::ui::Text>("StageTicketTimerTxt")->SetText(" 00 : 05");
    for (int i = 0; i < 3; ++i) ssm.SetOreTicketTimer();
    EXPECT_EQ(g.TextOf("StageTicketTimerTxt"), "00 : 00");
    // A stock of 12 stays 12: ten limits what the countdown adds and does not cut tickets already
    // held.
    EXPECT_EQ(g.stt().OreTicket(), held);
    EXPECT_EQ(ssm.time, 5);
  }
}

TEST(OreTickets, TimeAwayAddsTheTicketsItEarnedUpToTen) {
  struct Case {
    int held;
    std::int64_t awaySec;
    int tickets, time;
  };
  // 185 seconds hold three full minutes, so 3 tickets become 6, and the 5 seconds left over
  // shorten the countdown to 55. 100000 seconds earn far more than ten and are capped, but their
  // remainder of 40 still leaves 20. A negative time away, from a clock set back, counts as no
  // time at all.
  for (Case c : {Case{3, 185, 6, 55}, Case{3, 59, 3, 1}, Case{9, 600, 10, 60}, Case{12, 600, 12, 60},
                 Case{3, -500, 3, 60}, Case{0, 100000, 10, 20}}) {
    test::GameWorld g;
    DB saved;
    saved.Init(true);
    saved.statusDB.oreTicket = c.held;
    g.store.SetString(kDbStoreKey, DbToJsonText(saved));
    // The record and the time of the last visit must both be in the store before Load, because the
    // tickets earned away are worked out from them at the start.
    g.store.SetInt(kPassedTimeStoreKey, static_cast<std::int32_t>(g.wall.UnixSeconds() - c.awaySec));
    g.Load();
    g.Frames(1);
    SelectStageManager* ssm = GM::_->ssm.Get();
    ASSERT_NE(ssm, nullptr);
    EXPECT_EQ(DM::_->DB()->statusDB.OreTicket(), c.tickets) << "held " << c.held << " away " << c.awaySec;
    EXPECT_EQ(ssm->time, c.time) << "held " << c.held << " away " << c.awaySec;
  }
}

TEST(StageUnlock, PaysThePreviousMinesOre) {
  // Mine 4 is paid in ore 3.
  struct Case {
    int price, held, discountLv;
    bool unlocked;
    int left;
  };
  // A discount of 5 levels takes 5 % off 500, so 475 is enough and leaves 0, while 474 is one
  // short and stays untouched. Holding 2000 pays only the price and leaves 1500.
  for (Case c : {Case{500, 500, 0, true, 0}, Case{500, 499, 0, false, 499}, Case{500, 475, 5, true, 0},
                 Case{500, 474, 5, false, 474}, Case{500, 2000, 0, true, 1500}}) {
    RunWorld g;
    g.db().rebornDB.upgDecUpgradePricePer.Lv = c.discountLv;  // 1 % per level
    // Ore 3 sits in cell 2 and mine 4 in cell 3, since both arrays count from 0.
    g.stt().rscArr[2] = c.held;
    StgInfo* info = GM::_->ssm->stgInfoArr[3].Get();
    ASSERT_NE(info, nullptr);
    // Set before the popup opens, so that the price text checked below already shows this amount
    // after the discount.
    info->unlockPrice = c.price;
    ASSERT_TRUE(g.Tap("GameStartBtn"));
    EXPECT_EQ(g.TextOf("StgInfo4/UnlockPriceBtn/UnlockPriceTxt"), std::to_string(info->UnlockPrice()));
    EXPECT_FALSE(g.Tap("StgInfo4/EnterBtn")) << "a locked mine has no enter button";
    g.Tap("StgInfo4/UnlockPriceBtn");
    EXPECT_EQ(info->IsUnlocked(), c.unlocked) << "price " << c.price << " held " << c.held;
    EXPECT_EQ(g.stt().rscArr[2], c.left);
    EXPECT_EQ(g.db().autoMiningDB.saveDts[3].IsUnlock, c.unlocked) << "automatic mining opens with the mine";
    EXPECT_EQ(g.Find<platform::ui::Button>("StgInfo4/EnterBtn")->Visible(), c.unlocked);
    EXPECT_EQ(g.Visible("WarningMsgPopUp"), !c.unlocked);
    if (!c.unlocked) {
      EXPECT_EQ(g.TextOf("WarningMsgTxt"), L("UI_NotEnoughItemMsg"));
    }
    EXPECT_EQ(g.Find<platform::ui::Button>("StgInfo4/UnlockPriceBtn")->Visible(), !c.unlocked);
  }
}

TEST(StageSelection, EnteringAMineOpensTheHiringScreen) {
  RunWorld g;
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  EXPECT_TRUE(g.Visible("SelectStagePopUp"));
  EXPECT_TRUE(g.Find<platform::ui::Button>("StgInfo1/EnterBtn")->Visible());
  EXPECT_FALSE(g.Find<platform::ui::Button>("StgInfo2/EnterBtn")->Visible()) << "only mine 1 starts open";

  // The flag is written straight into the record, past the normal purchase, so UpdateUI must be
  // called to make the enter button appear.
  g.db().stageDB.isUnlockArr[2] = true;
  g.select().UpdateUI();
  ASSERT_TRUE(g.Tap("StgInfo3/EnterBtn"));
  EXPECT_EQ(g.stage().OreType(), Enum::RSC::ORE3);
  EXPECT_FALSE(g.Visible("SelectStagePopUp"));
  EXPECT_FALSE(g.Visible("HomeWindow"));
  EXPECT_TRUE(g.Visible("EmployPopUp"));
  EXPECT_TRUE(g.Find<platform::ui::Button>("EmployPlayBtn")->interactable);
  EXPECT_EQ(g.TextOf("StageTxt"), L("UI_PickCharaMsg"));
  // Exactly one backdrop may be visible, and its index is one less than the mine's number.
  for (int i = 0; i < Enum::RSC_CNT; ++i)
    EXPECT_EQ(g.Visible("StageTileMap" + std::to_string(i)), i == 2) << "backdrop " << i;
}

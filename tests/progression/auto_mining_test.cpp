// Automatic mining: the production, cap and price rules, the per-minute clocks, the offline
// catch-up at start, and collecting and enlarging the storages.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/text_colors.h"
#include "game/reward_ui_manager.h"
#include "game/save/db_json.h"
#include "game/save/launch_offline_time.h"
#include "game/select_stage_manager.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace pui = progression_ui;
using AMM = AutoMiningManager;

namespace {

constexpr int kMax = Enum::MAX_ITEM_CNT;

// Rows use the same child names, so the row name in front is what makes a path pick out one row's
// text, button or dot.
std::string RowPath(int row, const char* child) { return pui::AutoMiningRowName(row) + "/" + child; }

// A world whose store holds `db`, last saved `away` seconds before now.
struct SavedWorld : test::ProgressionWorld {
  SavedWorld(const DB& saved, std::int64_t away) : ProgressionWorld(false) {
    // Both keys have to be in the store before StartAndSettle, because the launch reads the save
    // and the time away from there. A negative `away` stores a time later than now, which stands
    // for a clock that was set back.
    store.SetString(kDbStoreKey, DbToJsonText(saved));
    store.SetInt(kPassedTimeStoreKey, static_cast<std::int32_t>(wall.UnixSeconds() - away));
    StartAndSettle();
  }
};

// A test takes these starting values, changes the few fields it depends on and saves the result
// into a store before the launch.
DB NewGame() {
  DB db;
  db.Init(true);
  return db;
}

}  // namespace

// The static rules are checked alone, without a world, so a wrong number here points at the
// formula and not at the clocks or the screens.
TEST(AutoMiningRules, ProductionCapsAndPrices) {
  struct Mult {
    int fameLv;
    std::int64_t m;
  };
  // The multiplier doubles at every second level: 2 and 3 give 2, 4 and 5 give 4. Levels below 2,
  // negative ones included, give 1, and at level 500 the result is held at 2 to the 40th, where
  // plain doubling would overflow 64 bits.
  for (const Mult& c : std::vector<Mult>{{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {-3, 1}, {500, std::int64_t{1} << 40}})
    EXPECT_EQ(AMM::FameStorageMultiplier(c.fameLv), c.m) << "fame level " << c.fameLv;

  EXPECT_EQ(AMM::OreProductionVal(3, 0.0f), 300);
  EXPECT_EQ(AMM::OreProductionVal(3, 0.5f), 450);
  // For crystals the first two arguments are added before the bonus is applied: 1 + 2 = 3, and 10
  // + 0 with 10 % more is 11. Ore instead gives 100 for each floor, so floor 3 with 50 % more is
  // 450.
  EXPECT_EQ(AMM::CristalProductionVal(1, 2, 0.0f), 3);
  EXPECT_EQ(AMM::CristalProductionVal(10, 0, 0.1f), 11);
  EXPECT_EQ(AMM::OreProductionVal(std::numeric_limits<int>::max(), 1000.0f), kMax) << "wide, then capped";

  struct Cap {
    int lv;
    float per;
    int fameLv;
    int ore;
    int cristal;
  };
  // A cap is 100 per level for ore and 10 for crystals, times the bonus, times the fame
  // multiplier. Level 0 and below hold nothing. In the last row the plain product, about 2^31 x
  // 100 x 2^40, does not fit 64 bits, so the limit has to be applied without first computing it in
  // integers.
  for (const Cap& c : std::vector<Cap>{{1, 0.0f, 1, 100, 10},
                                       {2, 0.0f, 1, 200, 20},
                                       {1, 0.0f, 5, 400, 40},  // fame level 5 multiplies every cap by 4
                                       {1, 0.1f, 1, 110, 11},
                                       {0, 0.0f, 1, 0, 0},
                                       {-4, 0.0f, 1, 0, 0},
                                       {std::numeric_limits<int>::max(), 0.0f, 80, kMax, kMax}}) {
    EXPECT_EQ(AMM::CalcMaxOreStorage(c.lv, c.per, c.fameLv), c.ore) << "level " << c.lv << " fame " << c.fameLv;
    EXPECT_EQ(AMM::CalcMaxCristalStorage(c.lv, c.per, c.fameLv), c.cristal) << "level " << c.lv << " fame " << c.fameLv;
  }

  struct Price {
    int lv;
    int ore;
    int cristal;
    int payingOre;
  };
  // The ore price is 500 x level. The crystal price starts at 1000 and grows by 1000 x level with
  // each step: level 3 costs 1000 + 1000 + 2000 = 4000. The paying ore is the level minus one,
  // wrapped over eight ores, so level 9 is back at index 0 and level 0 wraps to 7 instead of going
  // negative.
  for (const Price& c : std::vector<Price>{{1, 500, 1000, 0}, {2, 1000, 2000, 1}, {3, 1500, 4000, 2}, {8, 4000, 29000, 7},
                                           {9, 4500, 37000, 0}, {0, 0, 1000, 7}}) {
    EXPECT_EQ(AMM::CalcUpgradeOrePrice(c.lv), c.ore) << "level " << c.lv;
    EXPECT_EQ(AMM::CalcUpgradCristalPrice(c.lv), c.cristal) << "level " << c.lv;
    EXPECT_EQ(AMM::GetCristalUpgradeOreIdx(c.lv), c.payingOre) << "level " << c.lv;
  }
  EXPECT_EQ(AMM::CalcUpgradCristalPrice(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

TEST(AutoMiningRules, ProductionStopsAtTheCapAndNeverLowers) {
  struct Case {
    int cur, perCycle;
    std::int64_t cycles;
    int cap, want;
  };
  // The two rows without a note cover the extremes: a huge rate times 2^50 minutes has to end at
  // kMax without wrapping, and a negative rate must not take anything out of the storage.
  const std::vector<Case> cases{
      {0, 300, 1, 100, 100},          // one minute fills the storage
      {50, 10, 3, 100, 80},           // whole minutes add up
      // Room for 2.5 batches: two batches still fit below the cap, a third fills it.
      {50, 20, 2, 100, 90},
      {50, 20, 3, 100, 100},
      {60, 20, 2, 100, 100},          // room for exactly two batches: full
      {50, 10, 0, 100, 50},           // no whole minute yet
      {50, 10, -5, 100, 50},          // a clock set back produces nothing
      {150, 10, 1, 100, 150},         // a storage above its cap is not cut
      {0, std::numeric_limits<int>::max(), std::int64_t{1} << 50, std::numeric_limits<int>::max(), kMax},
      {0, -7, 3, 100, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AMM::AddProduction(c.cur, c.perCycle, c.cycles, c.cap), c.want)
        << c.cur << " + " << c.perCycle << " x " << c.cycles << " up to " << c.cap;
}

TEST(AutoMining, OneMinuteFillsTheStorageAndTurnsItRed) {
  DB saved = NewGame();
  saved.stageDB.bestFloorArr[0] = 3;
  // Floor 3 opens mine 1's blessing; open already, with nothing rolled, it adds no crystals.
  saved.oreBlessDB.saveDts[0].isUnlock = true;
  // With no time away the catch-up adds nothing, so what the storages hold below comes from the
  // running clocks alone.
  SavedWorld g(saved, 0);
  ASSERT_TRUE(g.amm().Ready());
  EXPECT_EQ(g.amm().GetProductionVal(Enum::RSC::ORE1), 300);
  EXPECT_EQ(g.amm().autoMiningArr[0].maxStorage, 100);

  // Floor 3 makes 300 a minute against a cap of 100, so a single batch leaves exactly 100. The
  // crystal storage gets 1 of its 10 in the same minute, which is why its dot stays off further
  // down.
  g.Seconds(AMM::WAIT_TIME_SEC);
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 100);
  EXPECT_EQ(g.db().autoMiningDB.saveDts[8].CurStorage, 1) << "the challenge mine's floor 1 gives 1 crystal";
  EXPECT_EQ(g.db().autoMiningDB.saveDts[1].CurStorage, 0) << "a locked mine produces nothing";
  EXPECT_EQ(g.TextOf(RowPath(0, pui::kStorageTxt)), InkTag(Ink::OverCap, Surface::Paper) + "<sprite name=ORE1> 100 / 100</color>");
  EXPECT_TRUE(g.On(pui::kAutoMiningOreAlertRedDot));
  EXPECT_TRUE(g.On(pui::kAcceptAllAlertRedDot));
  EXPECT_FALSE(g.On(pui::kAutoMiningCristalAlertRedDot));

  // The checks above read the row text and the dots while the window is closed, so they also show
  // that a batch refreshes them without it being opened.
  g.amm().ShowPopUp();
  EXPECT_TRUE(g.Shown(RowPath(0, pui::kRedDot)));
  EXPECT_EQ(g.TextOf(RowPath(0, pui::kTitleTxt)), Localize("UI_MineStage1") + " 3" + Localize("UI_Floor"));
  EXPECT_EQ(g.TextOf(RowPath(8, pui::kTitleTxt)), Localize("CRISTAL")) << "the crystal row is titled too";
  EXPECT_EQ(g.TextOf(RowPath(0, pui::kProductionTxt)), Localize("UI_MiningPerMin") + " +300");
  EXPECT_EQ(g.TextOf(RowPath(0, pui::kInfoTxt)), Localize("UI_AutoStorageNext") + " 100 => 200");
  // Every price names the ore it is paid in.
  EXPECT_EQ(g.TextOf(RowPath(0, pui::kPriceTxt)), "<size=65%><sprite name=ORE1></size> 500");
  EXPECT_EQ(g.TextOf(RowPath(8, pui::kPriceTxt)), "<size=65%><sprite name=ORE1></size> 1000");
  EXPECT_TRUE(g.Shown(RowPath(1, pui::kLockedPanel)));
  EXPECT_FALSE(g.Find<platform::ui::Button>(RowPath(1, pui::kUpgradeBtn))->interactable);
}

TEST(AutoMining, OfflineCatchUpAtStart) {
  struct Case {
    const char* what;
    std::int64_t away;
    int bestFloor;
    int want;
  };
  // Ore 1 at storage level 100 (cap 10 000), holding 50 when the game was closed.
  const std::vector<Case> cases{
      {"3 min 59 s: three batches", 3 * 60 + 59, 3, 50 + 3 * 300},
      {"under a minute: nothing", 59, 3, 50},
      {"a long absence: full", 24 * 3600, 3, 10000},
      {"33 batches, 50 short of the cap: not filled", 33 * 60, 3, 50 + 33 * 300},
      {"34 batches would pass the cap: full", 34 * 60, 3, 10000},
      {"the clock set back: nothing taken", -3600, 3, 50},
      {"a century at deep floors: full, not wrapped", std::int64_t{100} * 365 * 24 * 3600, 2000000000, 10000},
  };
  // Only whole minutes count: 239 s is three batches, 50 + 900 = 950. After 34 minutes the sum
  // would be 50 + 10200 = 10250, which is cut to the cap of 10000, while 33 minutes stop at 9950.
  for (const Case& c : cases) {
    DB saved = NewGame();
    saved.stageDB.bestFloorArr[0] = c.bestFloor;
    saved.autoMiningDB.saveDts[0].Lv = 100;
    saved.autoMiningDB.saveDts[0].CurStorage = 50;
    // A new world for each case, since the catch-up belongs to the launch. The constructor has
    // already settled it, so the storage can be read at once.
    SavedWorld g(saved, c.away);
    EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, c.want) << c.what;
  }
}

TEST(AutoMining, SecondsLeftOverFromTheAbsenceAreDropped) {
  DB saved = NewGame();
  saved.autoMiningDB.saveDts[0].Lv = 100;
  test::ProgressionWorld g(false);
  g.store.SetString(kDbStoreKey, DbToJsonText(saved));
  g.store.SetInt(kPassedTimeStoreKey, static_cast<std::int32_t>(g.wall.UnixSeconds() - (2 * 60 + 59)));
  g.Start();
  // Waiting for Ready frame by frame, and not settling for a fixed time, lets the countdowns be
  // read in the frame where the catch-up has just set them.
  ASSERT_TRUE(g.RunUntil([&] { return g.amm().Ready(); }, 60 * 2));
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 200);
  // Both countdowns restart at a full minute: the 59 s short of a third batch are not kept.
  EXPECT_GE(g.amm().time, AMM::WAIT_TIME_SEC - 1) << "at most the hub's tick of the same frame";
  EXPECT_GE(g.amm().cristalTime, AMM::WAIT_TIME_SEC - 1);
  // Had the 59 s been kept, the third batch would come after one more second. At 55 s there is
  // still none, and at 61 s exactly one has arrived.
  g.Seconds(AMM::WAIT_TIME_SEC - 5);
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 200);
  g.Seconds(6);
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 300);
}

TEST(AutoMining, TimeAwayCountsOncePerLaunch) {
  DB saved = NewGame();
  saved.autoMiningDB.saveDts[0].Lv = 100;
  SavedWorld g(saved, 10 * 60);
  // Ten minutes at floor 1 make 10 x 100, well below level 100's cap, so a second catch-up could
  // not hide behind a full storage.
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 1000);
  EXPECT_EQ(LaunchOfflineSeconds(g.world), 10 * 60);

  // A scene reload (a rebirth, a reset) within the same launch sees no time away.
  g.db().autoMiningDB.saveDts[0].CurStorage = 0;
  g.world.LoadScene(kGameSceneName);
  g.Frames(1);
  // Gives the reloaded scene's manager time to get through its start, where a repeated catch-up
  // would put the 1000 back into the emptied storage.
  g.Seconds(1.5);
  EXPECT_EQ(LaunchOfflineSeconds(g.world), 0);
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 0);
}

TEST(AutoMining, NoTickTouchesAStorageBeforeTheManagerIsReady) {
  DB saved = NewGame();
  saved.autoMiningDB.saveDts[0].Lv = 3;
  // 250 lies under level 3's cap of 300, and one batch of 100 would fill it, so even a single
  // early batch shows as a changed value.
  saved.autoMiningDB.saveDts[0].CurStorage = 250;
  test::ProgressionWorld g(false);
  // Only the save is stored, without a time of the last one. The storage still holds 250 once the
  // manager is ready, so a missing time counts as no absence.
  g.store.SetString(kDbStoreKey, DbToJsonText(saved));
  g.Start();
  ASSERT_FALSE(g.amm().Ready());
  // Twice as many ticks as a full minute needs. Before Ready they must neither produce a batch nor
  // move the countdown, which stays at 0.
  for (int i = 0; i < 2 * AMM::WAIT_TIME_SEC; ++i) {
    g.amm().SetOreTimer();
    g.amm().SetCristalTimer();
  }
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 250);
  EXPECT_EQ(g.amm().time, 0);
  g.Seconds(1.5);
  ASSERT_TRUE(g.amm().Ready());
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 250) << "the caps were computed before the first batch";
}

TEST(AutoMining, TakingAStorageGrantsExactlyWhatWasStored) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  g.db().rebornDB.upgIncOrePer.Lv = 10;  // +100 % on mined ore, which stored ore does not get
  g.db().autoMiningDB.saveDts[0].CurStorage = 77;
  g.amm().ShowPopUp();
  ASSERT_TRUE(g.Tap(RowPath(0, pui::kTakeBtn)));
  EXPECT_EQ(g.stt().rscArr[0], 77);
  EXPECT_EQ(g.db().autoMiningDB.saveDts[0].CurStorage, 0);
  EXPECT_EQ(GM::_->rwm->ShownCount(Enum::RWD::ORE1), 77);
  EXPECT_EQ(g.Notice(), Localize("UI_ReceiptCompletedMsg"));

  GM::_->rwm->OnClickDimScreenBtn();
  // The storage is empty now, so a second tap warns and grants nothing: the count stays at 77.
  ASSERT_TRUE(g.Tap(RowPath(0, pui::kTakeBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_NoOreYetMsg"));
  EXPECT_EQ(g.stt().rscArr[0], 77);
}

TEST(AutoMining, CollectAllNeverDropsTheCrystals) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  auto& rows = g.db().autoMiningDB.saveDts;
  rows[8].CurStorage = 5;
  g.amm().ShowPopUp();

  // Only crystals wait: there is nothing for collect-all, and they stay.
  ASSERT_TRUE(g.Tap(std::string(pui::kAutoMiningWindow) + "/" + pui::kAutoMiningAcceptAllBtn));
  EXPECT_EQ(g.Warning(), Localize("UI_NoOreYetMsg"));
  EXPECT_EQ(rows[8].CurStorage, 5);

  // The unlock is written straight into the save data so that two ore rows have something to
  // collect. The 5 crystals are still waiting, and the next tap has to leave them even though it
  // succeeds for the ore.
  rows[1].IsUnlock = true;
  rows[0].CurStorage = 40;
  rows[1].CurStorage = 30;
  ASSERT_TRUE(g.Tap(std::string(pui::kAutoMiningWindow) + "/" + pui::kAutoMiningAcceptAllBtn));
  EXPECT_EQ(g.stt().rscArr[0], 40);
  EXPECT_EQ(g.stt().rscArr[1], 30);
  EXPECT_EQ(rows[0].CurStorage, 0);
  EXPECT_EQ(rows[1].CurStorage, 0);
  EXPECT_EQ(rows[8].CurStorage, 5) << "the crystal storage waits for its own button";
  EXPECT_EQ(g.stt().rscArr[8], 0);

  ASSERT_TRUE(g.Tap(RowPath(8, pui::kTakeBtn)));
  EXPECT_EQ(g.stt().rscArr[8], 5);
  EXPECT_EQ(rows[8].CurStorage, 0);
}

TEST(AutoMining, StorageUpgradesPayTheirOre) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  g.amm().ShowPopUp();
  auto& rows = g.db().autoMiningDB.saveDts;

  // Ore row: 500, then 1000 of its own ore.
  g.stt().SetRscArr(0, 1500, true);
  ASSERT_TRUE(g.Tap(RowPath(0, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Notice(), Localize("UI_UpgradeMaxStorage") + "!");
  EXPECT_EQ(rows[0].Lv, 2);
  EXPECT_EQ(g.stt().rscArr[0], 1000);
  EXPECT_EQ(g.amm().autoMiningArr[0].maxStorage, 200);
  ASSERT_TRUE(g.Tap(RowPath(0, pui::kUpgradeBtn)));
  EXPECT_EQ(rows[0].Lv, 3);
  EXPECT_EQ(g.stt().rscArr[0], 0);
  // The 1500 ore covered 500 + 1000 exactly, so the third upgrade, priced at 1500, meets an empty
  // balance. A refusal must leave the level as it is.
  ASSERT_TRUE(g.Tap(RowPath(0, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(rows[0].Lv, 3);

  // Crystal row: 1000 ORE1, 2000 ORE2, 4000 ORE3 — the paying ore cycles with the level.
  struct Step {
    int ore;
    int price;
  };
  for (const Step& s : std::vector<Step>{{0, 1000}, {1, 2000}, {2, 4000}}) {
    const int lv = rows[8].Lv;
    EXPECT_EQ(g.TextOf(RowPath(8, pui::kPriceTxt)),
              "<size=65%><sprite name=ORE" + std::to_string(s.ore + 1) + "></size> " + std::to_string(s.price));
    // The balance is set to exactly the price, so a zero afterwards proves both which ore was
    // charged and that the whole price was taken.
    g.stt().SetRscArr(s.ore, s.price, true);
    ASSERT_TRUE(g.Tap(RowPath(8, pui::kUpgradeBtn)));
    EXPECT_EQ(rows[8].Lv, lv + 1);
    EXPECT_EQ(g.stt().rscArr[s.ore], 0) << "level " << lv << " is paid in ore " << s.ore + 1;
  }

  // A locked row's button is not usable.
  g.stt().SetRscArr(1, 5000, true);
  // With 5000 of its ore in hand, the tap can only fail because the row is locked, not for want of
  // ore.
  EXPECT_FALSE(g.Tap(RowPath(1, pui::kUpgradeBtn)));
  EXPECT_EQ(rows[1].Lv, 1);

  // The rebirth discount on upgrade prices reaches the storage prices.
  g.db().rebornDB.upgDecUpgradePricePer.Lv = 10;
  // The discount was written directly to the save data, so the rows need a refresh before their
  // text shows it. Row 0 is at level 3 here, hence the base price of 1500.
  g.amm().UpdateAll();
  EXPECT_EQ(g.TextOf(RowPath(0, pui::kPriceTxt)), "<size=65%><sprite name=ORE1></size> 1350") << "0.9 x 1500";
}

TEST(AutoMining, FameLevelRaisesEveryCap) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  g.stt().SetFameLv(5);
  // Recomputes the caps after the fame change. Level 5 multiplies by 4, taking the level 1 caps
  // from 100 and 10 to 400 and 40.
  g.amm().UpdateData();
  EXPECT_EQ(g.amm().autoMiningArr[0].maxStorage, 400);
  EXPECT_EQ(g.amm().autoMiningArr[8].maxStorage, 40);
}

TEST(AutoMining, UnlockingAMineOpensItsRowAtOnce) {
  DB saved = NewGame();
  saved.statusDB.rscArr[0] = 5'000'000;  // enough ore 1 for the second mine's price
  SavedWorld g(saved, 0);
  g.amm().ShowPopUp();
  ASSERT_TRUE(g.Shown(RowPath(1, pui::kLockedPanel)));
  auto* ssm = GM::_->ssm.Get();
  ASSERT_NE(ssm, nullptr);
  // Stops the test before index 1 is used on a list that is too short.
  ASSERT_GE(ssm->stgInfoArr.size(), 2u);
  // The handler is called directly while the automatic mining window stays open, so the row has to
  // be refreshed by the unlock itself; no ShowPopUp follows that could do it.
  ssm->stgInfoArr[1]->OnClickUnlockPriceBtn();
  EXPECT_TRUE(g.db().autoMiningDB.saveDts[1].IsUnlock);
  EXPECT_FALSE(g.Shown(RowPath(1, pui::kLockedPanel))) << "the row opens without reopening the window";
  EXPECT_TRUE(g.Find<platform::ui::Button>(RowPath(1, pui::kUpgradeBtn))->interactable);
}

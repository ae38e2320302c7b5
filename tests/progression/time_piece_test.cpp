// Time pieces at home: the refill, offline, potion and drain rules, the upgrades' prices and
// effects (bought without counting a mission), the refill clock, potions, the auto switch, the
// live storage in the save, what rebirth keeps and resets, and the layout names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/game_events.h"
#include "game/save/db_json.h"
#include "game/save/launch_offline_time.h"
#include "platform/ui/package.h"
#include "progression/support/progression_fixture.h"
#include "progression/time_piece_manager.h"
#include "progression/time_piece_screen.h"

using namespace dd;
using namespace dd::game;
namespace tui = time_piece_ui;
using TPM = TimePieceManager;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// Goes through the hub on each call, so that after a scene load it reaches the current manager and
// not one kept from the old scene. It needs a loaded scene.
TPM& Tpm() { return *GM::_->tpm.Get(); }

DB NewGame() {
  DB db;
  db.Init(true);
  return db;
}

// A world whose store holds `db`, last saved `away` seconds before now.
struct SavedWorld : test::ProgressionWorld {
  // The base is built unloaded because both keys have to be in the store before StartAndSettle()
  // loads the save. A negative `away` puts the last save in the future, as after a clock set back.
  SavedWorld(const DB& saved, std::int64_t away) : ProgressionWorld(false) {
    store.SetString(kDbStoreKey, DbToJsonText(saved));
    store.SetInt(kPassedTimeStoreKey, static_cast<std::int32_t>(wall.UnixSeconds() - away));
    StartAndSettle();
  }
};

// The upgrade rows share their child names, so a text or button is reached by the path
// "row/child".
std::string Row(const char* row, const char* child) { return std::string(row) + "/" + child; }

// The menu has to be opened first: Tap() refuses a button that is hidden.
void OpenWindow(test::ProgressionWorld& g) {
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(tui::kMenuBtn));
  ASSERT_TRUE(g.Shown(tui::kWindow));
}

}  // namespace

TEST(TimePieceRules, RefillOfflineFillAndPotions) {
  // Refill() itself knows no capacity: 950 + 100 gives 1050. It stops at the int maximum instead
  // of wrapping, and a zero or negative fill changes nothing.
  struct Refill {
    int cur, fill, want;
  };
  for (const Refill& c : std::vector<Refill>{{400, 100, 500}, {950, 100, 1050}, {kIntMax - 5, 100, kIntMax}, {400, 0, 400}, {400, -50, 400}})
    EXPECT_EQ(TPM::Refill(c.cur, c.fill), c.want) << c.cur << " + " << c.fill;

  // Whole minutes times the fill, limited to the cap: 179 s are 2 minutes, so 400 + 2 × 100 = 600.
  // The cases with the largest int64 would overflow in a plain multiplication and must still end
  // at the cap.
  struct Offline {
    int cur, fill;
    std::int64_t passed;
    int cap, want;
  };
  for (const Offline& c : std::vector<Offline>{
           {400, 100, 600, 1000, 1000},   // ten minutes away: capped, not 1400
           {400, 100, 179, 1000, 600},    // whole minutes only
           {400, 100, 59, 1000, 400},
           {999, 100, 60, 1000, 1000},
           {1400, 100, 6000, 1000, 1400}, // above the cap after a potion: never lowered
           {400, 100, -3600, 1000, 400},  // a clock set back refills nothing
           {400, 0, 6000, 1000, 400},
           {0, kIntMax, std::numeric_limits<std::int64_t>::max(), kIntMax, kIntMax},
           {5, 7, std::numeric_limits<std::int64_t>::max(), 1000, 1000},
       })
    EXPECT_EQ(TPM::OfflineFill(c.cur, c.fill, c.passed, c.cap), c.want) << c.cur << " after " << c.passed << " s";

  // A potion adds 500 whatever the capacity is, and here too the sum stops at the int maximum.
  EXPECT_EQ(TPM::AddPotion(900), 1400);
  EXPECT_EQ(TPM::AddPotion(kIntMax - 1), kIntMax);
}

// A step is a tenth of a game second and takes as many points as the speed. Points are whole, so
// the fraction waits in the carry: at 1.2 each step leaves 0.2 over, and the fifth step takes 2.
TEST(TimePieceRules, TheDrainTakesTenTimesTheSpeedPerGameSecond) {
  struct Case {
    float speed;
    std::vector<int> steps;  // the first ten steps
  };
  for (const Case& c : std::vector<Case>{{1.2f, {1, 1, 1, 1, 2, 1, 1, 1, 1, 2}},
                                         {1.5f, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
                                         {4.0f, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}}}) {
    // The caller owns the carry and has to pass the same variable from step to step; starting it
    // at 0 every time would lose the fractions.
    int carry = 0;
    std::vector<int> got;
    for (int i = 0; i < 10; ++i) got.push_back(TPM::DrainStep(TPM::SpeedMilli(c.speed), carry));
    EXPECT_EQ(got, c.steps) << "speed " << c.speed;
  }
  // Every level of the speed upgrade: a game second (ten steps) takes 10 × speed, and so does
  // every later second.
  DB db = NewGame();
  UpgradeFormatFloat& speed = db.timePieceDB.upgIncTimeScale;
  // Level 0 is x 1.2 and each level adds 0.1, so a second costs 12 + lv points, up to 40 at level
  // 28. Summing over 100 seconds would expose a rounding drift that a single second hides.
  for (int lv = 0; lv <= TPM::kTimeScaleMaxLv; ++lv) {
    speed.Lv = lv;
    int carry = 0, taken = 0;
    for (int i = 0; i < 100 * TPM::kDrainStepsPerSecond; ++i) taken += TPM::DrainStep(TPM::SpeedMilli(speed.Val()), carry);
    EXPECT_EQ(taken, 100 * (12 + lv)) << "level " << lv;
  }
  // A new save's full storage lasts about 83 game seconds at x 1.2.
  int carry = 0, left = 1000, steps = 0;
  // 1000 / 1.2 is 833.3 steps. After 833 steps 999 points are gone, and step 834 takes the last
  // one.
  while (left > 0) {
    left -= TPM::DrainStep(TPM::SpeedMilli(1.2f), carry);
    ++steps;
  }
  EXPECT_EQ(steps, 834);
  EXPECT_EQ(TPM::DrainStep(TPM::SpeedMilli(0.0f), carry), 0);

  struct Repair {
    int maxLv, lv, wantMax, wantLv;
  };
  // Level and maximum are brought down to 28 when they lie above it, and a lower maximum such as
  // 27 is not raised.
  for (const Repair& r : std::vector<Repair>{{1000, 500, 28, 28}, {28, 28, 28, 28}, {27, 27, 27, 27}, {28, 12, 28, 12}}) {
    // A copy, so that one case's repair does not reach the next case or the record.
    UpgradeFormatFloat u = db.timePieceDB.upgIncTimeScale;
    u.MaxLv = r.maxLv;
    u.Lv = r.lv;
    TPM::RepairTimeScaleLevels(u);
    EXPECT_EQ(u.MaxLv, r.wantMax);
    EXPECT_EQ(u.Lv, r.wantLv);
  }
}

TEST(TimePieceUpgrades, PricesAndEffectsOnTheWindow) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  // The prices grow with the square of the level: 10 + 5 × lv² / 2, cut to a whole number, for
  // refill and capacity, and 30 + 15 × lv² for the speed. Level 3 gives 32 and 165.
  struct Case {
    int lv;
    int balancePrice;  // refill and capacity
    int speedPrice;
    std::string fillInfo, storageInfo, speedInfo;
  };
  for (const Case& c : std::vector<Case>{{0, 10, 30, "100 => 110", "1000 => 1100", "120 => 130%"},
                                         {1, 12, 45, "110 => 120", "1100 => 1200", "130 => 140%"},
                                         {2, 20, 90, "120 => 130", "1200 => 1300", "140 => 150%"},
                                         {3, 32, 165, "130 => 140", "1300 => 1400", "150 => 160%"},
                                         {27, 1832, 10965, "370 => 380", "3700 => 3800", "390 => 400%"},
                                         {28, 1970, 11790, "380 => 390", "3800 => 3900", "400%"}}) {
    TimePieceDB& r = g.db().timePieceDB;
    // Writing the levels directly skips the purchase, so prices and texts stay old until
    // UpdateDataAndUI() derives them again.
    r.upgFillVal.Lv = r.upgIncStorage.Lv = r.upgIncTimeScale.Lv = c.lv;
    Tpm().UpdateDataAndUI();
    EXPECT_EQ(r.upgFillVal.Price, c.balancePrice) << "level " << c.lv;
    EXPECT_EQ(r.upgIncStorage.Price, c.balancePrice) << "level " << c.lv;
    EXPECT_EQ(r.upgIncTimeScale.Price, c.speedPrice) << "level " << c.lv;
    EXPECT_EQ(g.TextOf(Row(tui::kFillValRow, "InfoTxt")), c.fillInfo);
    EXPECT_EQ(g.TextOf(Row(tui::kIncStorageRow, "InfoTxt")), c.storageInfo);
    EXPECT_EQ(g.TextOf(Row(tui::kIncTimeScaleRow, "InfoTxt")), c.speedInfo);
    EXPECT_EQ(Tpm().GetProductionVal(), 100 + 10 * c.lv);
    EXPECT_EQ(Tpm().MaxStorage(), 1000 + 100 * c.lv);
  }
  // The loop left all three rows at level 28, the top of the speed upgrade: its price reads MAX,
  // and x 4.0 uses 40 points a second.
  EXPECT_EQ(g.TextOf(Row(tui::kIncTimeScaleRow, "PriceTxt")), "<color=yellow>MAX</color>");
  EXPECT_FLOAT_EQ(Tpm().TimeScaleVal(), 4.0f);
  EXPECT_EQ(g.TextOf(tui::kConsumeTxt), "Used per second : 40");
  // The widest prices stay exact: level 1000 of the refill costs 10 + 5 000 000 / 2.
  g.db().timePieceDB.upgFillVal.Lv = 1000;
  Tpm().UpdateDataAndUI();
  EXPECT_EQ(g.db().timePieceDB.upgFillVal.Price, 2'500'010);
}

TEST(TimePieceUpgrades, BuyingSpendsLightStonesCountsNoMissionAndRefuses) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  int announced = 0;
  platform::Subscription s = GM::_->events.upgradeBought.Subscribe([&announced](const UpgradeFormat&) { ++announced; });
  // Enough for the two purchases at level 0, 10 for the refill and 30 for the speed, with 60 left.
  g.stt().SetLightStone(100);
  OpenWindow(g);
  EXPECT_EQ(g.TextOf(tui::kConsumeTxt), "Used per second : 12");

  ASSERT_TRUE(g.Tap(Row(tui::kFillValRow, "UpgradeBtn")));
  EXPECT_EQ(g.db().timePieceDB.upgFillVal.Lv, 1);
  EXPECT_EQ(g.Notice(), "Upgrade complete!");
  ASSERT_TRUE(g.Tap(Row(tui::kIncTimeScaleRow, "UpgradeBtn")));
  EXPECT_EQ(g.db().timePieceDB.upgIncTimeScale.Lv, 1);
  EXPECT_EQ(g.stt().LightStone(), 100 - 10 - 30);
  EXPECT_EQ(g.TextOf(tui::kConsumeTxt), "Used per second : 13");
  EXPECT_EQ(g.TextOf(tui::kLightStoneTxt), "<sprite name=LIGHTSTONE> 60");
  EXPECT_EQ(announced, 0) << "time-piece upgrades do not count for the upgrade mission";
  EXPECT_FLOAT_EQ(g.world.TimeScale(), 1.0f) << "buying at home leaves the game at normal speed";

  g.ClearPopUps();
  g.stt().SetLightStone(5);
  // Tap() reports that the button took the click, not that something was bought. 5 stones do not
  // cover the price of 10, so level and stones have to stay as they were.
  ASSERT_TRUE(g.Tap(Row(tui::kIncStorageRow, "UpgradeBtn")));
  EXPECT_EQ(g.Warning(), "Not enough items.");
  EXPECT_EQ(g.db().timePieceDB.upgIncStorage.Lv, 0);
  EXPECT_EQ(g.stt().LightStone(), 5);

  g.ClearPopUps();
  // With stones to spare, the maximum level is the one reason left to refuse.
  g.stt().SetLightStone(100000);
  g.db().timePieceDB.upgIncTimeScale.Lv = TPM::kTimeScaleMaxLv;
  EXPECT_FALSE(Tpm().BuyUpgrade(TPM::Upg::IncTimeScale));
  EXPECT_EQ(g.Warning(), "Already at the maximum level.");
  EXPECT_EQ(g.db().timePieceDB.upgIncTimeScale.Lv, TPM::kTimeScaleMaxLv);
  EXPECT_EQ(g.stt().LightStone(), 100000);
}

TEST(TimePieceWindow, PotionsTheAutoSwitchAndTheirRefusals) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  OpenWindow(g);
  EXPECT_EQ(g.TextOf(tui::kGaugeTxt), "1000 / 1000");
  EXPECT_TRUE(g.On(tui::kAlertRedDot)) << "full and off";

  // Full: no potion is used.
  g.stt().SetTimePotion(1);
  ASSERT_TRUE(g.Tap(tui::kUsePotionBtn));
  EXPECT_EQ(g.Warning(), "The storage is already full.");
  EXPECT_EQ(g.stt().TimePotion(), 1);

  // 900 / 1000 with a potion gives 1400 / 1000; the next is refused until it drops below again.
  g.ClearPopUps();
  // Below the capacity the red dot goes out and a potion is accepted again, even though its 500
  // points lift the storage over the limit.
  Tpm().SetStorage(900);
  EXPECT_FALSE(g.On(tui::kAlertRedDot));
  ASSERT_TRUE(g.Tap(tui::kUsePotionBtn));
  EXPECT_EQ(Tpm().curStorage, 1400);
  EXPECT_EQ(g.db().timePieceDB.curStorage, 1400);
  EXPECT_EQ(g.stt().TimePotion(), 0);
  EXPECT_EQ(g.TextOf(tui::kGaugeTxt), "1400 / 1000");
  EXPECT_EQ(g.TextOf(tui::kPotionCntTxt), "<sprite name=TIMEPOTION> 0");
  ASSERT_TRUE(g.Tap(tui::kUsePotionBtn));
  EXPECT_EQ(g.Warning(), "The storage is already full.");

  // Below the capacity without potions.
  g.ClearPopUps();
  // With room in the storage, the refusal now comes from the missing potion.
  Tpm().SetStorage(500);
  ASSERT_TRUE(g.Tap(tui::kUsePotionBtn));
  EXPECT_EQ(g.Warning(), "Not enough items.");
  EXPECT_EQ(Tpm().curStorage, 500);

  // The auto switch flips the save's flag and its label.
  EXPECT_EQ(g.TextOf(tui::kAutoTxt), "OFF");
  ASSERT_TRUE(g.Tap(tui::kAutoBtn));
  EXPECT_TRUE(g.db().timePieceDB.isAutoActiveTimePiece);
  EXPECT_EQ(g.TextOf(tui::kAutoTxt), "ON");
  EXPECT_EQ(g.Find<platform::ui::Text>(tui::kAutoTxt)->color, (platform::ui::Color{0, 1, 0, 1}));
  ASSERT_TRUE(g.Tap(tui::kAutoBtn));
  EXPECT_FALSE(g.db().timePieceDB.isAutoActiveTimePiece);
  EXPECT_EQ(g.Find<platform::ui::Text>(tui::kAutoTxt)->color, platform::ui::Color::White());

  // The piece never switches on at home.
  Tpm().OnClickActiveBtn();
  // The handler was called directly because the switch is hidden at home, where Tap() would return
  // false without reaching it.
  EXPECT_FALSE(Tpm().isActive);
  EXPECT_FLOAT_EQ(g.world.TimeScale(), 1.0f);
}

TEST(TimePieceClock, RefillsEveryMinuteBelowTheCapacityAndWaitsWhileFull) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  ASSERT_TRUE(Tpm().Ready());
  // No frame runs during the calls by hand below, so the hub's own clock adds no ticks and each
  // SetTimer() is exactly one second.
  Tpm().SetStorage(850);
  // Starting from the full wait makes the count exact: 59 calls leave one second on the clock, and
  // the 60th refills.
  Tpm().time = TPM::WAIT_TIME;
  for (int i = 0; i < 59; ++i) Tpm().SetTimer();
  EXPECT_EQ(Tpm().curStorage, 850);
  EXPECT_EQ(g.TextOf(tui::kTimerTxt), " 00 : 01");
  Tpm().SetTimer();
  EXPECT_EQ(Tpm().curStorage, 950);
  // 950 is still below 1000, so a whole refill of 100 goes in and the storage ends at 1050.
  for (int i = 0; i < 60; ++i) Tpm().SetTimer();
  EXPECT_EQ(Tpm().curStorage, 1050) << "a refill may pass the capacity by less than one refill";
  EXPECT_TRUE(g.On(tui::kAlertRedDot));
  // Five more minutes' worth of ticks change nothing, since the clock stands still at or above the
  // capacity.
  for (int i = 0; i < 300; ++i) Tpm().SetTimer();
  EXPECT_EQ(Tpm().curStorage, 1050);
  EXPECT_EQ(Tpm().time, TPM::WAIT_TIME) << "the countdown does not move while full";
  EXPECT_EQ(g.TextOf(tui::kTimerTxt), "00 : 00");

  // On the hub's game-time clock: two minutes refill twice.
  Tpm().SetStorage(600);
  // The countdown was left at its full wait, so two waits give two refills, 600 + 2 × 100. The
  // extra half second leaves room for the last tick.
  g.Seconds(2 * TPM::WAIT_TIME + 0.5);
  EXPECT_EQ(Tpm().curStorage, 800);
}

TEST(TimePieceOffline, TheTimeAwayRefillsOncePerLaunchUpToTheCapacity) {
  struct Case {
    int stored;
    std::int64_t away;
    int want;
  };
  for (const Case& c : std::vector<Case>{{400, 10 * 60, 1000},   // capped, not 1400
                                         {400, 3 * 60 + 59, 700}, // whole minutes
                                         {1400, 60 * 60, 1400},   // above the cap: never lowered
                                         {400, -3600, 400}}) {    // clock set back
    DB db = NewGame();
    db.timePieceDB.curStorage = c.stored;
    // Built anew for each case, so that every case is a launch of its own with its own time away.
    SavedWorld g(db, c.away);
    EXPECT_EQ(Tpm().curStorage, c.want) << c.stored << " after " << c.away << " s";
  }

  // A later scene load of the same launch sees no time away, and keeps the live storage.
  DB db = NewGame();
  db.timePieceDB.curStorage = 400;
  SavedWorld g(db, 2 * 60);
  EXPECT_EQ(Tpm().curStorage, 600);
  // A value that matches neither the stored 400 nor the refilled 600. If the reload counted the
  // two minutes again it would show 300, and if it went back to an older save, one of those two.
  Tpm().SetStorage(100);
  g.world.LoadScene(kGameSceneName);
  g.Frames(1);
  g.Seconds(1.5);
  EXPECT_EQ(LaunchOfflineSeconds(g.world), 0);
  EXPECT_EQ(Tpm().curStorage, 100);
}

TEST(TimePieceSave, TheLiveStorageIsSavedAndRebirthKeepsTheTimePieces) {
  DB db = NewGame();
  // Enough floors for a rebirth.
  db.stageDB.bestFloorArr[0] = 100;
  // Set away from a new game's values, so that a rebirth that reset them would show.
  db.timePieceDB.upgFillVal.Lv = 3;
  db.timePieceDB.upgIncTimeScale.Lv = 2;
  db.timePieceDB.isAutoActiveTimePiece = true;
  db.statusDB.timePotion = 7;
  // No time away, so the offline refill cannot blur the storage values checked below.
  SavedWorld g(db, 0);

  // The save takes the live storage, even where the record has drifted from it.
  Tpm().SetStorage(321);
  // Sets the record apart from the manager, so that the saved 321 can only have come from the live
  // value.
  g.db().timePieceDB.curStorage = 5;
  DM::_->Save();
  DbParseResult saved = ParseDbJson(g.store.GetString(kDbStoreKey));
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.db.timePieceDB.curStorage, 321);

  // A rebirth through its screen: the time pieces stay, the potions go with the other items.
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(progression_ui::kMenuRebornBtn));
  ASSERT_TRUE(g.Tap(std::string(progression_ui::kRebornWindow) + "/" + progression_ui::kRebornBtn));
  ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
  // Lets the rebirth run its course; it has to be counted before its result can be tapped away.
  g.Seconds(5.5);
  ASSERT_EQ(g.db().rebornCnt, 1);
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));  // the scene loads anew
  g.Seconds(1.5);
  // Taken after the scene has loaded anew, so it refers to the record now in use. Less than a
  // minute has passed since the storage was set, so no refill has touched the 321.
  const TimePieceDB& kept = g.db().timePieceDB;
  EXPECT_EQ(kept.upgFillVal.Lv, 3);
  EXPECT_EQ(kept.upgIncTimeScale.Lv, 2);
  EXPECT_TRUE(kept.isAutoActiveTimePiece);
  EXPECT_EQ(Tpm().curStorage, 321);
  EXPECT_EQ(Tpm().GetProductionVal(), 130);
  EXPECT_EQ(g.stt().TimePotion(), 0);
}

TEST(TimePieceSave, AResetOfTheSaveStartsTheTimePiecesAfresh) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  // Saving takes the live storage, so this 123 would show up in the new save if the manager from
  // before the reset still wrote to it.
  Tpm().SetStorage(123);
  g.db().timePieceDB.upgIncStorage.Lv = 4;
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuSettingBtn));
  ASSERT_TRUE(g.Tap(presentation_ui::kResetBtn));
  ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
  g.Seconds(1.5);
  // Compares the whole record with a freshly initialised one, so a field added later is covered as
  // far as the record's equality includes it.
  EXPECT_EQ(g.db().timePieceDB, [] {
    TimePieceDB fresh;
    fresh.Init();
    return fresh;
  }()) << "the old manager wrote nothing into the new save";
  EXPECT_EQ(Tpm().curStorage, 1000);
}

TEST(TimePieceLayout, EveryLookedUpNameIsInTheLayoutAndInTheScene) {
  platform::ui::PackageLibrary lib(AssetDir() / "ui");
  // This half reads the layout package alone, without a scene, and checks the window and the run's
  // switch separately because they are separate components.
  const std::vector<std::string> window = lib.NodeNames("TimePiece", tui::kWindow);
  for (const char* name : {tui::kWindow, tui::kCloseBtn, tui::kLightStoneTxt, tui::kGaugeBar, tui::kGaugeTxt, tui::kTimerTxt,
                           tui::kConsumeTxt, tui::kPotionCntTxt, tui::kUsePotionBtn, tui::kChargePtc, tui::kAutoBtn,
                           tui::kAutoTxt, tui::kRows})
    EXPECT_NE(std::find(window.begin(), window.end(), name), window.end()) << "TimePieceWindow has no '" << name << "'";
  const std::vector<std::string> btn = lib.NodeNames("TimePiece", tui::kActiveBtn);
  for (const char* name : {tui::kActiveBtn, tui::kIconRing, tui::kIcon, tui::kIconBar, tui::kTimeScaleTxt})
    EXPECT_NE(std::find(btn.begin(), btn.end(), name), btn.end()) << "TimePieceActiveBtn has no '" << name << "'";

  test::ProgressionWorld g;
  // The names are looked up beneath each row's own object, since a search of the whole scene would
  // be satisfied by another row's child.
  for (const auto& d : TPM::RowDefs())
    for (const char* child : {"TitleTxt", "InfoTxt", "PriceTxt", "UpgradeBtn"})
      EXPECT_NE(FindObjectUnder(g.world, d.rowName, child), nullptr) << d.rowName << "/" << child;
  EXPECT_NE(FindObjectUnder(g.world, "MenuBoard", tui::kMenuBtn), nullptr) << "the menu entry sits on the board";
  EXPECT_NE(FindObjectUnder(g.world, tui::kMenuBtn, tui::kAlertRedDot), nullptr);
  EXPECT_NE(FindObjectUnder(g.world, tui::kRunHud, tui::kActiveBtn), nullptr) << "the switch sits on the run's HUD";
  EXPECT_FALSE(g.Shown(tui::kActiveBtn)) << "hidden at home";
  EXPECT_EQ(g.TextOf(Row(tui::kIncTimeScaleRow, "TitleTxt")), "Game Speed");
}

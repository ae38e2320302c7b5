// Rebirth: the light-stone reward, what a rebirth keeps, the rebirth through its screen with the
// save before the reload, the rebirth upgrades, and the rebirth supply buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_systems.h"
#include "game/game_data.h"
#include "game/reward_ui_manager.h"
#include "game/save/db_json.h"
#include "game/ui_manager.h"
#include "progression/reborn_supply_btn.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace pui = progression_ui;
namespace ui = platform::ui;

namespace {

// The flag goes on to DB::Init, so a rebirth can be compared with a new game of the same platform.
DB NewGame(bool isPC = true) {
  DB db;
  db.Init(isPC);
  return db;
}

// Sets the best floors so that they add up to `total` (the other eight mines stay at 1).
void SetTotalBestFloor(DB& db, int total) { db.stageDB.bestFloorArr[0] = total - (StageDB::kBestFloorCnt - 1); }

// A save where every kind of state differs from a new game.
DB Played() {
  DB db = NewGame();
  db.languageIdx = 3;
  db.rebornCnt = 2;
  db.bestTotalFloor = 321;
  db.challengeBestFloor = 12;
  db.bgmVolume = 0.9f;
  db.sfxVolume = 0.1f;
  db.isShowedReview = true;
  // Each value is meant to differ from what Init gives. A field left at its default would look the
  // same whether a rebirth kept it or reset it, and the comparison below could not tell the two
  // apart.
  StatusDB& s = db.statusDB;
  s.rscArr.assign(Enum::RSC_CNT, 1234);
  s.matArr.assign(Enum::MATE_CNT, 5);
  s.msrArr.assign(Enum::MUSH_CNT, 6);
  s.oreTicket = 9;
  s.redTicket = 3;
  s.oreChest = 7;
  s.treasureChest = 8;
  s.mushBox1 = s.mushBox2 = s.mushBox3 = 2;
  s.skillPotion = 4;
  s.lightStone = 55;
  s.timePotion = 6;
  s.goldCoin = 77;
  s.fameLv = 6;
  s.fame = 88;
  s.goldPoint = 99;
  // Of these nested records a rebirth keeps proficiency, mushrooms, the time piece and the rebirth
  // upgrades; the others go back to a new game's values. A new nested record needs a changed value
  // here, or its handling in ApplyRebirth goes untested.
  db.upgradeDB.upgAttack.Lv = 5;
  db.missionDB.saveDts[0].Exp = 3;
  db.oreBlessDB.saveDts[0].isUnlock = true;
  db.proficiencyDB.saveDts[0].Lv = 4;
  db.autoMiningDB.saveDts[1].IsUnlock = true;
  db.autoMiningDB.saveDts[0].CurStorage = 50;
  db.transcendDB.upgIncFame.Lv = 2;
  db.mushDB.isUnlock = true;
  db.mushDB.ms1_UpgAttack.Lv = 3;
  db.decoDB.IsBuyedArr[0] = true;
  db.stageDB.isUnlockArr[1] = true;
  db.stageDB.bestFloorArr[0] = 40;
  db.timePieceDB.curStorage = 555;
  db.timePieceDB.upgFillVal.Lv = 2;
  db.skillTreeDB.attackSkillTreeLv = 3;
  db.rebornDB.upgIncOrePer.Lv = 4;
  db.shopDB.IsAcceptRebornSupplyArr[0] = true;
  db.shopDB.fameSupplyTime = 77;
  return db;
}

// Rows share the names of their child nodes, so the row's name in front is what picks one price
// text or button among many.
std::string RowPath(const char* row, const char* child) { return std::string(row) + "/" + child; }

}  // namespace

// The reward is the square of the floor total divided by 100 and rounded to the nearest whole: 9
// floors give 0.81, so 1; 99 floors give 98.01, so 98; 150 floors give 225. The formula itself has
// no minimum floor; the limit of 100 is checked by the screen.
TEST(RebornReward, GrowsWithTheSquareOfTheTotalBestFloor) {
  struct Case {
    int floor;
    int rwd;
  };
  for (const Case& c : std::vector<Case>{{9, 1}, {99, 98}, {100, 100}, {150, 225}, {1000, 10000}})
    EXPECT_EQ(RebornManager::RwdVal(c.floor), c.rwd) << "F = " << c.floor;
  // upgIncLightStonePer at level 3: 225 + rounded(0.3 x 225 = 67.5) = 225 + 68.
  DB db = NewGame();
  db.rebornDB.upgIncLightStonePer.Lv = 3;
  EXPECT_EQ(RebornManager::ExtraRwdVal(db.rebornDB.upgIncLightStonePer.Val(), 225), 68);
  // At level 0 the upgrade adds nothing, so the bonus must be 0 and not some minimum of 1.
  EXPECT_EQ(RebornManager::ExtraRwdVal(0.0f, 225), 0);
}

// The expected save is a new game plus the kept values, and the two are compared whole. A value
// that should reset but survives therefore fails the test without being named here. Keeping a
// further field across a rebirth means adding it to this list as well as to ApplyRebirth.
TEST(Reborn, KeepsExactlyTheKeptValuesAndResetsTheRest) {
  for (bool isPC : {true, false}) {
    const DB played = Played();
    DB db = played;
    // The volumes come in as arguments. They differ from the played save's 0.9 and 0.1 so that the
    // test shows which of the two sources wins.
    ApplyRebirth(db, 0.7f, 0.3f, isPC);

    DB want = NewGame(isPC);
    want.languageIdx = 3;
    // The count goes up from the played save's 2; it is neither kept as it was nor restarted.
    want.rebornCnt = 3;
    // The best total is a lifetime record. It stays at 321 although the floors of this run, 40 in
    // the first mine and 1 in the others, add up to far less.
    want.bestTotalFloor = 321;
    want.challengeBestFloor = 12;
    want.bgmVolume = 0.7f;
    want.sfxVolume = 0.3f;
    want.isShowedReview = !isPC;  // phones keep it; desktop builds ask again
    want.statusDB.fameLv = 6;
    want.statusDB.fame = 88;
    want.statusDB.lightStone = 55;
    want.statusDB.goldCoin = 77;
    want.statusDB.goldPoint = 99;
    want.proficiencyDB = played.proficiencyDB;
    want.mushDB = played.mushDB;
    want.timePieceDB = played.timePieceDB;
    want.rebornDB = played.rebornDB;
    EXPECT_EQ(db, want) << (isPC ? "desktop" : "phone");
  }
}

// The three refusal points in order: too few floors before the confirm pop-up opens, then a pass
// at exactly 100, then a run in progress at the moment of confirming.
TEST(Reborn, RefusedBelowOneHundredFloors) {
  test::ProgressionWorld g;
  SetTotalBestFloor(g.db(), 99);
  g.rbm().ShowPopUp();
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornWindow, pui::kRebornBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_HundradFloorPossibleMsg"));
  EXPECT_FALSE(g.Shown(presentation_ui::kConfirmPopUp));

  SetTotalBestFloor(g.db(), 100);
  // The window is not refreshed between the two taps, so the button has to read the floor total
  // from the save when it is tapped and not use a value from when the window opened.
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornWindow, pui::kRebornBtn)));
  ASSERT_TRUE(g.Shown(presentation_ui::kConfirmPopUp));
  EXPECT_EQ(g.TextOf(presentation_ui::kConfirmTitleTxt), Localize("UI_RebornAskTitle"));
  // The pop-up announces the reward before the player agrees: 100 floors give 100 light stones,
  // with no bonus upgrade in this save.
  EXPECT_EQ(g.TextOf(presentation_ui::kConfirmMsgTxt),
            Localize("UI_RebornAskMsg") + "\n<color=black><size=110%>" + Localize("UI_Reward") +
                " : <sprite name=LIGHTSTONE> 100</size></color>");
  EXPECT_FALSE(g.Shown(presentation_ui::kConfirmAdsBtn));

  // Confirmed while a run is on: refused, nothing reset.
  GM::_->gameState = GameState::PLAY;
  // The state has to be checked again on Yes, because it can change while the pop-up is open.
  // Without that check a rebirth could reset the save in the middle of a run.
  ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
  EXPECT_EQ(g.Warning(), Localize("UI_NotAvailableInPlayMsg"));
  EXPECT_FALSE(g.rbm().isRebornTrigger);
  EXPECT_EQ(g.db().rebornCnt, 0);
}

TEST(Reborn, ThroughTheScreenSavedBeforeTheReload) {
  test::ProgressionWorld g;
  // A game with a shop (its manager's object is what the game looks for).
  g.world.CreateObject(SystemManagerName(GameSystem::Shop));
  g.Seconds(1.5);
  SetTotalBestFloor(g.db(), 150);
  g.db().rebornDB.upgIncLightStonePer.Lv = 3;
  g.stt().lightStone = 12;
  g.stt().SetRscArr(3, 5000, true);
  g.db().stageDB.isUnlockArr[1] = true;
  const int loads = g.world.SceneLoadCount();

  g.rbm().ShowPopUp();
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornWindow, pui::kRebornBtn)));
  ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
  EXPECT_TRUE(g.rbm().isRebornTrigger);
  EXPECT_TRUE(g.Shown(pui::kRebornWhiteFade));
  EXPECT_EQ(g.stt().rscArr[3], 5000) << "nothing is reset during the fade";

  g.rbm().ShowPopUp();  // opened from the menu, which is still open under it
  g.Seconds(2.1);
  EXPECT_FALSE(g.Shown(pui::kRebornWindow));
  EXPECT_FALSE(g.Shown(presentation_ui::kMenuPopUp)) << "the reward comes up alone";
  EXPECT_FALSE(g.Shown(pui::kRebornWhiteFade)) << "nothing hides under the white";
  EXPECT_TRUE(g.Shown("RewardUIPopUp"));
  EXPECT_EQ(g.db().rebornCnt, 1);
  EXPECT_EQ(g.stt().LightStone(), 12 + 225 + 68);
  EXPECT_EQ(g.stt().rscArr[3], 0);
  EXPECT_FALSE(g.db().stageDB.isUnlockArr[1]);
  EXPECT_EQ(g.db().stageDB.GetTotalBestFloor(), 9);
  EXPECT_EQ(g.db().rebornDB.upgIncLightStonePer.Lv, 3);
  EXPECT_EQ(GM::_->rwm->ShownCount(Enum::RWD::LIGHTSTONE), 225 + 68);
  // The reset save is already in the store: closing the app now loses nothing.
  const DbParseResult stored = ParseDbJson(g.store.GetString(kDbStoreKey));
  ASSERT_TRUE(stored.ok) << stored.error;
  EXPECT_EQ(stored.db, g.db());

  g.Seconds(3.1);
  EXPECT_FALSE(g.Shown(pui::kRebornWhiteFade));
  EXPECT_TRUE(g.Shown(presentation_ui::kUnlockPopUp)) << "the shop opens after the first rebirth";
  EXPECT_EQ(g.TextOf(presentation_ui::kUnlockTitleTxt), Localize("UI_UnlockShopTitleMsg"));
  EXPECT_EQ(g.world.SceneLoadCount(), loads) << "the scene waits for the reward pop-up";

  // Closing the reward pop-up reloads the scene; every manager takes the reset save.
  platform::Handle<UpgradeManager> oldUgm = GM::_->ugm;
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  EXPECT_EQ(g.world.SceneLoadCount(), loads + 1);
  EXPECT_FALSE(oldUgm.IsAlive());
  g.Seconds(1.5);
  ASSERT_TRUE(GM::_->ugm.IsAlive());
  EXPECT_FALSE(g.rbm().isRebornTrigger);
  EXPECT_TRUE(g.amm().Ready());
  EXPECT_EQ(g.TextOf(RowPath(pui::kRebornWindow, pui::kRebornLightStoneCntTxt)),
            Localize("UI_LightStonesHeld") + " <size=80%><sprite name=LIGHTSTONE></size> " + std::to_string(12 + 225 + 68));
  EXPECT_EQ(g.TextOf(RowPath(pui::kUpgAttackRow, pui::kPriceTxt)), "<sprite name=ORE1> 200");

  // A second rebirth says nothing about the shop.
  SetTotalBestFloor(g.db(), 100);
  g.rbm().OnClickRebornBtn();
  ASSERT_TRUE(g.Tap(presentation_ui::kConfirmYesBtn));
  g.Seconds(5.5);
  EXPECT_EQ(g.db().rebornCnt, 2);
  EXPECT_FALSE(g.Shown(presentation_ui::kUnlockPopUp));
}

// As the game ships, every system a rebirth row is for is there: no row is offered as coming,
// and the decoration discount (made at the alchemy screen) sells for light stones.
TEST(RebornUpgrades, EveryRowSellsInTheGameAsShipped) {
  test::ProgressionWorld g;
  for (int s = 1; s <= static_cast<int>(GameSystem::TimePiece); ++s)
    EXPECT_TRUE(SystemPresent(static_cast<GameSystem>(s))) << SystemManagerName(static_cast<GameSystem>(s));
  // The menu's entry reads as the window is titled.
  auto* entry = g.world.FindAny(pui::kMenuRebornBtn);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetComponent<ui::Button>()->label, "Rebirth");
  g.rbm().ShowPopUp();
  g.rbm().UpdateDataAndUI();
  for (const char* row : {pui::kRebornIncLightStonePerRow, pui::kRebornIncOrePerRow, pui::kRebornDecSkillTimeRow,
                          pui::kRebornMinOreBlessCntRow, pui::kRebornDecUpgradePricePerRow,
                          pui::kRebornDecConsumePricePerRow, pui::kRebornDecDecoPricePerRow,
                          pui::kRebornDecTranscendPircePerRow})
    EXPECT_NE(g.TextOf(RowPath(row, pui::kPriceTxt)), Localize("UI_ComingPrice")) << row;
  g.stt().lightStone = 1000;
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornDecDecoPricePerRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.db().rebornDB.upgDecDecoPricePer.Lv, 1);
  EXPECT_LT(g.stt().LightStone(), 1000);
}

TEST(RebornUpgrades, PaidWithLightStonesAndCrystals) {
  test::ProgressionWorld g;
  g.rbm().ShowPopUp();
  struct Row {
    const char* row;
    const char* info;
    const char* price;
  };
  // Rows of systems the game does not have say what they are for, and sell nothing: take the
  // managers of these systems out of the scene to stand for a build without them.
  const GameSystem missing[] = {GameSystem::Skill, GameSystem::Blessing, GameSystem::Shop,
                                GameSystem::Decoration, GameSystem::Transcend};
  for (GameSystem s : missing)
    if (platform::GameObject* o = g.world.FindAny(SystemManagerName(s))) g.world.Destroy(*o);
  g.Seconds(0.1);
  for (GameSystem s : missing) ASSERT_FALSE(SystemPresent(s));
  g.rbm().UpdateDataAndUI();
  EXPECT_EQ(g.TextOf(RowPath(pui::kRebornDecSkillTimeRow, pui::kInfoTxt)), SystemComingText(GameSystem::Skill));
  EXPECT_EQ(g.TextOf(RowPath(pui::kRebornDecSkillTimeRow, pui::kPriceTxt)), Localize("UI_ComingPrice"));
  g.stt().lightStone = 1000;
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornMinOreBlessCntRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Warning(), SystemComingText(GameSystem::Blessing));
  EXPECT_EQ(g.db().rebornDB.upgMinOreBlessCnt.Lv, 0);
  EXPECT_EQ(g.stt().LightStone(), 1000) << "no light stones for nothing";
  g.stt().lightStone = 0;
  g.ClearPopUps();

  // Once a system's manager is in the scene its rows sell, with no other change.
  for (GameSystem s : {GameSystem::Skill, GameSystem::Blessing, GameSystem::Transcend})
    g.world.CreateObject(SystemManagerName(s));
  g.rbm().UpdateDataAndUI();
  for (const Row& r : std::vector<Row>{
           {pui::kRebornIncLightStonePerRow, "0 => 10%", "<sprite name=CRISTAL> 1000"},
           {pui::kRebornIncOrePerRow, "0 => 10%", "<sprite name=LIGHTSTONE> 10"},
           {pui::kRebornDecSkillTimeRow, "0 => 1sec", "<sprite name=LIGHTSTONE> 10"},
           {pui::kRebornMinOreBlessCntRow, "1 => 2", "<sprite name=LIGHTSTONE> 500"},
           {pui::kRebornDecUpgradePricePerRow, "0 => 1%", "<sprite name=LIGHTSTONE> 20"},
           {pui::kRebornDecTranscendPircePerRow, "0 => 10%", "<sprite name=LIGHTSTONE> 200"},
       }) {
    EXPECT_EQ(g.TextOf(RowPath(r.row, pui::kInfoTxt)), r.info) << r.row;
    EXPECT_EQ(g.TextOf(RowPath(r.row, pui::kPriceTxt)), r.price) << r.row;
  }

  // The upgrade discount does not reach the rebirth upgrades themselves.
  g.db().rebornDB.upgDecUpgradePricePer.Lv = 50;
  g.stt().lightStone = 1600;
  g.stt().SetRscArr(8, 1000, true);
  g.rbm().UpdateDataAndUI();
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornIncLightStonePerRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.db().rebornDB.upgIncLightStonePer.Lv, 1);
  EXPECT_EQ(g.stt().rscArr[8], 0);
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornIncOrePerRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.stt().LightStone(), 1590);

  // The least ore-bless count: 500, then 1000, then its top.
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornMinOreBlessCntRow, pui::kUpgradeBtn)));
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornMinOreBlessCntRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.db().rebornDB.upgMinOreBlessCnt.Lv, 2);
  EXPECT_EQ(g.stt().LightStone(), 90);
  EXPECT_EQ(g.TextOf(RowPath(pui::kRebornMinOreBlessCntRow, pui::kInfoTxt)), "3");
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornMinOreBlessCntRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_MaxLvMsg"));

  g.ClearPopUps();
  ASSERT_TRUE(g.Tap(RowPath(pui::kRebornDecTranscendPircePerRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.db().rebornDB.upgDecTranscendPircePer.Lv, 0);
  EXPECT_EQ(g.stt().LightStone(), 90);
}

TEST(RebornSupply, ShippedTableAndItsChecks) {
  const auto& table = RebornSupplyTable();
  ASSERT_EQ(table.size(), 30u);
  EXPECT_EQ(table.front(), (RebornSupplyEntry{0, Enum::RWD::ORE_CHEST, 10}));
  EXPECT_EQ(table[3], (RebornSupplyEntry{50, Enum::RWD::CRISTAL, 200}));
  EXPECT_EQ(table.back(), (RebornSupplyEntry{300000, Enum::RWD::SKILLPOTION, 10}));
  // The thresholds must rise strictly, so that more points spent open the rewards in the order of
  // their index.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_GT(table[i].unlockedGoldPoint, table[i - 1].unlockedGoldPoint);

  // Builds a full list of 30 entries in which the first one varies, so the length check passes and
  // the error must come from that entry. The fillers all use 1 point: the parser does not ask for
  // rising thresholds, which is why the shipped table is checked for them above.
  auto withFirst = [](const std::string& entry) {
    std::string s = "{\"rebornSupply\": [" + entry;
    for (int i = 1; i < 30; ++i) s += ", {\"goldPoint\": 1, \"reward\": \"ORE1\", \"count\": 1}";
    return s + "]}";
  };
  struct Bad {
    std::string text;
    const char* mention;
  };
  // Each bad text is paired with a part of the message it must cause. For a bad entry that part is
  // its index and field, so whoever edits the table can find the mistake.
  for (const Bad& b : std::vector<Bad>{
           {"{ not json", "not valid JSON"},
           {R"({"rebornSupply": {}})", "must be a list"},
           {withFirst(R"({"goldPoint": 0, "reward": "DIAMOND", "count": 1})"), "rebornSupply[0].reward"},
           {withFirst(R"({"goldPoint": 0, "reward": "ORE1", "count": 0})"), "rebornSupply[0].count"},
           {withFirst(R"({"goldPoint": -1, "reward": "ORE1", "count": 1})"), "rebornSupply[0].goldPoint"},
           {R"({"rebornSupply": [{"goldPoint": 0, "reward": "ORE1", "count": 1}]})", "holds 1 entries"},
       }) {
    try {
      ParseRebornSupplyTable(b.text, "t.json");
      // Reached when the parser does not throw, which would let a broken table into the game.
      ADD_FAILURE() << "accepted: " << b.text.substr(0, 60);
    } catch (const GameDataError& e) {
      EXPECT_NE(std::string(e.what()).find(b.mention), std::string::npos) << e.what();
    }
  }
  // The same builder with a valid first entry is accepted, so the refusals above are not caused by
  // the fillers.
  EXPECT_EQ(ParseRebornSupplyTable(withFirst(R"({"goldPoint": 0, "reward": "ORE1", "count": 1})")).size(), 30u);
}

TEST(RebornSupply, ClaimedOncePerRebirth) {
  test::ProgressionWorld g;
  // Builds the button by hand instead of taking one from the shop's layout. The child nodes are in
  // place before the component is added, and their names must match those in the layout. The
  // component belongs to the world, so the returned reference outlives the helper.
  auto make = [&g](const std::string& name) -> RebornSupplyBtn& {
    platform::GameObject& o = g.world.CreateObject(name);
    o.AddComponent<ui::Button>();
    for (const char* t : {"ItemTxt", "UnlockTxt"}) ui::CreateWidget<ui::Text>(g.world, t, &o);
    ui::CreateWidget<ui::Image>(g.world, "RedDot", &o);
    ui::CreateWidget<ui::Panel>(g.world, "LockedPanel", &o);
    return o.AddComponent<RebornSupplyBtn>();
  };
  RebornSupplyBtn& free = make("Supply0");
  RebornSupplyBtn& locked = make("Supply1");
  // The arguments are the index of the claim flag in the shop record, the points needed, the
  // reward and its count. Index 0 needs 0 points and is open from the start; index 1 needs 10 and
  // stays locked.
  free.Init(0, 0, Enum::RWD::ORE_CHEST, 10);
  locked.Init(1, 10, Enum::RWD::TREASURE_CHEST, 3);

  EXPECT_EQ(g.TextOf("Supply0/ItemTxt"), "<sprite name=ORE_CHEST>\n10");
  EXPECT_EQ(g.TextOf("Supply1/UnlockTxt"), "<sprite name=GOLDCOIN>10");
  EXPECT_TRUE(g.Shown("Supply0/RedDot"));
  EXPECT_FALSE(g.Shown("Supply0/LockedPanel"));
  EXPECT_TRUE(g.Shown("Supply1/LockedPanel"));
  EXPECT_FALSE(g.Shown("Supply1/RedDot"));

  const int treasure = g.stt().TreasureChest();
  // The result of the tap is left unchecked on purpose: whether or not the locked button reacts,
  // the chest count must not change.
  g.Tap("Supply1");
  EXPECT_EQ(g.stt().TreasureChest(), treasure) << "a locked reward cannot be claimed";

  ASSERT_TRUE(g.Tap("Supply0"));
  EXPECT_EQ(g.stt().OreChest(), 10);
  EXPECT_TRUE(free.IsAccept());
  EXPECT_TRUE(g.db().shopDB.IsAcceptRebornSupplyArr[0]);
  EXPECT_FALSE(g.Find<ui::Button>("Supply0")->interactable);
  EXPECT_FALSE(g.Shown("Supply0/RedDot"));
  // The button is no longer interactable, so the handler is called directly to show that it
  // refuses a second claim by itself and does not rely on the button being off.
  free.OnClickRewardItemBtn();
  EXPECT_EQ(g.stt().OreChest(), 10) << "once per rebirth";

  // Gem points open the second; a rebirth opens the first again.
  g.stt().goldPoint = 10;
  ApplyRebirth(g.db(), 0.5f, 0.4f, true);
  // The rebirth changes the save and not the widgets; each button shows its new state once it is
  // updated.
  free.UpdateUI();
  locked.UpdateUI();
  EXPECT_FALSE(free.IsAccept());
  EXPECT_TRUE(g.Shown("Supply0/RedDot"));
  EXPECT_TRUE(g.Shown("Supply1/RedDot"));
  ASSERT_TRUE(g.Tap("Supply1"));
  // The rebirth puts the treasure chests back to a new game's 5, and the claim adds 3, so the
  // count taken earlier does not apply here.
  EXPECT_EQ(g.stt().TreasureChest(), 5 + 3);
}

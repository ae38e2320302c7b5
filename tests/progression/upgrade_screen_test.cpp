// The shared upgrade-screen scaffolding on a screen of its own over the transcend record: every
// price rule with the screen's discount, display offsets, buying with its refusals and hooks,
// and a destroyed screen's buttons doing nothing.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/ui/widgets.h"
#include "progression/support/progression_fixture.h"
#include "progression/upgrade_screen.h"

using namespace dd;
using namespace dd::game;
namespace ui = dd::platform::ui;

namespace {

// Builds a small upgrade screen of its own to test the shared table screen apart from the game's
// real ones. kDefs ties four rows to fields of the transcend record, ScreenWorld creates widgets
// under the names that TestScreen binds, and TestScreen counts its hook calls. The tests change
// levels and item counts in the record, refresh or open the screen, tap its buttons and compare
// texts, counts and hooks. The chest prices stand apart because the list rule takes its prices
// from outside the row.
constexpr std::array<int, 2> kChestPrices{7, 9};
using Row = UpgradeRowDef<TranscendDB>;
// Each row names either an int or a float field. The fame row sets no rule and so gets the
// quadratic default, and defVal 1 shifts only the shown start floor, not its level or price.
constexpr std::array<Row, 4> kDefs{{
    {.rowName = "StartFloorRow", .intField = &TranscendDB::upgIncStartFloor, .rule = PriceRule::Linear, .defVal = 1},
    {.rowName = "FameRow", .intField = &TranscendDB::upgIncFame},
    {.rowName = "AutoOreRow", .floatField = &TranscendDB::upgIncAutoOrePer, .rule = PriceRule::Balance, .balanceVal = 5},
    {.rowName = "ChestRow", .intField = &TranscendDB::upgIncTreasureChest, .rule = PriceRule::List,
     .priceList = kChestPrices},
}};

class TestScreen : public UpgradeTableScreen<TranscendDB> {
 public:
  TestScreen()
      : UpgradeTableScreen(proglink::SFX::TranscendUpgradeSFX, Enum::DEC_UPG_TYPE::TRANSCEND, &DB::transcendDB, kDefs) {}
  bool open = true;
  int bought = 0;
  int shown = 0;
  // The rows go first: they bring the prices up to date, and the dot depends on those prices.
  void UpdateDataAndUI() override {
    UpdateRows();
    SetAlertDot(AnyRowAffordable());
  }

 protected:
  // These names must match the objects ScreenWorld creates. It builds them before it adds this
  // component, so they exist whenever Awake runs.
  void Awake() override {
    BindWindow("TestWindow", "TestCloseBtn");
    BindTableRows("TestWindow");
    BindAlertDot("TestMenuBtn", "TestDot");
    BindOpenButton("TestMenu", "TestMenuBtn", false);
  }
  bool CanBuy() const override { return open; }
  void OnShowPopUp() override { ++shown; }
  void OnLevelBought() override { ++bought; }
};

struct ScreenWorld : test::ProgressionWorld {
  ScreenWorld() {
    auto& window = world.CreateObject("TestWindow");
    ui::CreateWidget<ui::Button>(world, "TestCloseBtn", &window);
    // Row objects take their names from kDefs, so a new entry there gets its widgets without
    // further work. The three child names are the ones the tests read and tap.
    for (const Row& d : kDefs) {
      auto& row = world.CreateObject(d.rowName, &window);
      ui::CreateWidget<ui::Text>(world, "InfoTxt", &row);
      ui::CreateWidget<ui::Text>(world, "PriceTxt", &row);
      ui::CreateWidget<ui::Button>(world, "UpgradeBtn", &row);
    }
    auto& menu = world.CreateObject("TestMenu");
    auto& entry = ui::CreateWidget<ui::Button>(world, "TestMenuBtn", &menu).gameObject();
    world.CreateObject("TestDot", &entry);
    screen = &world.CreateObject("TestScreen").AddComponent<TestScreen>();
    // The handle can still be asked whether the screen is alive after it is destroyed; the raw
    // pointer must not be used from then on.
    handle = screen->HandleAs<TestScreen>();
  }
  TranscendDB& tdb() { return db().transcendDB; }
  std::string Info(const char* row) { return TextOf(std::string(row) + "/InfoTxt"); }
  std::string Price(const char* row) { return TextOf(std::string(row) + "/PriceTxt"); }
  TestScreen* screen = nullptr;
  platform::Handle<TestScreen> handle;
};

std::string PriceTxt(const char* item, int price) {
  return "<sprite name=" + std::string(item) + "> " + std::to_string(price);
}

}  // namespace

TEST(UpgradeTableScreen, EveryPriceRuleWithTheScreensDiscount) {
  ScreenWorld g;
  g.db().rebornDB.upgDecTranscendPircePer.Lv = 2;  // 20 % off the transcend prices
  // Levels are written straight into the record while the window has not been opened yet, so the
  // texts below depend on the refresh that opening brings.
  g.tdb().upgIncFame.Lv = 1;
  g.tdb().upgIncAutoOrePer.Lv = 2;
  ASSERT_TRUE(g.Tap("TestMenu/TestMenuBtn"));
  EXPECT_TRUE(g.Shown("TestWindow"));
  EXPECT_EQ(g.screen->shown, 1);

  EXPECT_EQ(g.Price("StartFloorRow"), PriceTxt("CRISTAL", 100)) << "the linear rule takes no transcend discount";
  EXPECT_EQ(g.Info("StartFloorRow"), "1 => 2") << "shown as the floor a run starts on";
  EXPECT_EQ(g.Price("FameRow"), PriceTxt("MAT8", 6)) << "rounded 0.8 x 7";
  // The 20 % discount does not reach this rule, which would otherwise show 16, nor the chest list,
  // where 7 would become 6.
  EXPECT_EQ(g.Price("AutoOreRow"), PriceTxt("MAT1", 20)) << "10 + (2 x 5 x 2) / 2";
  EXPECT_EQ(g.Info("AutoOreRow"), "20 => 30%");
  EXPECT_EQ(g.Price("ChestRow"), PriceTxt("ORE_TICKET", 7));
  // The list holds two prices, so level 2 is the first one past its end.
  g.tdb().upgIncTreasureChest.Lv = 2;
  g.screen->UpdateDataAndUI();
  EXPECT_EQ(g.Price("ChestRow"), PriceTxt("ORE_TICKET", kFreeSetPriceAfterList));

  ASSERT_TRUE(g.Tap("TestWindow/TestCloseBtn"));
  EXPECT_FALSE(g.Shown("TestWindow"));
}

TEST(UpgradeTableScreen, BuyingRefusalsAndHooks) {
  ScreenWorld g;
  g.screen->ShowPopUp();
  EXPECT_FALSE(g.On("TestDot"));

  // Too few crystals.
  g.stt().SetInventoryItemVal(Enum::INV::CRISTAL, 99);
  g.screen->UpdateDataAndUI();
  ASSERT_TRUE(g.Tap("StartFloorRow/UpgradeBtn"));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.tdb().upgIncStartFloor.Lv, 0);
  // Cleared so that the next message read belongs to the next tap.
  g.ClearPopUps();

  // Exactly the price: bought, paid, refreshed, and the hook ran once.
  g.stt().SetInventoryItemVal(Enum::INV::CRISTAL, 1);
  g.screen->UpdateDataAndUI();
  EXPECT_TRUE(g.On("TestDot"));
  ASSERT_TRUE(g.Tap("StartFloorRow/UpgradeBtn"));
  EXPECT_EQ(g.tdb().upgIncStartFloor.Lv, 1);
  EXPECT_EQ(g.stt().GetInventoryItemVal(Enum::INV::CRISTAL), 0);
  EXPECT_EQ(g.Notice(), Localize("UI_UpgradeCompleteMsg"));
  EXPECT_EQ(g.Info("StartFloorRow"), "2 => 3");
  EXPECT_EQ(g.Price("StartFloorRow"), PriceTxt("CRISTAL", 200));
  EXPECT_EQ(g.screen->bought, 1);
  g.ClearPopUps();

  // The top level.
  g.tdb().upgIncStartFloor.Lv = g.tdb().upgIncStartFloor.MaxLv;
  g.stt().SetInventoryItemVal(Enum::INV::CRISTAL, 100000);
  ASSERT_TRUE(g.Tap("StartFloorRow/UpgradeBtn"));
  EXPECT_EQ(g.Warning(), Localize("UI_MaxLvMsg"));
  EXPECT_EQ(g.tdb().upgIncStartFloor.Lv, 30);
  g.ClearPopUps();

  // A screen that takes no purchases now refuses silently.
  g.screen->open = false;
  ASSERT_TRUE(g.Tap("FameRow/UpgradeBtn"));
  EXPECT_EQ(g.tdb().upgIncFame.Lv, 0);
  EXPECT_EQ(g.Warning(), "");
  EXPECT_EQ(g.screen->bought, 1);
}

TEST(UpgradeTableScreen, ADestroyedScreensButtonsDoNothing) {
  ScreenWorld g;
  // Enough for several levels, so an unchanged count can only mean that the tap did not buy.
  g.stt().SetInventoryItemVal(Enum::INV::CRISTAL, 1000);
  g.world.Destroy(*g.screen);
  // The screen counts as destroyed once this frame has run, so the handle is checked after it.
  g.Frames(1);
  ASSERT_FALSE(g.handle.IsAlive());
  // The buttons belong to the window and menu objects, not to the screen, so they outlive it and
  // still accept a tap.
  EXPECT_TRUE(g.Tap("StartFloorRow/UpgradeBtn"));
  EXPECT_TRUE(g.Tap("TestMenu/TestMenuBtn"));
  EXPECT_TRUE(g.Tap("TestWindow/TestCloseBtn"));
  EXPECT_EQ(g.tdb().upgIncStartFloor.Lv, 0);
  EXPECT_EQ(g.stt().GetInventoryItemVal(Enum::INV::CRISTAL), 1000);
  EXPECT_EQ(g.Notice(), "");
  EXPECT_TRUE(g.Shown("TestWindow")) << "the close button no longer reaches the screen";
}

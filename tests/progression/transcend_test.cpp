// The transcend screen: its prices under the rebirth discount, its rows, the lock that follows
// the third decoration, purchases that count for the upgrade mission and reach the status
// totals, and the reset by rebirth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/save/db_json.h"
#include "game/status_manager.h"
#include "progression/alchemy_screens.h"
#include "progression/reborn_manager.h"
#include "progression/support/progression_fixture.h"
#include "progression/transcend_manager.h"

using namespace dd;
using namespace dd::game;
namespace aui = alchemy_ui;
namespace pui = progression_ui;
using Upg = TranscendManager::Upg;

namespace {

// Plays the transcend screen in a whole game world and checks prices, the lock, purchases and the
// rebirth reset against the live save record. OpenTranscend puts an owned decoration into the
// store before the game starts, while the lock test begins with a default world and sets the same
// flag later. After each step the tests read back levels, item counts and row texts. Tsm fetches
// the manager on each call, so it also reaches the one that exists after a scene reload.
TranscendManager& Tsm() { return *GM::_->tsm.Get(); }

std::string Row(const char* row, const char* child) { return std::string(row) + "/" + child; }

// A game that owns the third decoration, so transcend is open from the start.
void OpenTranscend(test::ProgressionWorld& g) {
  DB db;
  db.Init(true);
  db.decoDB.IsBuyedArr[2] = true;
  // The save has to be in the store before Start, so that the game loads a record that already
  // owns the decoration. Both callers construct the world with false and leave the start to this
  // helper.
  g.store.SetString(kDbStoreKey, DbToJsonText(db));
  g.Start();
  g.Frames(2);
}

}  // namespace

TEST(TranscendPrices, QuadraticWithTheDiscountAndTheStartFloorLinearWithout) {
  struct Case {
    Upg upg;
    int lv;
    int discountLv;  // upgDecTranscendPircePer
    int price;
  };
  // The quadratic rule is base + base x lv x lv / 2, cut to a whole number, and a discount level
  // takes 10 % off. Fame at level 1 costs 5 + 2 = 7; with discount level 2 it is 0.8 x 7 = 5.6,
  // rounded to 6. The start floor costs 100 x (lv + 1), so level 2 stays at 300 even with discount
  // level 9.
  const std::vector<Case> cases{
      {Upg::IncAutoOrePer, 0, 0, 10},     {Upg::IncAutoOrePer, 1, 0, 15},   {Upg::IncAutoOrePer, 2, 0, 30},
      {Upg::IncFame, 0, 0, 5},            {Upg::IncFame, 1, 0, 7},          {Upg::IncFame, 1, 2, 6},
      {Upg::IncStartFloor, 0, 0, 100},    {Upg::IncStartFloor, 1, 0, 200},  {Upg::IncStartFloor, 2, 9, 300},
      {Upg::IncStartFloor, 29, 2, 3000},  {Upg::IncTreasureChest, 2, 1, 27}, {Upg::DecAlchemyMaterialPer, 10, 0, 510},
  };
  test::ProgressionWorld g(false);
  OpenTranscend(g);
  for (const Case& c : cases) {
    g.db().rebornDB.upgDecTranscendPircePer.Lv = c.discountLv;
    Tsm().Format(c.upg)->Lv = c.lv;
    Tsm().UpdateDataAndUI();
    EXPECT_EQ(Tsm().Format(c.upg)->Price, c.price) << static_cast<int>(c.upg) << " lv " << c.lv << " off " << c.discountLv;
    // All cases share one record, so a level left here would still be set while the later cases
    // refresh the screen.
    Tsm().Format(c.upg)->Lv = 0;
  }
}

TEST(TranscendScreen, LockedUntilTheThirdDecorationAndAgainAfterARebirth) {
  test::ProgressionWorld g;
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(aui::kMenuTranscendBtn));
  EXPECT_TRUE(g.Shown(std::string(aui::kTranscendWindow) + "/" + aui::kTranscendLockFrame));
  ASSERT_TRUE(g.Tap(std::string(aui::kTranscendWindow) + "/" + aui::kTranscendLockFrame));
  EXPECT_EQ(g.Warning(), Localize("UI_UnlockTranscendMsg"));
  // 1000 crystals cover the first price of 100, which leaves the lock as the only reason to
  // refuse.
  g.stt().SetRscArr(8, 1000, true);
  EXPECT_FALSE(Tsm().BuyUpgrade(Upg::IncStartFloor));
  EXPECT_EQ(g.db().transcendDB.upgIncStartFloor.Lv, 0);
  EXPECT_EQ(g.stt().rscArr[8], 1000);

  // Owning the decoration opens it when the home screen shows again.
  g.db().decoDB.IsBuyedArr[2] = true;
  GM::_->events.homeShown.Emit();
  EXPECT_FALSE(Tsm().IsLocked());
  EXPECT_FALSE(g.Shown(std::string(aui::kTranscendWindow) + "/" + aui::kTranscendLockFrame));
  EXPECT_TRUE(Tsm().BuyUpgrade(Upg::IncStartFloor));

  // A rebirth resets the levels and the decorations: locked again in the new scene.
  DB& db = g.db();
  ApplyRebirth(db, 0.5f, 0.4f, true);
  // The whole record is compared with a freshly initialised one, so the level bought above must be
  // gone and no other field may differ.
  EXPECT_EQ(db.transcendDB, [] {
    TranscendDB t;
    t.Init();
    return t;
  }());
  EXPECT_EQ(db.decoDB.IsBuyedArr, std::vector<bool>(8, false));
  GM::_->ReloadScene();
  g.Frames(3);
  EXPECT_TRUE(Tsm().IsLocked());
}

TEST(TranscendScreen, RowsPurchasesAndTheirEffects) {
  test::ProgressionWorld g(false);
  OpenTranscend(g);
  int announced = 0;
  platform::Subscription s = GM::_->events.upgradeBought.Subscribe([&](const UpgradeFormat&) { ++announced; });
  Tsm().ShowPopUp();
  // The row shows the floor a run starts on, which is the level plus one. After two purchases it
  // reads "3 => 4" while ExtraStartFloor gives 2.
  EXPECT_EQ(g.TextOf(Row(aui::kTranscendIncStartFloorRow, pui::kInfoTxt)), "1 => 2");
  EXPECT_EQ(g.TextOf(Row(aui::kTranscendIncAutoOrePerRow, pui::kInfoTxt)), "0 => 10%");
  EXPECT_EQ(g.TextOf(Row(aui::kTranscendIncFameRow, pui::kPriceTxt)), "<sprite name=MAT8> 5");

  g.stt().SetRscArr(8, 300, true);
  ASSERT_TRUE(g.Tap(Row(aui::kTranscendIncStartFloorRow, pui::kUpgradeBtn)));
  ASSERT_TRUE(g.Tap(Row(aui::kTranscendIncStartFloorRow, pui::kUpgradeBtn)));
  EXPECT_EQ(g.stt().rscArr[8], 0) << "100 then 200 crystals";
  EXPECT_EQ(GM::_->sttm->ExtraStartFloor(), 2);
  EXPECT_EQ(g.TextOf(Row(aui::kTranscendIncStartFloorRow, pui::kInfoTxt)), "3 => 4");

  g.stt().oreTicket = 10;
  EXPECT_TRUE(Tsm().BuyUpgrade(Upg::IncTreasureChest));
  EXPECT_EQ(g.stt().oreTicket, 0);
  EXPECT_EQ(GM::_->sttm->ExtraTreasureChest(), 1);
  g.stt().SetMatArr(0, 10);
  EXPECT_TRUE(Tsm().BuyUpgrade(Upg::IncAutoOrePer));
  EXPECT_FLOAT_EQ(GM::_->sttm->ExtraAutoOrePer(), 0.1f);
  // The array counts from 0, so index 7 is the MAT8 of the price text.
  g.stt().SetMatArr(7, 5);
  EXPECT_TRUE(Tsm().BuyUpgrade(Upg::IncFame));
  EXPECT_EQ(GM::_->sttm->IncFame(), 1);
  EXPECT_EQ(announced, 5) << "every transcend level counts for the upgrade mission";

  // Refusals: too few items, and the start floor at its top (runs start on floor 31).
  g.ClearPopUps();
  EXPECT_FALSE(Tsm().BuyUpgrade(Upg::IncAutoCristalPer));
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  g.db().transcendDB.upgIncStartFloor.Lv = 30;
  // With this many crystals only the top level can cause the refusal.
  g.stt().SetRscArr(8, 100000, true);
  EXPECT_FALSE(Tsm().BuyUpgrade(Upg::IncStartFloor));
  EXPECT_EQ(g.Warning(), Localize("UI_MaxLvMsg"));
  EXPECT_EQ(g.stt().rscArr[8], 100000);
  EXPECT_EQ(GM::_->sttm->ExtraStartFloor() + 1, 31);
  EXPECT_EQ(announced, 5);
}

// Alchemy: the discount of an ingredient, the recipe file and its refusals, and the screen:
// amounts, the slider, making each kind of recipe, the decorations in the home scene and their
// bonuses, and the unlocks of the mushroom dictionary and transcend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/reward_ui_manager.h"
#include "game/save/db_json.h"
#include "game/status_manager.h"
#include "game/text_colors.h"
#include "progression/alchemy_manager.h"
#include "progression/alchemy_screens.h"
#include "progression/mushroom_manager.h"
#include "progression/reborn_manager.h"
#include "progression/support/progression_fixture.h"
#include "progression/transcend_manager.h"

using namespace dd;
using namespace dd::game;
namespace aui = alchemy_ui;
using Cate = Enum::ALCHEMY_CATE;

namespace {

// Looks the manager up through GM::_ on each call instead of keeping a reference, so a world has
// to be running before a test calls it.
AlchemyManager& Acm() { return *GM::_->acm.Get(); }

// Prefixes a child's name with the alchemy window, so a lookup names the child within that window.
std::string InWindow(const std::string& name) { return std::string(aui::kAlchemyWindow) + "/" + name; }
std::string NeedTxt(int row) { return aui::NeedRowName(row) + "/" + aui::kNeedTxt; }
// Builds the exact rich text of an ingredient row. The colour wraps the needed amount and not the
// held one: Need("ORE2", 650, "green", 600) gives "<sprite name=ORE2> 650 /
// <color=green>600</color>".
std::string Need(const char* item, int held, const char* colour, int need) {
  return "<sprite name=" + std::string(item) + "> " + std::to_string(held) + " / <color=" + colour + ">" +
         std::to_string(need) + "</color>";
}

// Opens the screen on recipe `idx` of `cate` through its tab and button.
void Select(test::ProgressionWorld& g, Cate cate, int idx) {
  // Opens the screen only when it is closed, so a test can select several recipes in a row. The
  // ASSERTs below leave just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop the test as well.
  if (!Acm().IsOpen()) Acm().ShowPopUp();
  ASSERT_TRUE(g.Tap(InWindow(aui::CategoryTabName(ToInt(cate)))));
  ASSERT_TRUE(g.Tap(InWindow(aui::ItemBtnName(ToInt(cate), idx))));
}

// Different unlocks share one pop-up, so its title is compared too; visibility alone would not
// tell a decoration's pop-up from the one for transcend.
bool UnlockPopUpShows(test::ProgressionWorld& g, const std::string& titleKey) {
  return g.Shown(presentation_ui::kUnlockPopUp) && g.TextOf(presentation_ui::kUnlockTitleTxt) == Localize(titleKey);
}

}  // namespace

// ApplyDecValPer picks the discount that belongs to the recipe's category, rounds the reduced
// amount and keeps it at 1 or more.
TEST(AlchemyDiscount, AnIngredientIsRoundedHalfToEvenAndNeverFree) {
  struct Case {
    Cate cate;
    int val;
    // The three rates stand in the order material, consumable, decoration, as the cases show: {0,
    // 0.2f, 0} turns a consumable's 10 into 8.
    AlchemyDiscounts d;
    int cost;
  };
  // Halves go to the even number: 5 at 50 % is 2.5 and costs 2, while 3 at 50 % is 1.5 and also
  // costs 2. A 150 % discount on 7 would be negative and still costs 1. Exchanges ignore the three
  // rates, and a decoration at 2000 is untouched by the other two categories' rates.
  const std::vector<Case> cases{
      {Cate::CONSUME_ITEM, 10, {0, 0.2f, 0}, 8},     {Cate::CONSUME_ITEM, 1, {0, 0.9f, 0}, 1},
      {Cate::DECORATION, 1, {0, 0, 0.9f}, 1},        {Cate::MATERIAL, 1, {0.9f, 0, 0}, 1},
      {Cate::DECORATION, 5, {0, 0, 0.5f}, 2},        {Cate::DECORATION, 3, {0, 0, 0.5f}, 2},
      {Cate::MATERIAL, 300, {0.25f, 0.9f, 0.9f}, 225}, {Cate::MATERIAL, 2, {0.9f, 0, 0}, 1},
      {Cate::CONSUME_ITEM, 4, {0, 0.9f, 0}, 1},      {Cate::EXCHANGE, 300, {0.9f, 0.9f, 0.9f}, 300},
      {Cate::DECORATION, 2000, {0.5f, 0.5f, 0}, 2000}, {Cate::MATERIAL, 7, {1.5f, 0, 0}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyDecValPer(c.cate, c.val, c.d), c.cost) << ToInt(c.cate) << " " << c.val;
  // Only whole units count, so 35 held at 10 a unit gives 3. A need of 0 yields 0 units and no
  // division by zero.
  EXPECT_EQ(UnitsAllowed(35, 10), 3);
  EXPECT_EQ(UnitsAllowed(9, 10), 0);
  EXPECT_EQ(UnitsAllowed(5, 0), 0);
}

TEST(AlchemyRecipesFile, TheShippedRecipesReadAndBadFilesAreRefused) {
  const AlchemyRecipes& r = AlchemyRecipeTable();
  EXPECT_EQ(r.Count(Cate::MATERIAL), 8);
  EXPECT_EQ(r.Count(Cate::CONSUME_ITEM), 7);
  EXPECT_EQ(r.Count(Cate::EXCHANGE), 8);
  EXPECT_EQ(r.Count(Cate::DECORATION), 8);
  float crew = 0;
  for (const AlchemyDataSO_Deco& d : r.decoItemData) {
    // A decoration's ability is fixed by its id, so the file must agree with DecoAbilityAt; the
    // ATK_PER entry below is refused for breaking this.
    EXPECT_EQ(d.abilityType, DecoAbilityAt(d.id));
    if (d.abilityType == Enum::DECO_ABT::INC_POPULATION) crew += d.abilityVal;
  }
  EXPECT_FLOAT_EQ(crew, 25.0f) << "the decorations' crew adds up to about 25";

  // The shipped text is the base of every bad file: each case changes one passage, so the refusal
  // can come only from that change.
  const auto text = ReadTextFile(AssetPath(kAlchemyRecipesFile));
  ASSERT_TRUE(text.has_value());
  struct Bad {
    std::string from, to, message;
  };
  // Removing one whole recipe leaves 7 of the 8 materials. The replacement hits the first match
  // only, which is why the zero amount is reported at materials[0].needs[0].
  const std::vector<Bad> bad{
      {R"({"make": "MAT1", "needs": [{"item": "ORE1", "val": 200}]},)", "", "\"materials\" holds 7 recipes"},
      {R"("item": "ORE1", "val": 200)", R"("item": "ORE9", "val": 200)", "no item is named \"ORE9\""},
      {R"("item": "ORE1", "val": 200)", R"("item": "ORE1", "val": 0)", "materials[0].needs[0].val is out of range"},
      {R"("ability": "INC_FAME", "abilityVal": 1)", R"("ability": "ATK_PER", "abilityVal": 1)",
       "decorations[3].ability must be \"INC_FAME\""},
      {R"({"make": "ORE_TICKET")", R"({"make": "RED_TICKET")", "consumables[0].make must be \"ORE_TICKET\""},
  };
  for (const Bad& b : bad) {
    std::string t = *text;
    const std::size_t at = t.find(b.from);
    // Guards against a stale case: if the shipped file no longer holds the passage, the test stops
    // here with its text, where replace() at npos would throw.
    ASSERT_NE(at, std::string::npos) << b.from;
    t.replace(at, b.from.size(), b.to);
    try {
      // The parser has to throw GameDataError; coming back normally reaches ADD_FAILURE and names
      // the mistake that got through.
      ParseAlchemyRecipes(t, "alchemy.json");
      ADD_FAILURE() << "accepted: " << b.message;
    } catch (const GameDataError& e) {
      // Searches for the message inside the error text, so extra wording around it does not break
      // the test.
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

TEST(AlchemyScreen, AmountsTheSliderAndMakingAMaterial) {
  test::ProgressionWorld g;
  g.stt().SetRscArr(1, 650, true);
  g.stt().SetRscArr(0, 350, true);
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(aui::kMenuAlchemyBtn));
  EXPECT_TRUE(g.Shown(InWindow(aui::CategoryListName(0))));
  EXPECT_FALSE(g.Shown(InWindow(aui::CategoryListName(3))));
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::MATERIAL, 1));  // MAT2: 200 ORE2 and 100 ORE1 a unit
  // Each ingredient allows its own number of units and the smallest wins: 650 / 200 and 350 / 100
  // both give 3. The selection starts at that maximum, so the rows show 600 and 300.
  EXPECT_EQ(Acm().creatableMax, 3);
  EXPECT_EQ(g.TextOf(NeedTxt(0)), Need("ORE2", 650, "green", 600));
  EXPECT_EQ(g.TextOf(NeedTxt(1)), Need("ORE1", 350, "green", 300));
  EXPECT_FALSE(g.Shown(InWindow(aui::NeedRowName(2))));
  EXPECT_EQ(g.TextOf(InWindow(aui::kAlchemyAmountTxt)), "3");
  // This line shows how many of the product are already held, and the amount text above shows how
  // many would be made.
  EXPECT_EQ(g.TextOf(InWindow(aui::kAlchemyInfoTxt)), Localize("UI_Ammount") + ": 0");

  // Half the slider: 1.5 units round to 2, and the slider snaps to 2 of 3.
  auto* slider = g.Find<platform::ui::Slider>(InWindow(aui::kAlchemySlider));
  slider->SetValue(0.5f);
  EXPECT_EQ(Acm().createCnt, 2);
  EXPECT_FLOAT_EQ(slider->Value(), 2.0f / 3.0f);
  EXPECT_EQ(g.TextOf(NeedTxt(0)), Need("ORE2", 650, "green", 400));
  ASSERT_TRUE(g.Tap(InWindow(aui::kAlchemyCreateBtn)));
  // Two units take 2 x 200 ORE2 and 2 x 100 ORE1, leaving 250 and 150. That pays for one more
  // unit, so the maximum is refreshed to 1 without selecting the recipe again.
  EXPECT_EQ(g.stt().matArr[1], 2);
  EXPECT_EQ(g.stt().rscArr[1], 250);
  EXPECT_EQ(g.stt().rscArr[0], 150);
  EXPECT_EQ(GM::_->rwm->ShownCount(Enum::RWD::MAT2), 2);
  EXPECT_EQ(Acm().creatableMax, 1);
  EXPECT_EQ(g.TextOf(InWindow(aui::kAlchemyInfoTxt)), Localize("UI_Ammount") + ": 2");

  // Nothing left for a unit: the slider and the create button are out of use.
  slider->SetValue(0.0f);
  // One unit is still affordable here; choosing zero units is enough to disable the button.
  EXPECT_FALSE(g.Find<platform::ui::Button>(InWindow(aui::kAlchemyCreateBtn))->interactable);
  // With true, SetRscArr adds to what is held, so -250 empties ORE2 while 150 ORE1 remains. One
  // missing ingredient is enough to bring the maximum to 0.
  g.stt().SetRscArr(1, -250, true);
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::MATERIAL, 1));
  EXPECT_EQ(Acm().creatableMax, 0);
  EXPECT_FALSE(slider->interactable);
  // With nothing affordable the row shows the price of a single unit, 200 and not 0, in the
  // over-cap ink.
  EXPECT_EQ(g.TextOf(NeedTxt(0)), Need("ORE2", 0, game::InkHex(game::Ink::OverCap, game::Surface::Paper), 200));
  // Calls the handler directly, past the disabled button, to show that it refuses by itself with a
  // warning and makes nothing.
  Acm().OnClickCreateBtn();
  EXPECT_EQ(g.Warning(), Localize("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.stt().matArr[1], 2);
}

TEST(AlchemyScreen, AnExchangeOfFourUnitsGrantsFourHundredOre) {
  test::ProgressionWorld g;
  g.stt().SetRscArr(0, 1200, true);
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::EXCHANGE, 1));  // 100 ORE2 for 300 ORE1
  // 1200 ORE1 at 300 a unit makes 4 units. The amount text counts the ore received, 4 x 100, and
  // not the units.
  EXPECT_EQ(Acm().creatableMax, 4);
  EXPECT_EQ(g.TextOf(InWindow(aui::kAlchemyAmountTxt)), "400");
  ASSERT_TRUE(g.Tap(InWindow(aui::kAlchemyCreateBtn)));
  EXPECT_EQ(g.stt().rscArr[1], 400);
  EXPECT_EQ(g.stt().rscArr[0], 0);
  EXPECT_EQ(GM::_->rwm->ShownCount(Enum::RWD::ORE2), 400);
}

TEST(AlchemyScreen, ConsumableCostsFollowTheRebirthDiscount) {
  test::ProgressionWorld g;
  // Set before the recipe is selected, so the amounts shown below are computed with the discount.
  g.db().rebornDB.upgDecConsumePricePer.Lv = 2;  // 20 % off
  g.stt().SetRscArr(0, 1000, true);
  g.stt().SetRscArr(8, 100, true);
  g.stt().SetMatArr(0, 3);
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::CONSUME_ITEM, 0));  // ore ticket: 300 ORE1, 3 crystals
  // 300 less 20 % is 240, and 1000 / 240 gives 4 units, so the row asks for 960.
  EXPECT_EQ(g.TextOf(NeedTxt(0)), Need("ORE1", 1000, "green", 240 * 4));
  EXPECT_EQ(Acm().creatableMax, 4);
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::CONSUME_ITEM, 5));  // ore chest: 500 ORE1, 1 MAT1
  // 500 less 20 % is 400, so 1000 ORE1 allows 2 chests and the row asks for 2 MAT1. One unit's 0.8
  // MAT1 rounds back to 1. Making both leaves 200 ORE1 and 1 MAT1.
  EXPECT_EQ(g.TextOf(NeedTxt(1)), Need("MAT1", 3, "green", 2)) << "an amount of 1 is never discounted";
  ASSERT_TRUE(g.Tap(InWindow(aui::kAlchemyCreateBtn)));
  EXPECT_EQ(g.stt().oreChest, 2);
  EXPECT_EQ(g.stt().rscArr[0], 200);
  EXPECT_EQ(g.stt().matArr[0], 1);
}

TEST(AlchemyScreen, TheFirstMushroomBoxOpensTheDictionaryOnce) {
  test::ProgressionWorld g;
  g.stt().SetRscArr(0, 800, true);
  g.stt().SetMatArr(0, 4);
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::CONSUME_ITEM, 2));  // mushroom box 1
  // Half the slider makes one box of the two affordable, which keeps the ingredients for the
  // second box below.
  g.Find<platform::ui::Slider>(InWindow(aui::kAlchemySlider))->SetValue(0.5f);
  ASSERT_EQ(Acm().createCnt, 1);
  ASSERT_TRUE(g.Tap(InWindow(aui::kAlchemyCreateBtn)));
  EXPECT_EQ(g.stt().MushBox1(), 1);
  // The unlock has to reach the saved flag, the manager's own answer and the lock frame in the
  // window.
  EXPECT_TRUE(g.db().mushDB.isUnlock);
  EXPECT_FALSE(GM::_->mrm->IsLocked());
  EXPECT_FALSE(g.Shown(std::string(aui::kMushroomWindow) + "/" + aui::kMushLockFrame));
  EXPECT_TRUE(UnlockPopUpShows(g, "UI_UnlockMushroomDicTitleMsg"));
  // Closes the first announcement; left open, it would make the check after the second box fail.
  ASSERT_TRUE(g.Tap(presentation_ui::kUnlockDimScreenBtn));

  ASSERT_TRUE(g.Tap(InWindow(aui::kAlchemyCreateBtn)));
  EXPECT_EQ(g.stt().MushBox1(), 2);
  EXPECT_FALSE(g.Shown(presentation_ui::kUnlockPopUp)) << "later boxes do not announce it again";
}

TEST(AlchemyScreen, ADecorationIsMadeOnceStandsAtHomeAndTheThirdOpensTranscend) {
  test::ProgressionWorld g;
  StatusDB& s = g.stt();
  s.SetRscArr(0, 6000, true);
  s.SetMatArr(0, 15);
  // Thirty units chosen among the materials first: the decoration still costs one unit.
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::MATERIAL, 0));
  // 6000 ORE1 at 200 a unit gives 30, a count that must not carry over to the decoration.
  ASSERT_EQ(Acm().createCnt, 30);
  ASSERT_NO_FATAL_FAILURE(Select(g, Cate::DECORATION, 0));  // 2000 ORE1, 5 MAT1
  // A decoration is made one at a time, so the slider is hidden, the info line shows its bonus and
  // the amount stays blank until it is owned.
  EXPECT_FALSE(g.Shown(InWindow(aui::kAlchemySlider)));
  EXPECT_EQ(g.TextOf(InWindow(aui::kAlchemyInfoTxt)), Localize("UI_Attack") + " +10%");
  EXPECT_EQ(g.TextOf(InWindow(aui::kAlchemyAmountTxt)), "");
  EXPECT_FALSE(g.Shown(aui::HomeDecoName(0)));
  ASSERT_TRUE(g.Tap(InWindow(aui::kAlchemyCreateBtn)));
  EXPECT_EQ(s.rscArr[0], 4000);
  EXPECT_EQ(s.matArr[0], 10);
  EXPECT_TRUE(g.db().decoDB.IsBuyedArr[0]);
  EXPECT_TRUE(g.On(aui::HomeDecoName(0)));
  EXPECT_TRUE(UnlockPopUpShows(g, "PURPLE_ORE_PILE_1"));
  EXPECT_EQ(g.TextOf(InWindow(aui::kAlchemyAmountTxt)), Localize("UI_Owned"));
  // The disabled button refuses the tap; the direct call after it checks that the handler refuses
  // too, with the ore staying at 4000.
  EXPECT_FALSE(g.Tap(InWindow(aui::kAlchemyCreateBtn))) << "an owned decoration cannot be made again";
  Acm().OnClickCreateBtn();
  EXPECT_EQ(s.rscArr[0], 4000);
  EXPECT_FLOAT_EQ(GM::_->sttm->ExtraAtkPer(), 0.1f);
  ASSERT_TRUE(g.Tap(presentation_ui::kUnlockDimScreenBtn));
  EXPECT_TRUE(GM::_->tsm->IsLocked());

  // The third decoration: closing its pop-up opens transcend.
  s.SetRscArr(2, 5000, true);
  s.SetMatArr(1, 8);
  s.SetMatArr(2, 5);
  // Decoration 1 is skipped: owning the one with id 2 opens transcend, not a count of three.
  // Create returns the number of units made.
  EXPECT_EQ(Acm().Create(Cate::DECORATION, 2, 1), 1);
  EXPECT_TRUE(UnlockPopUpShows(g, "SNOWED_TREE_3"));
  EXPECT_EQ(GM::_->sttm->RawPopulation(), 3 + 5);
  ASSERT_TRUE(g.Tap(presentation_ui::kUnlockDimScreenBtn));
  EXPECT_FALSE(GM::_->tsm->IsLocked());
  EXPECT_TRUE(UnlockPopUpShows(g, "UI_UnlockTranscendTitleMsg"));
}

TEST(AlchemyScreen, OwnedDecorationsStandAtHomeFromTheStartAndAddUpInTheTotals) {
  test::ProgressionWorld g(false);
  DB db;
  db.Init(true);
  // Everything but decoration 0 is owned. It is the one that gives attack, so the attack bonus
  // below must be 0 while the others add up.
  db.decoDB.IsBuyedArr = {false, true, true, true, true, true, true, true};
  g.store.SetString(kDbStoreKey, DbToJsonText(db));
  g.Start();
  g.Frames(2);
  for (int id = 0; id < Enum::DECO_CNT; ++id) EXPECT_EQ(g.On(aui::HomeDecoName(id)), id != 0) << id;
  StatusManager& st = *GM::_->sttm.Get();
  EXPECT_FLOAT_EQ(st.ExtraAtkPer(), 0.0f);
  EXPECT_FLOAT_EQ(st.ExtraMovSpdPer(), 0.1f);
  EXPECT_FLOAT_EQ(st.ExtraAtkSpdPer(), 0.1f);
  EXPECT_EQ(st.RawPopulation(), 3 + 25);
  EXPECT_EQ(st.IncFame(), 3);
  EXPECT_FALSE(GM::_->tsm->IsLocked()) << "the third decoration stands: transcend is open";

  // A rebirth takes every decoration away, from the home scene and from the totals.
  ApplyRebirth(g.db(), 0.5f, 0.4f, true);
  GM::_->ReloadScene();
  g.Frames(3);
  for (int id = 0; id < Enum::DECO_CNT; ++id) EXPECT_FALSE(g.On(aui::HomeDecoName(id))) << id;
  EXPECT_FLOAT_EQ(GM::_->sttm->ExtraMovSpdPer(), 0.0f);
  EXPECT_EQ(GM::_->sttm->RawPopulation(), 3);
  EXPECT_EQ(GM::_->sttm->IncFame(), 0);
  EXPECT_TRUE(GM::_->tsm->IsLocked());
}

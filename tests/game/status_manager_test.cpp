// Status totals: every sum from the live records, the truncation and the population limit, and
// the status window's lines in two columns.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/localize_hook.h"
#include "game/status_manager.h"
#include "game/text_colors.h"
#include "game/status_reward_screens.h"
#include "platform/ui/widgets.h"
#include "game/support/game_fixture.h"

using namespace dd;
using namespace dd::game;

namespace {

// Records the notices instead of showing them.
class SourcedStatusManager : public StatusManager {
 public:
  // Holds one entry for each notice in the order raised, so a test can count them as well as read
  // them.
  std::vector<std::string> notices;

 protected:
  void ShowNotice(const std::string& msg) override { notices.push_back(msg); }
};

// A scene with the data manager, the hub, the status widgets and the sourced status manager;
// `Give` registers a provider that stands in for a progression system.
struct SourcedScene {
  SourcedScene() {
    g.world.RegisterScene("StatusOnly", [](platform::World& w) {
      w.CreateObject("DM").AddComponent<DM>();
      BuildStatusAndRewardWidgets(w);
      w.CreateObject("StatusManager").AddComponent<SourcedStatusManager>();
      w.CreateObject("GM").AddComponent<GM>();
    });
    g.world.LoadScene("StatusOnly");
    // The hub's references are read only after the scene has run a frame.
    g.Frames(1);
    // The cast gives null when the hub holds some other status manager, which is why the tests
    // assert the pointer before using it.
    sttm = dynamic_cast<SourcedStatusManager*>(GM::_->sttm.Get());
  }
  DB& db() { return *DM::_->DB(); }
  // The provider reads `*value` afresh on each sum, as a system reads its live data.
  void Give(Bonus bonus, const float* value) {
    // The provider keeps only the pointer, so the float must outlive every sum that reads it. The
    // returned token must be kept too, because dropping it removes the provider.
    tokens.push_back(GM::_->bonuses.Add(bonus, [value] { return *value; }));
  }
  test::GameWorld g;
  SourcedStatusManager* sttm = nullptr;
  // Declared after the world and so destroyed before it, which ends the registrations while the
  // hub they belong to still exists. Clearing the list in a test imitates owners that have gone
  // away.
  std::vector<platform::Subscription> tokens;
};

// Returns the text of one of the two status columns. A column that is not found gives a readable
// marker, so the comparison fails with a message instead of a crash.
std::string Col(const platform::World& w, int i) {
  auto* t = platform::ui::FindWidget<platform::ui::Text>(w, "MyStatusTxt" + std::to_string(i));
  return t ? t->GetText() : "<missing>";
}

std::string L(const char* key) { return Localize(key); }

}  // namespace

// Each case reads a total on a new game, raises levels in the record and reads it again.
TEST(StatusTotals, EachTotalSumsItsUpgrades) {
  struct Case {
    const char* name;
    std::function<void(DB&)> set;
    // Every total is returned as a double, so whole and fractional ones can share a table.
    std::function<double(StatusManager&)> read;
    double fresh;
    double want;
  };
  // Two totals do not start at 0. The run timer begins at 30 and gains 3 × 10 from the upgrade and
  // 2 × 30 from the mushroom, giving 120. The population begins at 3 and gains 7 + 4, giving 14.
  // Fractions add the same way: ten skip upgrades of 0.002 and three mushroom levels of 0.001 make
  // 0.023.
  const std::vector<Case> cases{
      {"ExtraAtk", [](DB& d) { d.upgradeDB.upgAttack.Lv = 5; d.mushDB.ms1_UpgAttack.Lv = 3; },
       [](StatusManager& s) { return s.ExtraAtk(); }, 0, 8},
      {"ExtraAtkSpdPer", [](DB& d) { d.upgradeDB.upgAttackSpeed.Lv = 2; d.mushDB.ms7_UpgAtkSpeedPer.Lv = 1; },
       [](StatusManager& s) { return s.ExtraAtkSpdPer(); }, 0, 0.15},
      {"ExtraMovSpdPer", [](DB& d) { d.upgradeDB.upgMoveSpeed.Lv = 4; d.mushDB.ms2_UpgMovSpeedPer.Lv = 10; },
       [](StatusManager& s) { return s.ExtraMovSpdPer(); }, 0, 0.3},
      {"ExtraBagStgPer", [](DB& d) { d.upgradeDB.upgBagStorage.Lv = 1; d.mushDB.ms3_UpgBagStoragePer.Lv = 5; },
       [](StatusManager& s) { return s.ExtraBagStgPer(); }, 0, 0.1},
      {"ExtraIncTimer", [](DB& d) { d.upgradeDB.upgIncTimer.Lv = 3; d.mushDB.ms5_UpgIncTimer.Lv = 2; },
       [](StatusManager& s) { return s.ExtraIncTimer(); }, 30, 120},
      {"ExtraNextSkipPer", [](DB& d) { d.upgradeDB.upgNextStageSkip.Lv = 10; d.mushDB.ms4_UpgNextStageSkipPer.Lv = 3; },
       [](StatusManager& s) { return s.ExtraNextSkipPer(); }, 0, 0.023},
      {"ExtraIncCristal", [](DB& d) { d.upgradeDB.upgIncCristal.Lv = 7; },
       [](StatusManager& s) { return s.ExtraIncCristal(); }, 0, 7},
      {"TotalPopulation", [](DB& d) { d.upgradeDB.upgIncPopulation.Lv = 7; d.mushDB.ms8_IncPopulation.Lv = 4; },
       [](StatusManager& s) { return s.TotalPopulation(); }, 3, 14},
      {"ExtraStartFloor", [](DB& d) { d.transcendDB.upgIncStartFloor.Lv = 12; },
       [](StatusManager& s) { return s.ExtraStartFloor(); }, 0, 12},
      {"ExtraChestSpawnPer", [](DB& d) { d.mushDB.ms6_UpgChestSpawnPer.Lv = 4; },
       [](StatusManager& s) { return s.ExtraChestSpawnPer(); }, 0, 0.02},
      {"IncFame", [](DB& d) { d.transcendDB.upgIncFame.Lv = 2; },
       [](StatusManager& s) { return s.IncFame(); }, 0, 2},
      {"ExtraAutoOrePer", [](DB& d) { d.transcendDB.upgIncAutoOrePer.Lv = 3; },
       [](StatusManager& s) { return s.ExtraAutoOrePer(); }, 0, 0.3},
      {"ExtraAutoCristalPer", [](DB& d) { d.transcendDB.upgIncAutoCristalPer.Lv = 2; },
       [](StatusManager& s) { return s.ExtraAutoCristalPer(); }, 0, 0.2},
      {"DecAlchemyMaterialPer", [](DB& d) { d.transcendDB.upgDecAlchemyMaterialPer.Lv = 5; },
       [](StatusManager& s) { return s.DecAlchemyMaterialPer(); }, 0, 0.05},
      {"ExtraTreasureChest", [](DB& d) { d.transcendDB.upgIncTreasureChest.Lv = 4; },
       [](StatusManager& s) { return s.ExtraTreasureChest(); }, 0, 4},
      {"ExtraAutoOreBagStoragePer", [](DB& d) { d.transcendDB.upgIncAutoOreBagStoragePer.Lv = 1; },
       [](StatusManager& s) { return s.ExtraAutoOreBagStoragePer(); }, 0, 0.1},
      {"ExtraAutoCristalBagStoragePer", [](DB& d) { d.transcendDB.upgIncAutoCristalBagStoragePer.Lv = 6; },
       [](StatusManager& s) { return s.ExtraAutoCristalBagStoragePer(); }, 0, 0.6},
      {"ExtraAtkPer (no source yet)", [](DB&) {}, [](StatusManager& s) { return s.ExtraAtkPer(); }, 0, 0},
      {"ExtraOre5RwdPer (no source yet)", [](DB&) {}, [](StatusManager& s) { return s.ExtraOre5RwdPer(); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps the levels set by one from leaking into the next.
    test::GameWorld g;
    g.Load();
    StatusManager* sttm = GM::_->sttm.Get();
    ASSERT_NE(sttm, nullptr);
    EXPECT_NEAR(c.read(*sttm), c.fresh, 1e-6) << "a new game";
    // Nothing is told about this change, so the second read passes only if the total is worked out
    // from the record each time and never cached.
    c.set(*DM::_->DB());
    EXPECT_NEAR(c.read(*sttm), c.want, 1e-5) << "read afresh after the change";
  }
}

TEST(StatusTotals, ProvidersAddInAndIntPartsTruncateEach) {
  SourcedScene s;
  ASSERT_NE(s.sttm, nullptr);
  auto& st = *s.sttm;

  const float blessTimer = 2.9f, blessCristal = 1.7f;
  s.Give(Bonus::RunTime, &blessTimer);
  EXPECT_EQ(st.ExtraIncTimer(), 32) << "2.9 seconds of bless add 2";
  s.Give(Bonus::CrystalGain, &blessCristal);
  // 1.7 loses its fraction and counts as 1 crystal, so the gain below becomes 2 and not 3.
  EXPECT_EQ(st.ExtraIncCristal(), 1);
  // The hub hands the crystal total to the gain bonus: 1 crystal becomes round(1 × (1 + 1)).
  EXPECT_EQ(s.db().statusDB.SetRscArr(ToInt(Enum::RSC::CRISTAL), 1, false), 2);

  // Several systems raise the attack fraction; a value read afresh on each sum.
  float deco = 0.0f;
  const float bless = 0.1f, proficiency = 0.2f, buff = 0.1f;
  // The cast gives all four pointers the same type, which a braced list in a range loop needs:
  // deco is not const, unlike the others.
  for (const float* v : {static_cast<const float*>(&deco), &bless, &proficiency, &buff}) s.Give(Bonus::AttackPer, v);
  EXPECT_NEAR(st.ExtraAtkPer(), 0.4, 1e-6);
  // Only the variable changes and nothing is registered again, yet the sum moves from 0.40 to
  // 0.45.
  deco = 0.05f;
  EXPECT_NEAR(st.ExtraAtkPer(), 0.45, 1e-6);
  // The core's records and the providers add up.
  s.db().upgradeDB.upgAttackSpeed.Lv = 2;
  const float buffSpeed = 0.25f;
  s.Give(Bonus::AttackSpeedPer, &buffSpeed);
  // Two upgrade levels of 5 % give 0.1 from the record, and the provider's 0.25 is added on top.
  EXPECT_NEAR(st.ExtraAtkSpdPer(), 0.1 + 0.25, 1e-6);

  // Two fame parts of 1.9 truncate each: 1 + 1, not 3.
  const float fameA = 1.9f, fameB = 1.9f;
  s.Give(Bonus::Fame, &fameA);
  s.Give(Bonus::Fame, &fameB);
  EXPECT_EQ(st.IncFame(), 2);

  const float ore3 = 0.25f;
  // OreGain counts from 0, so 2 stands for the third ore. The read of ore 2 below checks that the
  // bonus does not spill into its neighbour.
  s.Give(OreGain(2), &ore3);
  EXPECT_FLOAT_EQ(st.ExtraOre3RwdPer(), 0.25f);
  EXPECT_FLOAT_EQ(st.ExtraOre2RwdPer(), 0.0f);
  // The same ore bonus reaches the gain of delivered ore: round(1.25 × 4) = 5.
  EXPECT_EQ(s.db().statusDB.SetRscArr(2, 4, false), 5);

  // A provider whose owner is gone gives nothing.
  s.tokens.clear();
  // Back to the base of 30, as on a new game, because the provider was the timer's only other
  // source.
  EXPECT_EQ(st.ExtraIncTimer(), 30);
  EXPECT_NEAR(st.ExtraAtkPer(), 0.0, 1e-9);
  EXPECT_EQ(st.IncFame(), 0);
}

TEST(StatusTotals, PopulationAboveFiftyReadsFiftyWithANoticeEachRead) {
  SourcedScene s;
  ASSERT_NE(s.sttm, nullptr);
  auto& st = *s.sttm;
  s.db().upgradeDB.upgIncPopulation.Lv = 7;   // 10
  s.db().mushDB.ms8_IncPopulation.Lv = 20;    // 20
  // Each part loses its fraction before adding: 10 + 20 + 10 + 10 + 5 = 55. Adding first would
  // make the three providers 26.4 and the total 56, so the choice of numbers tells the two ways
  // apart.
  const float snowedTree = 10.5f, iceSheet = 10.0f;
  float canyonRock = 5.9f;
  for (const float* v : {&snowedTree, &iceSheet, static_cast<const float*>(&canyonRock)}) s.Give(Bonus::Population, v);
  // The raw total is neither limited nor announced. Only the two TotalPopulation reads after it
  // add notices, one each, which is what the count of 2 confirms.
  EXPECT_EQ(st.RawPopulation(), 55);
  EXPECT_EQ(st.TotalPopulation(), 50);
  EXPECT_EQ(st.TotalPopulation(), 50);
  ASSERT_EQ(st.notices.size(), 2u);
  EXPECT_EQ(st.notices[0], L("UI_MaxPopulationMsg"));

  // Exactly 50 is allowed without a notice.
  canyonRock = 0.0f;
  // Without the last provider the sum is 10 + 20 + 10 + 10 = 50, right on the limit, so the value
  // passes unchanged and the notice count stays at 2.
  EXPECT_EQ(st.TotalPopulation(), 50);
  EXPECT_EQ(st.notices.size(), 2u);

  // At the limit the status line turns red.
  st.UpdateMyStatus();
  EXPECT_EQ(Col(s.g.world, 0), InkTag(Ink::OverCap, Surface::Paper) + L("UI_IncPopulation") + " : +47/47</color>\n");
}

TEST(StatusWindow, LinesAreDealtToTwoColumns) {
  // Expected columns are built once the scene's localisation is in.
  struct Case {
    const char* name;
    std::function<void(DB&)> set;
    std::function<std::array<std::string, 2>()> want;
  };
  // The highlighted value's tag, in the colour that reads on the status window's paper.
  const std::string white = InkTag(Ink::Value, Surface::Paper);
  // Lines go to the left and right column in turn, counting only those whose bonus is not zero.
  // The colour tag is added even when the population line is absent, and then sits in front of
  // whatever comes next, or stands alone on a new game. The closing tag comes only with the
  // population line. The start floor shows level + 1, so level 2 reads +3F, while the timer line
  // shows only the added 20 seconds without the base 30.
  const std::vector<Case> cases{
      {"a new game shows only the colour tag", [](DB&) {},
       [&] { return std::array<std::string, 2>{white + "\n", ""}; }},
      {"the tag prefixes the next line", [](DB& d) { d.transcendDB.upgIncStartFloor.Lv = 2; },
       [&] { return std::array<std::string, 2>{white + L("UI_StartingFloor") + " : +3F\n", ""}; }},
      {"four lines, alternating",
       [](DB& d) {
         d.upgradeDB.upgAttack.Lv = 3;
         d.upgradeDB.upgIncTimer.Lv = 2;
         d.upgradeDB.upgIncPopulation.Lv = 1;
         d.transcendDB.upgIncFame.Lv = 1;
       },
       [&] {
         return std::array<std::string, 2>{
             L("UI_Attack") + " : +3\n" + white + L("UI_IncPopulation") + " : +1/47</color>\n",
             L("UI_MiningTime") + " : +20sec\n" + L("UI_IncFame") + " : +1\n"};
       }},
      {"percent lines",
       [](DB& d) {
         d.upgradeDB.upgAttackSpeed.Lv = 1;
         d.upgradeDB.upgNextStageSkip.Lv = 1;
         d.transcendDB.upgIncAutoCristalBagStoragePer.Lv = 15;
       },
       [&] {
         return std::array<std::string, 2>{
             L("UI_AttackSpeed") + " : +5%\n" + white + L("UI_AutoCristalBagStorage") + " : +150%\n",
             L("UI_NextStageSkip") + " : +0.2%\n"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameWorld g;
    g.Load();
    g.Frames(1);
    c.set(*DM::_->DB());
    // The columns are built only on request, so the changed record must be followed by this call
    // before the texts are read.
    GM::_->sttm->UpdateMyStatus();
    // Built after the scene has loaded, since the expected lines need the localised words.
    const auto want = c.want();
    EXPECT_EQ(Col(g.world, 0), want[0]);
    EXPECT_EQ(Col(g.world, 1), want[1]);
  }
}

TEST(StatusWindow, RecordsAndBestFloors) {
  test::GameWorld g;
  g.Load();
  g.Frames(1);
  DB& db = *DM::_->DB();
  db.bestTotalFloor = 42;
  db.challengeBestFloor = 7;
  db.statusDB.SetFameLv(3);
  // Only the third mine gets a record; the others keep the first floor of a new game and must show
  // 1 F.
  db.stageDB.bestFloorArr[2] = 15;
  // Opening the window fills in the texts, so every record is set before this call.
  GM::_->sttm->ShowPopUp();
  auto text = [&](const std::string& name) {
    auto* t = platform::ui::FindWidget<platform::ui::Text>(g.world, name);
    return t ? t->GetText() : "<missing>";
  };
  EXPECT_TRUE(platform::ui::FindWidget<platform::ui::Panel>(g.world, "StatusWindow")->Visible());
  EXPECT_EQ(text("StatusBestTotalFloorTxt"), ": 42");
  EXPECT_EQ(text("StatusChallengeBestFloorTxt"), ": 7");
  EXPECT_EQ(text("StatusFameLvTxt"), L("UI_Fame") + " LV.3");
  EXPECT_EQ(text("StatusOreBestFloorTxt0"), "1 F");
  EXPECT_EQ(text("StatusOreBestFloorTxt2"), "15 F");
  // The last of the nine rows, the crystal mine, is checked to show that the fill loop reaches the
  // end of the array.
  EXPECT_EQ(text("StatusOreBestFloorTxt8"), "1 F");
}

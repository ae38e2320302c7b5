// Ore blessings: the tuning table, the draw of counts, grades and values with a fixed seed, the
// ability texts, unlocks at home, rerolls and their refusals, the review gift, the status totals
// the abilities feed, and what a rebirth does to the slots.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/home_manager.h"
#include "game/localization.h"
#include "game/save/db_json.h"
#include "game/setting_manager.h"
#include "game/status_manager.h"
#include "platform/open_url.h"
#include "progression/bless_screens.h"
#include "progression/ore_bless_manager.h"
#include "progression/ore_bless_table.h"
#include "progression/support/progression_fixture.h"

namespace dd::game {
namespace {

namespace bui = bless_ui;
namespace pui = presentation_ui;
using ABT = Enum::OREBLESS_ABT;
using G = Enum::GRADE;

// For the percentage kinds v is a fraction, so 0.021 means 2.1%. For the integer kinds it is the
// plain amount.
OreBlessAbilityData Ability(ABT t, G g, float v) { return OreBlessAbilityData{t, g, v}; }

// ---- the tuning table ----

TEST(OreBlessTable, TheShippedTableUnlocksCostsAndNamesEveryAbility) {
  const OreBlessData& d = OreBlessTable();
  // One floor for each slot, in mine order: slot 0 opens at floor 3 of the first mine and slot 7
  // at floor 25 of the eighth.
  EXPECT_EQ(d.UnlockFloorArr, (std::array<int, 8>{3, 6, 9, 12, 15, 18, 21, 25}));
  const std::array<int, 8> costs{2500, 7500, 19000, 38000, 75000, 125000, 200000, 250000};
  for (int i = 0; i < kOreBlessSlotCnt; ++i) {
    const ResetNeedItem& c = d.resetNeedItems[static_cast<std::size_t>(i)];
    EXPECT_EQ(c.type, static_cast<Enum::INV>(i)) << "slot " << i << " rerolls with its own mine's ore";
    EXPECT_EQ(c.val, costs[static_cast<std::size_t>(i)]) << "slot " << i;
  }
  // Integer and fractional kinds share one numbering, integers first, so a single loop over both
  // counts reaches every kind. A key absent from the English table would leave a blessing line
  // without a proper name.
  for (int t = 0; t < kOreBlessIntTypeCnt + kOreBlessFloatTypeCnt; ++t) {
    const std::string& key = d.AbilityName(static_cast<ABT>(t));
    EXPECT_TRUE(EnglishTable().Contains(key)) << "ability " << t << " names \"" << key << "\"";
  }
  // Every grade's range sits above the grade below it, so a better grade is never worth less.
  for (const auto& t : d.Int_Abilities)
    for (std::size_t g = 1; g < t.minArr.size(); ++g) EXPECT_GE(t.minArr[g], t.minArr[g - 1]) << ToInt(t.type);
  // Stricter than the integer check, which compares only the bottoms: a fractional grade has to
  // start at or above the top of the grade below. The small allowance absorbs float error where
  // the two are equal.
  for (const auto& t : d.Float_Abilities)
    for (std::size_t g = 1; g < t.minArr.size(); ++g) EXPECT_GE(t.minArr[g], t.maxArr[g - 1] - 1e-6f) << ToInt(t.type);
  EXPECT_EQ(d.AbilityName(ABT::ATK_PER), "UI_Attack");
  EXPECT_EQ(d.AbilityName(static_cast<ABT>(17)), "");
}

TEST(OreBlessTable, MalformedTablesAreRefusedWithThePlaceAtFault) {
  // Every edited case starts from the shipped text and changes one thing, so the error can only
  // come from that change.
  const std::string good = *ReadTextFile(AssetPath(kOreBlessDataFile));
  // Replaces the first match only. When the pattern is not found the test fails, because the
  // unchanged good table would otherwise be passed off as a broken one.
  auto swapped = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  // mentions is the part of the error message that points to the fault. The integer case gets
  // "empty range" because the top of an integer range is never drawn, so a top equal to its bottom
  // leaves nothing to draw. A fractional range is refused when its top is below its bottom.
  const struct {
    std::string text;
    const char* mentions;
  } cases[] = {
      {"{", "not a JSON object"},
      {swapped("[3, 6, 9, 12, 15, 18, 21, 25]", "[3, 6]"), "unlockFloors"},
      {swapped("\"ORE1\", \"count\": 2500", "\"ORE9\", \"count\": 2500"), "rerollCosts[0].item"},
      {swapped("\"ORE2\", \"count\": 7500", "\"ORE2\", \"count\": 0"), "rerollCosts[1].count"},
      {swapped("\"type\": \"INC_CRISTAL\"", "\"type\": \"INC_TIMER\""), "abilities[1].type"},
      {swapped("\"max\": [3, 5, 8, 12, 20, 31]", "\"max\": [1, 5, 8, 12, 20, 31]"), "empty range"},
      {swapped("\"max\": [0.03, 0.05, 0.08, 0.12, 0.2, 0.3]", "\"max\": [0.0, 0.05, 0.08, 0.12, 0.2, 0.3]"),
       "top below its bottom"},
  };
  // The unedited text has to parse first, or the refusals below would prove nothing about the
  // edits.
  EXPECT_NO_THROW(ParseOreBlessData(good));
  for (const auto& c : cases) {
    // Caught by hand instead of with a throw macro, since the message has to be searched as well.
    try {
      ParseOreBlessData(c.text, "bless.json");
      ADD_FAILURE() << "accepted a table that should mention " << c.mentions;
    } catch (const GameDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
      // The second argument of ParseOreBlessData has to reach the message, so that the error names
      // the file.
      EXPECT_NE(std::string(e.what()).find("bless.json"), std::string::npos) << e.what();
    }
  }
}

// ---- the draw ----

TEST(OreBlessRoll, GradeBoundariesOfTheHundredDraw) {
  // Both ends of each band are listed. The widths are 40, 30, 15, 10, 4 and 1 out of the draws 0
  // to 99, so the best grade comes from 99 alone.
  const std::pair<int, G> cases[] = {{0, G::COMMON},    {39, G::COMMON}, {40, G::UNCOMMON}, {69, G::UNCOMMON},
                                     {70, G::RARE},     {84, G::RARE},   {85, G::UNIQUE},   {94, G::UNIQUE},
                                     {95, G::LEGEND},   {98, G::LEGEND}, {99, G::MYTH}};
  for (const auto& [r, g] : cases) EXPECT_EQ(GradeOfDraw(r), g) << r;
}

TEST(OreBlessRoll, CountsGradesKindsAndValuesOverManyRollsWithAFixedSeed) {
  const OreBlessData& d = OreBlessTable();
  // The fixed seed makes every run draw the same rolls, so the tolerances below cannot fail now
  // and then by chance.
  platform::Random rnd(20261224);
  constexpr int kRolls = 60000;
  // Keyed by the number of abilities in a roll. The later check for exactly three keys therefore
  // also shows that no roll was empty or longer than three.
  std::map<int, int> counts;
  std::array<int, kGradeKinds> grades{};
  int abilities = 0, ints = 0;
  for (int i = 0; i < kRolls; ++i) {
    const std::vector<OreBlessAbilityData> roll = RollAbilities(rnd, d, 1);
    ++counts[static_cast<int>(roll.size())];
    for (const OreBlessAbilityData& a : roll) {
      ++abilities;
      ++grades[static_cast<std::size_t>(ToInt(a.grade))];
      const auto g = static_cast<std::size_t>(ToInt(a.grade));
      if (IsIntAbility(a.type)) {
        ++ints;
        // Integer kinds come first in the numbering, so the type number is the index itself.
        const auto& t = d.Int_Abilities[static_cast<std::size_t>(ToInt(a.type))];
        ASSERT_GE(a.val, static_cast<float>(t.minArr[g]));
        ASSERT_LT(a.val, static_cast<float>(t.maxArr[g])) << "the top of an integer range is never drawn";
        // The value is kept as a float, and this checks that it is still a whole number.
        ASSERT_EQ(a.val, static_cast<float>(static_cast<int>(a.val)));
      } else {
        // Fractional kinds are numbered after the integer ones, so that count has to be taken off.
        // Without it the index would run past the kind's own row.
        const auto& t = d.Float_Abilities[static_cast<std::size_t>(ToInt(a.type) - kOreBlessIntTypeCnt)];
        // Rounding to three decimals can move a value by up to half a thousandth, so it may land
        // that far outside either end of the range.
        ASSERT_GE(a.val, t.minArr[g] - 0.0005f);
        ASSERT_LE(a.val, t.maxArr[g] + 0.0005f);
        // Rounding a value that is already rounded has to give the same float back.
        ASSERT_EQ(a.val, RoundToThousandths(a.val)) << "three decimals";
      }
    }
  }
  // One to three abilities, evenly.
  ASSERT_EQ(counts.size(), 3u);
  // With 60000 rolls each count is expected about 20000 times, and 0.01 allows some 600 either
  // way.
  for (int c = 1; c <= 3; ++c) EXPECT_NEAR(counts[c] / double(kRolls), 1.0 / 3.0, 0.01) << c;
  // Integer and fractional abilities half the time each; grades 40 / 30 / 15 / 10 / 4 / 1 %.
  EXPECT_NEAR(ints / double(abilities), 0.5, 0.01);
  const std::array<double, kGradeKinds> odds{0.40, 0.30, 0.15, 0.10, 0.04, 0.01};
  // Two abilities a roll on average make about 120000 draws, so even the 1% grade is expected
  // around 1200 times.
  for (std::size_t g = 0; g < odds.size(); ++g) EXPECT_NEAR(grades[g] / double(abilities), odds[g], 0.006) << g;
}

TEST(OreBlessRoll, TheRebirthMinimumRaisesTheLeastCount) {
  platform::Random rnd(7);
  // Each pair is the minimum asked for and the least count that may appear. 0 still gives at least
  // one ability, and 9 is held to the limit of three.
  for (const auto& [minCnt, lo] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 3}, {9, 3}}) {
    std::map<int, int> seen;
    // The map is sorted, so its first key is the smallest count seen and its last the largest.
    // 3000 draws make missing either end practically impossible.
    for (int i = 0; i < 3000; ++i) ++seen[DrawAbilityCnt(rnd, minCnt)];
    EXPECT_EQ(seen.begin()->first, lo) << minCnt;
    EXPECT_EQ(seen.rbegin()->first, 3) << minCnt;
  }
}

TEST(OreBlessRoll, ValuesTextsAndLines) {
  // Rounds to the nearest thousandth instead of cutting off: 0.0214 goes down and 0.0216 goes up.
  EXPECT_FLOAT_EQ(RoundToThousandths(0.0214f), 0.021f);
  EXPECT_FLOAT_EQ(RoundToThousandths(0.0216f), 0.022f);
  // Fractions are shown times 100 with no trailing zeros, so 0.1 reads 10% and 0.021 reads 2.1%.
  // Timer values end in sec, crew values have no unit, the colour follows the grade, and every
  // line ends with a newline.
  const struct {
    OreBlessAbilityData a;
    const char* line;
  } cases[] = {
      {Ability(ABT::ATK_PER, G::UNCOMMON, 0.021f), "<color=green>N +2.1%</color>\n"},
      {Ability(ABT::ATK_PER, G::RARE, 0.035f), "<color=blue>N +3.5%</color>\n"},
      {Ability(ABT::INC_ORE3_RWD_PER, G::MYTH, 0.1f), "<color=red>N +10%</color>\n"},
      {Ability(ABT::NEXT_STG_SKIP_PER, G::COMMON, 0.001f), "<color=white>N +0.1%</color>\n"},
      {Ability(ABT::INC_TIMER, G::LEGEND, 12.0f), "<color=yellow>N +12sec</color>\n"},
      {Ability(ABT::INC_POPULATION, G::UNIQUE, 2.0f), "<color=purple>N +2</color>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbilityLine(c.a, "N"), c.line);
}

// ---- the screen and the scene ----

DB SaveWith(const std::function<void(DB&)>& edit) {
  DB db;
  db.Init(true);
  // Runs after Init, so a test changes only the fields it cares about on an otherwise new save.
  edit(db);
  return db;
}

// A world that starts from a given save. The base is built unloaded, because the save must be in
// the store before StartAndSettle() loads it.
struct BlessWorld : test::ProgressionWorld {
  explicit BlessWorld(const DB& save, std::uint64_t seed = 3) : ProgressionWorld(false, seed) {
    store.SetString(kDbStoreKey, DbToJsonText(save));
    StartAndSettle();
  }
  OreBlessManager& obm() { return *GM::_->obm.Get(); }
  StatusManager& sttm() { return *GM::_->sttm.Get(); }
  OreBlessSaveData& slot(int i) { return db().oreBlessDB.saveDts[static_cast<std::size_t>(i)]; }
  // Back home as after a run.
  void Home() {
    // Slots are checked for unlocking here. A floor written to bestFloorArr by a test opens
    // nothing until this has run.
    GM::_->hm->Active();
    Frames(1);
  }
  // Every slot has children with the same names, so the slot's own name has to come first to reach
  // the right one.
  std::string SlotPath(int i, const char* child) { return bui::OreBlessSlotName(i) + "/" + child; }
};

TEST(OreBlessScreen, ASlotUnlocksAtHomeOnceItsFloorIsReachedWithAFreeFirstRoll) {
  BlessWorld g(SaveWith([](DB&) {}));
  for (int i = 0; i < kOreBlessSlotCnt; ++i) EXPECT_FALSE(g.slot(i).isUnlock) << i;
  EXPECT_FALSE(g.On(bui::kOreBlessAlertRedDot));

  g.db().stageDB.bestFloorArr[0] = 2;  // one floor short
  g.Home();
  EXPECT_FALSE(g.slot(0).isUnlock);

  g.db().stageDB.bestFloorArr[0] = 3;
  g.db().stageDB.bestFloorArr[1] = 5;  // mine 2 opens at 6
  // A copy of the whole status, so the comparison after the unlock would notice any item spent or
  // gained.
  const StatusDB before = g.stt();
  g.Home();
  ASSERT_TRUE(g.slot(0).isUnlock);
  EXPECT_FALSE(g.slot(1).isUnlock);
  EXPECT_EQ(g.stt(), before) << "the first roll is free";
  // A reference into the save, so it follows the slot if it changes. That is why a copy is taken
  // before going home again at the end of the test.
  const auto& list = g.slot(0).abilityList;
  // No rebirth upgrade raises the minimum here, so the first roll may hold anything from one to
  // three abilities.
  EXPECT_GE(list.size(), 1u);
  EXPECT_LE(list.size(), 3u);
  EXPECT_EQ(g.slot(0).abilityCnt, static_cast<int>(list.size()));
  EXPECT_TRUE(g.Shown(pui::kUnlockPopUp));
  EXPECT_EQ(g.TextOf(pui::kUnlockTitleTxt), L("UI_MineStage1") + " " + L("UI_UnlockBlessTitleMsg"));
  EXPECT_EQ(g.TextOf(pui::kUnlockMsgTxt),
            L("UI_CongraturationMsg") + " " + L("UI_MineStage1") + " " + L("UI_UnlockBlessContentMsg"));
  EXPECT_TRUE(g.On(bui::kOreBlessAlertRedDot));

  // The menu opens the window: the dot goes off, the open slot shows its lines, the others their floor.
  ASSERT_TRUE(g.Tap(pui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(bui::kMenuOreBlessBtn));
  EXPECT_TRUE(g.obm().IsOpen());
  EXPECT_FALSE(g.On(bui::kOreBlessAlertRedDot));
  std::string lines;
  // Builds the expected text from the stored roll. The lines can simply be joined because each one
  // carries its own newline.
  for (const auto& a : list) lines += AbilityLine(a, L(OreBlessTable().AbilityName(a.type)));
  EXPECT_EQ(g.TextOf(g.SlotPath(0, bui::kAbilityTxt)), lines);
  EXPECT_FALSE(g.Shown(g.SlotPath(0, bui::kLockedPanel)));
  EXPECT_TRUE(g.Shown(g.SlotPath(1, bui::kLockedPanel)));
  EXPECT_EQ(g.TextOf(g.SlotPath(1, bui::kUnlockFloorTxt)), L("UI_BlessUnlockFloorMsg") + " 6" + L("UI_Floor"));
  // The reroll price is filled in even while the slot is still locked.
  EXPECT_EQ(g.TextOf(g.SlotPath(1, bui::kResetNeedItemTxt)), "<sprite name=ORE2> 7500");

  // Going home again unlocks nothing twice.
  const auto rolled = list;
  g.Home();
  EXPECT_EQ(g.slot(0).abilityList, rolled);
}

TEST(OreBlessScreen, RerollsPayTheSlotsItemAndRefuseWithoutIt) {
  BlessWorld g(SaveWith([](DB& db) { db.stageDB.bestFloorArr[0] = 3; }));
  EXPECT_TRUE(g.slot(0).isUnlock) << "a floor reached before the game closed opens its slot at start";
  g.Home();
  ASSERT_TRUE(g.slot(0).isUnlock);
  g.obm().ShowPopUp();
  g.Frames(1);
  const std::string btn = g.SlotPath(0, bui::kResetBtn);

  // The first slot's reroll price, from the shipped table.
  const int cost = OreBlessTable().resetNeedItems[0].val;

  // Too little ore: a warning, nothing changes, the button is grey.
  g.stt().rscArr[0] = cost - 1;
  g.obm().UpdateUI();
  EXPECT_FALSE(g.obm().oreBlessFormatArr[0].ResetBtnYellow());
  EXPECT_FALSE(g.obm().CanReroll(0));
  const auto first = g.slot(0).abilityList;
  g.ClearPopUps();
  // The grey button still takes the tap, and the refusal comes as a warning.
  ASSERT_TRUE(g.Tap(btn));
  EXPECT_EQ(g.Warning(), L("UI_NotEnoughItemMsg"));
  EXPECT_EQ(g.slot(0).abilityList, first);
  EXPECT_EQ(g.stt().rscArr[0], cost - 1);

  // Enough for two rerolls: each takes the price and draws anew.
  g.stt().rscArr[0] = 2 * cost + 250;
  g.obm().UpdateUI();
  EXPECT_TRUE(g.obm().oreBlessFormatArr[0].ResetBtnYellow());
  // Clears the earlier warning, so what is read next comes from this reroll.
  g.ClearPopUps();
  ASSERT_TRUE(g.Tap(btn));
  EXPECT_EQ(g.Notice(), L("UI_BlessResetCompleteMsg"));
  EXPECT_EQ(g.stt().rscArr[0], cost + 250);
  const auto second = g.slot(0).abilityList;
  // The direct call takes the same price as the button and also refreshes the button's colour, as
  // no UpdateUI() follows.
  EXPECT_TRUE(g.obm().RerollSlot(0));
  EXPECT_EQ(g.stt().rscArr[0], 250);
  EXPECT_FALSE(g.obm().oreBlessFormatArr[0].ResetBtnYellow()) << "the button turns grey when the ore runs short";
  // Two rolls could match by chance. The world's fixed seed makes this outcome the same on every
  // run.
  EXPECT_NE(g.slot(0).abilityList, second);

  // A locked slot has nothing to reroll, whatever the player holds.
  g.stt().rscArr[1] = 100000;
  // Slot 1 asks 7500 and the player holds 100000, so the refusal can only come from the lock.
  EXPECT_FALSE(g.obm().RerollSlot(1));
  EXPECT_TRUE(g.slot(1).abilityList.empty());
  EXPECT_EQ(g.stt().rscArr[1], 100000);
}

TEST(OreBlessScreen, TheRebirthUpgradeAtItsTopGivesThreeAbilitiesEveryRoll) {
  BlessWorld g(SaveWith([](DB& db) {
    db.stageDB.bestFloorArr[0] = 3;
    db.rebornDB.upgMinOreBlessCnt.Lv = db.rebornDB.upgMinOreBlessCnt.MaxLv;  // value 3
    // Ore for exactly 40 rerolls. The first roll has to be free, or the last pass of the loop
    // could not pay.
    db.statusDB.rscArr[0] = OreBlessTable().resetNeedItems[0].val * 40;
  }));
  g.Home();
  EXPECT_EQ(g.slot(0).abilityList.size(), 3u);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(g.obm().RerollSlot(0));
    // An upgrade at its top gives three as the least count and three is also the most, so every
    // roll must have exactly three.
    EXPECT_EQ(g.slot(0).abilityList.size(), 3u);
    EXPECT_EQ(g.slot(0).abilityCnt, 3);
  }
}

TEST(OreBlessScreen, TheReviewGiftIsOfferedOnceOnPhonesWhenTheThirdSlotOpens) {
  std::vector<std::string> opened;
  // Collects the addresses instead of opening a browser, and returns true to report success.
  platform::SetUrlOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  for (const bool isPC : {true, false}) {
    // Built from GameWorld directly, because the scene settings have to say whether this is a
    // desktop or a phone.
    test::GameWorld g(WithProgression(GameSceneSettings{false, isPC}), 3);
    g.Load();
    g.RealSeconds(1.5);
    DB& db = *DM::_->DB();
    // Floor 9 of the third mine is exactly what the third slot needs.
    db.stageDB.bestFloorArr[2] = 9;
    GM::_->hm->Active();
    g.Frames(1);
    EXPECT_TRUE(db.oreBlessDB.saveDts[2].isUnlock);
    const auto* confirm = g.world.FindAny(pui::kConfirmPopUp);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->ActiveSelf(), !isPC) << (isPC ? "desktop" : "phone");
    // The flag is set when the offer is shown, before the player has answered. On desktop it stays
    // unset.
    EXPECT_EQ(db.isShowedReview, !isPC);
    if (isPC) continue;
    // Read before the click, so the gift is measured as a difference whatever the save started
    // with.
    const int chests = db.statusDB.OreChest();
    auto* yes = FindUnder<platform::ui::Button>(g.world, pui::kConfirmPopUp, pui::kConfirmYesBtn);
    ASSERT_NE(yes, nullptr);
    ASSERT_TRUE(yes->Click());
    g.Frames(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], GM::_->stm->Settings().reviewLinkPhone);
    EXPECT_EQ(db.statusDB.OreChest(), chests + 20);
    // Locked and reached again (as after a rebirth that keeps the flag): no second offer.
    db.oreBlessDB.saveDts[2] = OreBlessSaveData{};
    // Hidden by hand, so that a second offer would show up as the pop-up becoming active again.
    const_cast<platform::GameObject*>(confirm)->SetActive(false);
    GM::_->hm->Active();
    g.Frames(1);
    EXPECT_TRUE(db.oreBlessDB.saveDts[2].isUnlock);
    EXPECT_FALSE(confirm->ActiveSelf());
  }
  // The opener refers to the local list `opened`, so it has to be removed before that list goes
  // out of scope.
  platform::SetUrlOpener({});
}

// ---- the totals ----

TEST(OreBlessTotals, EachKindFeedsItsTotalAndIntKindsTruncateTheirSums) {
  // Kinds are repeated across slots to show that totals are summed over all of them: attack is
  // 0.021 + 0.035 = 0.056, crew is 1 + 1 = 2, and the timer is 2.0 + 0.9 = 2.9, cut to 2.
  BlessWorld g(SaveWith([](DB& db) {
    auto& s = db.oreBlessDB.saveDts;
    s[0] = {true, 3, {Ability(ABT::ATK_PER, G::UNCOMMON, 0.021f), Ability(ABT::INC_TIMER, G::RARE, 2.0f),
                      Ability(ABT::INC_POPULATION, G::COMMON, 1.0f)}};
    s[1] = {true, 3, {Ability(ABT::ATK_PER, G::RARE, 0.035f), Ability(ABT::INC_TIMER, G::COMMON, 0.9f),
                      Ability(ABT::INC_ORE1_RWD_PER, G::RARE, 0.15f)}};
    s[2] = {true, 3, {Ability(ABT::ATKSPD_PER, G::COMMON, 0.01f), Ability(ABT::MOVSPD_PER, G::COMMON, 0.02f),
                      Ability(ABT::BAG_STG_PER, G::COMMON, 0.03f)}};
    s[3] = {true, 3, {Ability(ABT::NEXT_STG_SKIP_PER, G::COMMON, 0.002f),
                      Ability(ABT::INC_CHEST_SPAWN_PER, G::COMMON, 0.004f), Ability(ABT::INC_CRISTAL, G::RARE, 3.0f)}};
    s[4] = {true, 1, {Ability(ABT::INC_POPULATION, G::COMMON, 1.0f)}};
    db.rebornDB.upgIncOrePer.Lv = 1;  // +0.1
    // The floors match the five open slots. The sixth mine is at floor 1 and needs 18, so starting
    // the game opens no further slot to disturb the totals.
    db.stageDB.bestFloorArr = {3, 6, 9, 12, 15, 1, 1, 1, 1};
  }));
  StatusManager& t = g.sttm();
  EXPECT_FLOAT_EQ(g.obm().GetAbilityValue(ABT::ATK_PER), 0.056f);
  EXPECT_FLOAT_EQ(t.ExtraAtkPer(), 0.056f);
  EXPECT_FLOAT_EQ(t.ExtraAtkSpdPer(), 0.01f);
  EXPECT_FLOAT_EQ(t.ExtraMovSpdPer(), 0.02f);
  EXPECT_FLOAT_EQ(t.ExtraBagStgPer(), 0.03f);
  EXPECT_FLOAT_EQ(t.ExtraNextSkipPer(), 0.002f);
  EXPECT_FLOAT_EQ(t.ExtraChestSpawnPer(), 0.004f);
  EXPECT_FLOAT_EQ(t.ExtraOreRwdPer(0), 0.15f);
  // The ore bonus belongs to its own ore, so the blessing for the first leaves the second at zero.
  EXPECT_FLOAT_EQ(t.ExtraOreRwdPer(1), 0.0f);
  EXPECT_EQ(t.ExtraIncTimer(), 30 + 2) << "2 + 0.9 truncates to 2 s";
  EXPECT_EQ(t.ExtraIncCristal(), 3);
  // 3 is the crew without bonuses, and the blessings in slots 0 and 4 add one each.
  EXPECT_EQ(t.TotalPopulation(), 3 + 2);
  // Delivered ore: round((0.15 + 1 + 0.1) × 10) = round(12.5) = 12; automatic mining adds it plain.
  EXPECT_EQ(g.stt().SetRscArr(0, 10, false), 12);
  // SetRscArr returns the amount it added. With the last argument true, neither the blessing nor
  // the rebirth bonus is applied.
  EXPECT_EQ(g.stt().SetRscArr(0, 10, true), 10);
  // The screen shows each slot's own values.
  g.obm().ShowPopUp();
  // Each slot lists its own 2.1% or 3.5%, not the 5.6% total.
  EXPECT_NE(g.TextOf(g.SlotPath(0, bui::kAbilityTxt)).find(L("UI_Attack") + " +2.1%"), std::string::npos);
  EXPECT_NE(g.TextOf(g.SlotPath(1, bui::kAbilityTxt)).find(L("UI_Attack") + " +3.5%"), std::string::npos);
}

// ---- rebirth and the save ----

TEST(OreBlessSave, ARebirthRelocksEverySlotAndTheRecordKeepsItsJsonForm) {
  DB db = SaveWith([](DB& d) {
    d.oreBlessDB.saveDts[0] = {true, 2, {Ability(ABT::INC_CRISTAL, G::MYTH, 9.0f), Ability(ABT::ATK_PER, G::RARE, 0.065f)}};
  });
  // The ordered form keeps the keys as they were written, which the exact text comparison below
  // relies on.
  const nlohmann::ordered_json j = DbToJson(db);
  const auto& slot = j["oreBlessDB"]["saveDts"][0];
  // Types and grades are saved as numbers, so renumbering either enum would change the meaning of
  // existing saves. 0.065 must be written short, not with the long digits a float shows once
  // widened to double.
  EXPECT_EQ(slot.dump(), R"({"isUnlock":true,"abilityCnt":2,"abilityList":[{"type":1,"grade":5,"val":9.0},)"
                         R"({"type":3,"grade":2,"val":0.065}]})");
  // A locked slot is still written out, so every slot keeps its position in the array.
  EXPECT_EQ(j["oreBlessDB"]["saveDts"][1].dump(), R"({"isUnlock":false,"abilityCnt":0,"abilityList":[]})");
  const DbParseResult back = ParseDbJson(DbToJsonText(db));
  ASSERT_TRUE(back.ok);
  // The values have to come back equal after the trip through text, floats included.
  EXPECT_EQ(back.db.oreBlessDB, db.oreBlessDB);

  ApplyRebirth(db, 0.5f, 0.4f, true);
  // The size is checked first, because the loop below would pass on an empty list.
  ASSERT_EQ(db.oreBlessDB.saveDts.size(), 8u);
  for (const OreBlessSaveData& s : db.oreBlessDB.saveDts) EXPECT_EQ(s, OreBlessSaveData{});
}

TEST(OreBlessScreen, BlessingsReachedBeforeTheGameClosedOpenAtStartEachShown) {
  // Closed on the result screen after reaching floor 6 of mine 2 and floor 3 of mine 1: nothing
  // else happens at home, yet both open at start, and each says so in its own pop-up.
  BlessWorld g(SaveWith([](DB& db) {
    db.stageDB.bestFloorArr[0] = 3;
    db.stageDB.bestFloorArr[1] = 6;
  }));
  EXPECT_TRUE(g.slot(0).isUnlock);
  EXPECT_TRUE(g.slot(1).isUnlock);
  EXPECT_FALSE(g.slot(2).isUnlock);
  std::vector<std::string> titles;
  // The limit of 4 is above the two pop-ups expected. One that kept coming back would end the loop
  // and fail the title check instead of running forever.
  for (int i = 0; i < 4 && g.Shown(pui::kUnlockPopUp); ++i) {
    titles.push_back(g.TextOf(pui::kUnlockTitleTxt));
    // Closing one pop-up lets the next one show, so each title is read before its tap.
    ASSERT_TRUE(g.Tap(pui::kUnlockDimScreenBtn));
  }
  // Compared as a list, so the pop-ups also have to come in mine order.
  EXPECT_EQ(titles, (std::vector<std::string>{L("UI_MineStage1") + " " + L("UI_UnlockBlessTitleMsg"),
                                              L("UI_MineStage2") + " " + L("UI_UnlockBlessTitleMsg")}));
}

}  // namespace
}  // namespace dd::game

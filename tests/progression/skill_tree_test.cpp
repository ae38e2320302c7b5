// The skill trees' tables: what each level and grade makes a skill do, the cooldown, the skip's
// time cost, the learning prices and the refund of a reset, and the data file behind them.
#include <gtest/gtest.h>

#include <string>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/save/records.h"
#include "progression/skill_controller.h"
#include "progression/skill_manager.h"
#include "progression/skill_tree.h"

namespace dd::game {
namespace {

using G = Enum::GRADE;
// The expected arrays and sums below are indexed by position in this list, so COMMON has to stay
// at 0 and MYTH at 5.
constexpr G kGrades[] = {G::COMMON, G::UNCOMMON, G::RARE, G::UNIQUE, G::LEGEND, G::MYTH};

// Compares the parsed file with a default-constructed SkillTable. The values therefore exist
// twice, in the data file and in the struct's defaults, and a tuning change has to be made in
// both.
TEST(SkillTable, TheDataFileHoldsTheTunedValues) {
  const auto text = ReadTextFile(AssetPath(kSkillTableFile));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(ParseSkillTable(*text), SkillTable{});
}

// Each case swaps one fragment of the good text for a bad one and leaves the rest valid, so the
// error can only concern the patched value: a short list, a negative price, a fraction above 1, a
// string in place of a number.
TEST(SkillTable, AMalformedFileIsRefusedNamingTheValue) {
  const std::string good = *ReadTextFile(AssetPath(kSkillTableFile));
  const struct {
    std::string from, to, mentions;
  } cases[] = {
      {"[3, 4, 5, 6, 7, 8]", "[3, 4, 5]", "skip.floorsByGrade"},
      {"\"resetCristalPrice\": 1000", "\"resetCristalPrice\": -1", "resetCristalPrice"},
      {"[0.5, 0.5, 0.65, 0.65, 0.8]", "[0.5, 0.5, 0.65, 0.65, 1.8]", "skip.keptTimeByLevel[4]"},
      {"\"cooldownSeconds\": 60", "\"cooldownSeconds\": \"60\"", "cooldownSeconds"},
  };
  for (const auto& c : cases) {
    std::string bad = good;
    const auto at = bad.find(c.from);
    // Reformatting the data file can make a fragment disappear. Stopping here reports that
    // directly; replace() at npos would throw out_of_range instead.
    ASSERT_NE(at, std::string::npos) << c.from;
    bad.replace(at, c.from.size(), c.to);
    try {
      (void)ParseSkillTable(bad);
      // Reached only if parsing returned normally. An exception of another type passes the catch
      // below and fails the test as well.
      ADD_FAILURE() << "accepted " << c.to;
    } catch (const GameDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW((void)ParseSkillTable("{"), GameDataError);
}

TEST(AttackSkillTree, DamageByGradeMeteorTimeAndChainMaximumByLevel) {
  const int quake[] = {200, 400, 800, 1500, 3000, 6000};
  const int meteor[] = {50, 100, 200, 400, 1000, 2000};
  for (int g = 0; g < 6; ++g) {
    EXPECT_EQ(AttackSkillTree::EarthQuakeBaseDmg(kGrades[g]), quake[g]);
    EXPECT_EQ(AttackSkillTree::MeteoBaseDmg(kGrades[g]), meteor[g]);
  }
  // A chain maximum of 1 means no chaining, so the banner starts at level 3, where the maximum
  // first rises above 1.
  const struct {
    int lv, meteoSeconds, chainMax;
    bool banner;
  } levels[] = {{1, 0, 1, false}, {2, 5, 1, false}, {3, 5, 3, true}, {4, 10, 3, true}, {5, 10, 10, true}};
  for (const auto& l : levels) {
    EXPECT_EQ(AttackSkillTree::MeteoTime(l.lv), l.meteoSeconds) << "level " << l.lv;
    EXPECT_EQ(AttackSkillTree::AllClearBonusMax(l.lv), l.chainMax) << "level " << l.lv;
    EXPECT_EQ(AttackSkillTree::ShowsAllClearBanner(l.lv), l.banner) << "level " << l.lv;
  }
}

TEST(AttackSkillTree, AttackBonusesScaleTheDamageRoundedHalfToEven) {
  const struct {
    int base, extraAtk;
    float per;
    int want;
  } cases[] = {
      {200, 0, 0.0f, 200}, {200, 50, 0.0f, 250}, {200, 0, 0.5f, 300}, {1, 0, 0.5f, 2},  // 1.5 -> 2
      {3, 0, 0.5f, 4},                                                                  // 4.5 -> 4
      {2000000000, 2000000000, 0.0f, 2147483647},                                       // no wrap
  };
  for (const auto& c : cases)
    EXPECT_EQ(AttackSkillTree::ScaledDmg(c.base, c.extraAtk, c.per), c.want) << c.base << " + " << c.extraAtk;
}

TEST(AttackSkillTree, TheChainCountsDownFromItsMaximumAndItsBannerShowsTheCount) {
  AttackSkillTree t;  // no save: level 1 reads as 1, so the maximum is 1
  t.SetAllClearBonusCntMax();
  EXPECT_EQ(t.allClearBonusCnt, 1);
  EXPECT_FALSE(t.CheckAllClearBonusCnt()) << "a maximum of 1 never chains";
  t.allClearBonusCnt = 0;
  EXPECT_EQ(t.AllClearBonusText(), "ALL CLEAR BONUS !\n");
  t.allClearBonusCnt = 2;
  // 2 is above this tree's maximum of 1, so a call that restarted the count would leave 1 here.
  t.SetAllClearBonusCntMax();
  EXPECT_EQ(t.allClearBonusCnt, 2) << "a chain under way keeps its count";
}

TEST(BuffSkillTree, TimeByLevelAndFractionsByGradeOnlyWhileActive) {
  const int seconds[] = {10, 10, 15, 15, 30};
  for (int lv = 1; lv <= 5; ++lv) EXPECT_EQ(BuffSkillTree::Time(lv), seconds[lv - 1]);
  for (int g = 0; g < 6; ++g) {
    // One tenth per grade step: 0.1 for COMMON, 0.3 for RARE, 0.6 for MYTH. The sums are not exact
    // in binary, hence the float comparison; the inactive result is compared with exactly 0.
    const float want = 0.1f + 0.1f * static_cast<float>(g);
    EXPECT_FLOAT_EQ(BuffSkillTree::MoveSpeedPer(true, kGrades[g]), want);
    EXPECT_EQ(BuffSkillTree::MoveSpeedPer(false, kGrades[g]), 0.0f);
  }
  // Attack speed from level 2, attack from level 4.
  EXPECT_EQ(BuffSkillTree::AttackSpeedPer(true, G::RARE, 1), 0.0f);
  EXPECT_FLOAT_EQ(BuffSkillTree::AttackSpeedPer(true, G::RARE, 2), 0.3f);
  EXPECT_EQ(BuffSkillTree::AttackPer(true, G::RARE, 3), 0.0f);
  EXPECT_FLOAT_EQ(BuffSkillTree::AttackPer(true, G::MYTH, 4), 0.6f);
  EXPECT_EQ(BuffSkillTree::AttackPer(false, G::MYTH, 5), 0.0f);
}

TEST(SkipSkillTree, FloorsByGradeTimeKeptAndCooldownByLevel) {
  for (int g = 0; g < 6; ++g) EXPECT_EQ(SkipSkillTree::MoveNextFloor(kGrades[g]), 3 + g);
  // `kept` is the share of the run's timer left after a skip, and `cooldown` is the factor on the
  // skill wait that the controller test below turns into seconds.
  const struct {
    int lv;
    float kept, cooldown;
    bool chests;
  } levels[] = {{1, 0.5f, 1.0f, false}, {2, 0.5f, 0.9f, false}, {3, 0.65f, 0.9f, false},
                {4, 0.65f, 0.9f, true},  {5, 0.8f, 0.8f, true}};
  for (const auto& l : levels) {
    EXPECT_FLOAT_EQ(SkipSkillTree::DecTimerPer(l.lv), l.kept) << "level " << l.lv;
    EXPECT_FLOAT_EQ(SkipSkillTree::DecSkillCoolTimePer(l.lv), l.cooldown) << "level " << l.lv;
    EXPECT_EQ(SkipSkillTree::IsBonusChest(l.lv), l.chests) << "level " << l.lv;
  }
}

// Lost and kept seconds are truncated separately, so they need not add up to the timer: 125 s at
// level 1 gives 62.5 for both, thus 62 and 62. For 100 s at level 3 the results must be exactly 35
// and 65, so float error in 0.65 must not pull either one down a second.
TEST(SkipSkillTree, TheTimeCostIsTruncatedAndShownAsMinutesAndSeconds) {
  const struct {
    int timer, lv, lost, kept;
    const char* text;
  } cases[] = {
      {125, 1, 62, 62, "-01 : 02"}, {100, 3, 35, 65, "-00 : 35"}, {9, 5, 1, 7, "-00 : 01"}, {600, 1, 300, 300, "-05 : 00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SkipSkillTree::LostSeconds(c.timer, c.lv), c.lost) << c.timer << " s at level " << c.lv;
    EXPECT_EQ(SkipSkillTree::KeptSeconds(c.timer, c.lv), c.kept) << c.timer << " s at level " << c.lv;
    // Formats the expected loss, not the computed one, so a wrong loss does not also show up as a
    // wrong text.
    EXPECT_EQ(SkipSkillTree::LostText(c.lost), c.text);
  }
}

// The factor applies first and the reducer is subtracted afterwards: level 5 with 30 gives 60 ×
// 0.8 - 30 = 18, whereas the other order would give 24. A reducer larger than the wait ends at 0,
// not below.
TEST(SkillController, TheCooldownIsTheSkipFactorOfSixtySecondsLessTheRebirthReducer) {
  const struct {
    int skipLv, reducer, want;
  } cases[] = {{1, 0, 60}, {2, 0, 54}, {4, 0, 54}, {5, 0, 48}, {5, 30, 18}, {1, 10, 50}, {1, 90, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(SkillController::CalcWaitTime(c.skipLv, c.reducer), c.want) << c.skipLv << ", " << c.reducer;
}

// Price(i) is what leads from level i to level i + 1, and level 1 is free. The refund adds up the
// steps of all three trees: levels 3, 1 and 2 return (5 + 10) + 0 + 5 = 20, and three full trees
// return 3 × 90 = 270.
TEST(SkillManager, PricesAndTheRefundOfEveryLearnedNode) {
  const int prices[] = {0, 5, 10, 25, 50};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SkillManager::Price(i), prices[i]);
  EXPECT_EQ(SkillManager::ResetPrice(), 1000);
  EXPECT_EQ(SkillManager::RefundFor(1, 1, 1), 0);
  EXPECT_EQ(SkillManager::RefundFor(3, 1, 2), 20);
  EXPECT_EQ(SkillManager::RefundFor(5, 5, 5), 270);
}

// The first entry stays uncoloured and the entry at index i gets the tag grade<i>, so the order of
// the list decides the colours.
TEST(SkillTree, AGradeListColoursEachGrade) {
  EXPECT_EQ(GradeList({"3", "4", "5", "6", "7", "8"}),
            "(3/<color=grade1>4</color>/<color=grade2>5</color>/<color=grade3>6</color>/<color=grade4>7</color>/"
            "<color=grade5>8</color>)");
}

// A default-constructed record counts as missing. Init() is what raises the trees to level 1, so
// level 0 can stand for "no record".
TEST(SkillTree, AMissingRecordReadsAsAllZero) {
  SkillTreeDB db;
  EXPECT_TRUE(IsMissingSkillTreeRecord(db));
  db.Init();
  EXPECT_FALSE(IsMissingSkillTreeRecord(db));
  EXPECT_EQ(TreeLevel(db, SkillCate::Skip), 1);
  SetTreeLevel(db, SkillCate::Buff, 4);
  EXPECT_EQ(db.buffSkillTreeLv, 4);
}

}  // namespace
}  // namespace dd::game

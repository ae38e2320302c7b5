// Hiring: the kinds by grade, the crew roll and its draw order, paying tickets by mode, re-rolls,
// the catalogue, and placing the crew.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "game/localization.h"
#include "game/support/run_fixture.h"

using namespace dd;
using namespace dd::game;
using dd::game::test::RunWorld;
using GRADE = Enum::GRADE;

// KindRange answers with a half-open index range, so the templates must stay grouped by grade in
// rising order. The six ranges here join without gaps, from 0 up to 17.
TEST(Hiring, KindsByGradeFollowTheTemplates) {
  RunWorld g;
  const auto& kinds = g.employ().charaPrefArr;
  ASSERT_EQ(kinds.size(), 17u);
  struct Case {
    GRADE grade;
    int first, end;
  };
  for (Case c : {Case{GRADE::COMMON, 0, 4}, Case{GRADE::UNCOMMON, 4, 8}, Case{GRADE::RARE, 8, 11},
                 Case{GRADE::UNIQUE, 11, 14}, Case{GRADE::LEGEND, 14, 16}, Case{GRADE::MYTH, 16, 17}}) {
    auto [first, end] = EmployManager::KindRange(kinds, c.grade);
    EXPECT_EQ(first, c.first) << ToInt(c.grade);
    EXPECT_EQ(end, c.end) << ToInt(c.grade);
  }
}

// The test repeats each roll by hand on a second generator with the same seed. It therefore fixes
// the order and the number of the draws as well as the results: one draw for the grade, then one
// for the kind.
TEST(Hiring, RollDrawsTheGradeOnTheRowTotalThenTheKind) {
  RunWorld g;
  const auto& kinds = g.employ().charaPrefArr;
  // Rows as the fame system answers them: mostly common, one adding up to 105, one with myths.
  struct Row {
    std::uint64_t seed;
    std::array<int, kGradeCnt> weights;
  };
  for (const Row& row : {Row{1, {70, 25, 3, 2, 0, 0}}, Row{15, {5, 40, 35, 15, 9, 1}}, Row{30, {0, 0, 0, 35, 50, 15}}}) {
    // The provider answers the odds query for as long as this subscription lives. It ends with
    // each pass of the loop, which is why the check after the loop finds no fame system.
    platform::Subscription fame = GM::_->queries.hiringOdds.Provide(
        [w = row.weights](int) { return std::optional<std::array<int, kGradeCnt>>(w); });
    auto w = g.employ().GetRandomGradeArrByFame(0);
    ASSERT_EQ(w, row.weights);
    // The grade is drawn below the row's own total, not below 100. In the row that adds up to 105
    // the myth weight covers just r = 104, which a draw from 0 to 99 could not reach.
    int sum = 0;
    for (int x : w) sum += x;
    // Both generators start from the same seed, so one extra or missing draw in RollOne shifts the
    // values that follow and the comparison fails.
    platform::Random actual(row.seed), expected(row.seed);
    std::set<int> grades;
    for (int i = 0; i < 400; ++i) {
      EmployManager::GachaResult res = EmployManager::RollOne(actual, w, kinds);
      int r = expected.Range(0, sum);
      // The walk adds up the weights until the sum passes r. With 70, 25, 3, 2 the sums are 70,
      // 95, 98, 100, so r = 96 stops at index 2, rare. A grade of weight 0 leaves the sum
      // unchanged and cannot be chosen.
      int grade = 0, cum = 0;
      for (; grade < kGradeCnt; ++grade) {
        cum += w[static_cast<std::size_t>(grade)];
        if (r < cum) break;
      }
      auto [first, end] = EmployManager::KindRange(kinds, static_cast<GRADE>(grade));
      int kind = end - first > 1 ? expected.Range(first, end) : first;  // myth: no draw
      ASSERT_EQ(ToInt(res.grade), grade) << "row " << row.seed << " roll " << i;
      ASSERT_EQ(res.kind, kind) << "row " << row.seed << " roll " << i;
      EXPECT_EQ(kinds[static_cast<std::size_t>(res.kind)].grade, res.grade);
      grades.insert(grade);
    }
    EXPECT_EQ(actual.NextU64(), expected.NextU64()) << "the same number of draws, row " << row.seed;
    // The set is sorted, so its last element is the highest grade rolled and its first the lowest.
    if (row.seed == 1) {
      EXPECT_EQ(*grades.rbegin(), ToInt(GRADE::UNIQUE)) << "no legend or myth without their weights";
    }
    if (row.seed == 30) {
      EXPECT_EQ(*grades.begin(), ToInt(GRADE::UNIQUE)) << "nothing below unique without their weights";
    }
  }
  // Without a fame system every miner is common.
  EXPECT_EQ(g.employ().GetRandomGradeArrByFame(0), (std::array<int, kGradeCnt>{100, 0, 0, 0, 0, 0}));
}

TEST(Hiring, GradeChancesAndCrewSizeOnTheScreen) {
  RunWorld g;
  platform::Subscription fame = GM::_->queries.hiringOdds.Provide(
      [](int) { return std::optional<std::array<int, kGradeCnt>>(std::array<int, kGradeCnt>{70, 25, 3, 2, 0, 0}); });
  // The argument tells the way in: false opens the screen from home, true on the way into a run.
  g.employ().ShowPopUp(false);
  // Each chance is named by its grade, in the grade's colour.
  EXPECT_EQ(g.TextOf("RandomGradeTableValTxt"),
            "<color=grade0>" + L("UI_Grade0") + " 70%</color>\n<color=grade1>" + L("UI_Grade1") +
                " 25%</color>\n<color=grade2>" + L("UI_Grade2") + " 3%</color>\n<color=grade3>" + L("UI_Grade3") +
                " 2%</color>\n<color=grade4>" + L("UI_Grade4") + " 0%</color>\n<color=grade5>" + L("UI_Grade5") +
                " 0%</color>");
  EXPECT_EQ(g.TextOf("CurFameLvTxt"), L("UI_Fame") + " LV.1");
  EXPECT_EQ(g.TextOf("PlayBtnEmployCntTxt"), "3 " + L("UI_Cnt") + " " + L("UI_Summon"));
  EXPECT_EQ(g.TextOf("PlayBtnNeedTicketCntTxt"), "<size=70%><sprite name=ORE_TICKET></size> 1");
  EXPECT_FALSE(g.Tap("EmployPlayBtn")) << "opened from home, the screen only shows the catalogue";
  EXPECT_EQ(g.stt().OreTicket(), 5);

  auto* content = g.world.FindAny("CharaCardContent");
  ASSERT_NE(content, nullptr);
  // One card for each miner template, whatever its grade.
  EXPECT_EQ(content->Children().size(), 17u);
  // The number in a card's name is the template index; 14 is the first of the two legend kinds.
  ASSERT_TRUE(g.Tap("CharaCard14"));
  EXPECT_EQ(g.TextOf("CharaNameTxt"), L("UI_CharaName14"));
  // The expected ability text is built from the template itself, so a change of its values in the
  // data does not break the test.
  const MinerTemplate& legend = g.employ().charaPrefArr[14];
  EXPECT_EQ(g.TextOf("CharaAbilityValTxt"), std::to_string(legend.attackVal) + "\n" +
                                                MinerUtil::FloatToStr(legend.attackSpeed) + "\n" +
                                                MinerUtil::FloatToStr(legend.moveSpeed) + "\n" +
                                                std::to_string(legend.bagStorageSize));
}

TEST(Hiring, SummonPaysOneTicketAndARetryNeedsAnother) {
  struct Case {
    int tickets;
    bool retried;
  };
  // Both cases end with no tickets. With 1 the summon uses it up and the re-roll is refused; with
  // 2 the re-roll takes the second.
  for (Case c : {Case{1, false}, Case{2, true}}) {
    RunWorld g;
    g.stt().SetOreTicket(c.tickets);
    // The summon is reached through the start button and the first mine's enter button, because
    // the screen opened from home refuses it.
    ASSERT_TRUE(g.Tap("GameStartBtn"));
    ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
    ASSERT_TRUE(g.Tap("EmployPlayBtn"));
    EXPECT_EQ(g.stt().OreTicket(), c.tickets - 1);
    EXPECT_TRUE(g.Visible("CharaGachaPopUp"));
    EXPECT_FALSE(g.Visible("EmployPopUp"));
    EXPECT_EQ(g.TextOf("CurNeedTicketCntTxt"), "<sprite name=ORE_TICKET> " + std::to_string(c.tickets - 1));
    // This is a copy of the crew, needed because the list itself may be rolled anew by the retry
    // below.
    auto crew = g.employ().gachaResultList;
    ASSERT_EQ(crew.size(), 3u);
    g.RealSeconds(0.5);
    EXPECT_EQ(g.world.FindAny("CharaGachaContent")->Children().size(), 3u) << "one card per place";

    g.Tap("GachaRetryBtn");
    EXPECT_EQ(g.stt().OreTicket(), 0);
    EXPECT_EQ(g.employ().gachaResultList.size(), 3u);
    if (!c.retried) {
      EXPECT_EQ(g.employ().gachaResultList, crew) << "a refused re-roll keeps the crew";
      EXPECT_EQ(g.TextOf("WarningMsgTxt"), L("UI_NotEnoughItemMsg"));
    }
    g.RealSeconds(0.5);
    // Still 3 cards and not 6: the cards of an earlier roll must not pile up under the new ones.
    EXPECT_EQ(g.world.FindAny("CharaGachaContent")->Children().size(), 3u);
  }
}

TEST(Hiring, TheChallengeMinePaysRedTickets) {
  struct Case {
    int red;
    bool summoned;
  };
  for (Case c : {Case{2, true}, Case{0, false}}) {
    RunWorld g;
    g.stt().SetRedTicket(c.red);
    g.challenge().ShowPopUp();
    // The press itself must succeed even with no red tickets, since the refusal comes as a warning
    // message.
    ASSERT_TRUE(g.Tap("ChallengeEnterBtn"));
    if (c.red == 0) {
      // Refused in the challenge window itself: the hiring screen does not open.
      EXPECT_EQ(g.TextOf("WarningMsgTxt"), L("UI_NotEnoughItemMsg"));
      EXPECT_TRUE(g.Visible("ChallengeWindow"));
      EXPECT_FALSE(g.Visible("EmployPopUp"));
      continue;
    }
    // Entering from the challenge window sets the stage to crystals, and the hiring screen then
    // shows its price in red tickets.
    EXPECT_EQ(g.stage().OreType(), Enum::RSC::CRISTAL);
    EXPECT_EQ(g.TextOf("PlayBtnNeedTicketCntTxt"), "<size=70%><sprite name=RED_TICKET></size> 1");
    g.Tap("EmployPlayBtn");
    EXPECT_EQ(g.stt().RedTicket(), c.summoned ? c.red - 1 : c.red);
    EXPECT_EQ(g.stt().OreTicket(), 5) << "ore tickets are untouched";
    EXPECT_EQ(g.Visible("CharaGachaPopUp"), c.summoned);
  }
}

TEST(Hiring, NoSummonDuringARun) {
  RunWorld g;
  g.employ().ShowPopUp(true);
  GM::_->gameState = GameState::PLAY;
  // The handler is called directly, so the refusal has to come from the handler's own check of the
  // game state. It must come before payment and roll: the 5 tickets stay and the crew list is
  // empty.
  g.employ().OnClickCharaGachaBtn();
  EXPECT_EQ(g.TextOf("WarningMsgTxt"), L("UI_AlreadyPlayGame"));
  EXPECT_EQ(g.stt().OreTicket(), 5);
  EXPECT_TRUE(g.employ().gachaResultList.empty());
}

TEST(Hiring, PlayPlacesTheCrewAtHomeOneByOne) {
  RunWorld g;
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  // The crew size is raised before the summon because the roll reads it then. One press now gives
  // 50 miners, enough to measure 49 gaps.
  g.employ().workerMax = 50;
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_EQ(g.employ().gachaResultList.size(), 50u);
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  EXPECT_EQ(g.state(), GameState::PLAY);

  platform::Vec3 home = g.world.FindAny("Home")->WorldPosition();
  std::vector<std::int64_t> placedAt;
  ASSERT_TRUE(g.RunUntil([&] {
    auto miners = g.mine().Miners();
    // The loop notes each miner in the frame it is first seen, while it still stands at home. Two
    // miners placed in one frame would both be recorded and give a gap of 0, which the check below
    // rejects.
    while (placedAt.size() < miners.size()) {
      EXPECT_EQ(miners[placedAt.size()]->gameObject().WorldPosition(), home);
      placedAt.push_back(g.world.Time().frameCount);
    }
    return placedAt.size() == 50;
  }, 600));
  // Each waits 0.075 s of game time: the first frame at or past it, 5 frames of 1/60 s.
  for (std::size_t i = 1; i < placedAt.size(); ++i) EXPECT_EQ(placedAt[i] - placedAt[i - 1], 5) << i;
  g.Frames(1);
  const auto& grades = g.mine().GetWorkerGradeTableArr();
  ASSERT_EQ(grades.size(), 50u);
  // The grade table follows the order of the roll, so index i means the same miner in both lists.
  for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(grades[i], ToInt(g.employ().gachaResultList[i].grade));
}

TEST(Hiring, ClosingOnTheWayIntoARunGoesBack) {
  RunWorld g;
  g.stt().SetRedTicket(1);
  g.challenge().ShowPopUp();
  ASSERT_TRUE(g.Tap("ChallengeEnterBtn"));
  EXPECT_FALSE(g.Visible("ChallengeWindow"));
  // Closing has to undo the step that led here: the challenge window was hidden on entering, so it
  // must show again together with the home window.
  ASSERT_TRUE(g.Tap("EmployCloseBtn"));
  EXPECT_FALSE(g.Visible("EmployPopUp"));
  EXPECT_TRUE(g.Visible("HomeWindow"));
  EXPECT_TRUE(g.Visible("ChallengeWindow")) << "the challenge window comes back";
}

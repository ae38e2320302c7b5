// Fame and missions: the level and mission curves by level, the hiring odds by fame level, the
// counting from the core's events, claims and level-ups through the window, the level table and
// the red dot.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/assets.h"
#include "game/localization.h"
#include "game/localize_hook.h"
#include "game/reward_ui_manager.h"
#include "game/save/db_json.h"
#include "platform/ui/ui_root.h"
#include "progression/fame_manager.h"
#include "progression/fame_screens.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace fui = fame_ui;
using MISSION = Enum::MISSION;
using RWD = Enum::RWD;
using Odds = std::array<int, kGradeCnt>;

namespace {

// Tests fame from its formulas up to the screens. The rule and data tests mostly call static
// functions and the parser, while the others start a world and drive it as play would: core events
// raise mission experience in the save, a tap on a row claims the reward, and the fame it pays can
// raise the level, which in turn changes the hiring odds and the automatic mining caps. These
// helpers reach the managers through the global GM::_, so a started world must be alive when they
// are called.
FameManager& Fame() { return *GM::_->fm.Get(); }
RewardUIManager& Rewards() { return *GM::_->rwm.Get(); }
// Missions are stored in enum order, so the enum value is the index here, in the save's list and
// in the row names.
MissionFormat& Mission(MISSION m) { return Fame().missionArr[static_cast<std::size_t>(ToInt(m))]; }
// Every row has children of the same names, so a path has to begin with the row to reach the right
// one.
std::string RowPath(MISSION m, const char* child) { return fui::MissionRowName(ToInt(m)) + "/" + child; }

// Closes the reward pop-up and the level table, as a player taps them away.
void ClosePopUps(test::ProgressionWorld& g) {
  // Each pop-up is tapped only if it is shown, so this can be called after a claim with or without
  // a level-up.
  if (g.Shown("RewardUIPopUp")) g.Tap("RewardDimScreenBtn");
  if (g.Shown(fui::kFameLevelUpPopUp)) g.Tap(fui::kFameLevelUpCloseBtn);
  g.ClearPopUps();
}

// Sends the core's own event once per ore, so the counting is tested through the subscription and
// not by a direct call.
void Emit(int n, const OreBroken& ore) {
  for (int i = 0; i < n; ++i) GM::_->events.oreBroken.Emit(ore);
}

}  // namespace

// Experience follows 10 + 5 * lv * (lv - 1), so level 10 needs 10 + 450 = 460. The multiplier
// doubles at every even level: level 5 gives 2 * 2 = 4, and level 30 gives 2 to the 15th, 32768.
TEST(FameRules, LevelExperienceAndStorageMultiplierByLevel) {
  struct Case {
    int lv, maxExp, multiplier;
  };
  for (const Case& c : std::vector<Case>{{1, 10, 1}, {2, 20, 2}, {3, 40, 2}, {4, 70, 4}, {5, 110, 4}, {10, 460, 32},
                                         {29, 4070, 16384}, {30, 4360, 32768}}) {
    EXPECT_EQ(FameManager::CalcFameMaxExp(c.lv), c.maxExp) << "level " << c.lv;
    EXPECT_EQ(FameManager::CalcAllAutoMiningStorageMultiVal(c.lv), c.multiplier) << "level " << c.lv;
  }
  EXPECT_EQ(FameManager::FameMaxLv(), 30);
  EXPECT_EQ(FameManager::LevelUpBundle(2), (RewardUIManager::RewardList{{RWD::ORE_CHEST, 5}, {RWD::TREASURE_CHEST, 2},
                                                                        {RWD::ORE_TICKET, 5}, {RWD::RED_TICKET, 2},
                                                                        {RWD::CRISTAL, 10}}));
  // Crystals grow by 10 for each level above the first, so level 30 pays 29 * 10 = 290.
  EXPECT_EQ(FameManager::LevelUpBundle(30)[4], (std::pair{RWD::CRISTAL, 290}));
}

// Most targets grow by a widening step: ores go 5, 10, 20, 35, 55, with steps of 5, 10, 15 and 20.
// Stage clears and challenges grow by a fixed 3 and 1.
TEST(FameRules, EveryMissionsTargetAndRewardByLevel) {
  struct Case {
    MISSION mission;
    std::vector<int> maxExp;  // levels 1 to 5
    RWD second;
    std::vector<int> secondCnt;  // levels 1 to 5
  };
  const std::vector<Case> cases{
      {MISSION::MINING_ORE_CNT, {5, 10, 20, 35, 55}, RWD::ORE_CHEST, {1, 2, 3, 4, 5}},
      {MISSION::MINING_TIME, {30, 60, 120, 210, 330}, RWD::ORE_CHEST, {1, 2, 3, 4, 5}},
      {MISSION::UPGRADE_CNT, {5, 10, 20, 35, 55}, RWD::TIMEPOTION, {1, 1, 1, 1, 1}},
      {MISSION::STAGE_CLEAR_CNT, {3, 6, 9, 12, 15}, RWD::TREASURE_CHEST, {1, 2, 3, 4, 5}},
      {MISSION::MINING_CHEST_CNT, {1, 3, 7, 13, 21}, RWD::ORE_CHEST, {1, 2, 3, 4, 5}},
      {MISSION::CHALLENGE_CLEAR_CNT, {1, 2, 3, 4, 5}, RWD::SKILLPOTION, {1, 1, 1, 1, 1}},
  };
  const FameData& data = FameData::Get();
  for (const Case& c : cases) {
    // The rule is picked by enum value, which relies on the data file keeping the missions in enum
    // order.
    const MissionRule& rule = data.missions[static_cast<std::size_t>(ToInt(c.mission))];
    for (int lv = 1; lv <= 5; ++lv) {
      // Level lv sits at index lv - 1, as levels start at 1.
      EXPECT_EQ(MissionFormat::CalcMaxExp(rule, lv), c.maxExp[static_cast<std::size_t>(lv - 1)])
          << "mission " << ToInt(c.mission) << " level " << lv;
      EXPECT_EQ(MissionFormat::CalcReward(rule, lv),
                (RewardUIManager::RewardList{{RWD::FAME, 1}, {c.second, c.secondCnt[static_cast<std::size_t>(lv - 1)]}}))
          << "mission " << ToInt(c.mission) << " level " << lv;
    }
    // A level no save reaches honestly still gives a target inside the int range and a capped count.
    EXPECT_EQ(MissionFormat::CalcMaxExp(rule, INT_MAX), INT_MAX) << "mission " << ToInt(c.mission);
    // Entry 1 is the second reward, the one whose count can grow with the level.
    EXPECT_LE(MissionFormat::CalcReward(rule, INT_MAX)[1].second, Enum::MAX_ITEM_CNT);
  }
}

TEST(FameRules, HiringOddsByFameLevelAnswerEveryLevel) {
  EXPECT_EQ(FameManager::HiringOddsOfLevel(1), (Odds{70, 25, 3, 2, 0, 0}));
  // The numbers of a row are weights and need not add up to 100; this row is pinned so that nobody
  // evens it out unnoticed.
  const Odds fifteen = FameManager::HiringOddsOfLevel(15);
  int sum = 0;
  for (int w : fifteen) sum += w;
  EXPECT_EQ(sum, 105) << "level 15 is kept as it is";
  EXPECT_EQ(FameManager::HiringOddsOfLevel(30), (Odds{0, 0, 0, 35, 50, 15}));
  // A save without a level reads 0; the view after the top level asks for 31.
  EXPECT_EQ(FameManager::HiringOddsOfLevel(0), FameManager::HiringOddsOfLevel(1));
  // Levels outside 1 to 30 take the nearest row, so callers may ask for a neighbouring level
  // without checking the range.
  EXPECT_EQ(FameManager::HiringOddsOfLevel(31), FameManager::HiringOddsOfLevel(30));
  // The level is passed as 64 bits; cut down to an int it would turn negative and wrongly give the
  // first row.
  EXPECT_EQ(FameManager::HiringOddsOfLevel(std::int64_t{INT_MAX} + 5), FameManager::HiringOddsOfLevel(30));

  // The hiring screen asks the fame system through the hub.
  test::ProgressionWorld g;
  // The second argument of Ask is an offset from the current level: with level 12, the values 0, 1
  // and -1 give the rows of 12, 13 and 11.
  g.stt().SetFameLv(12);
  EXPECT_EQ(GM::_->queries.hiringOdds.Ask(std::nullopt, 0), FameManager::HiringOddsOfLevel(12));
  EXPECT_EQ(GM::_->queries.hiringOdds.Ask(std::nullopt, 1), FameManager::HiringOddsOfLevel(13));
  EXPECT_EQ(GM::_->queries.hiringOdds.Ask(std::nullopt, -1), FameManager::HiringOddsOfLevel(11));
}

// The titles are keys in the data file, so a key without an English text is caught here and not on
// the screen.
TEST(FameData, EveryMissionTitleIsAText) {
  const StringTable t = StringTable::LoadFolder(AssetPath(kEnglishStringsFolder));
  for (const MissionRule& m : FameData::Get().missions) EXPECT_TRUE(t.Contains(m.titleKey)) << m.titleKey;
}

// Each case breaks the shipped file in one place and expects an error that names the spot, so
// whoever edits the data can find it.
TEST(FameData, BadFilesAreRefusedByName) {
  const std::string shipped = *ReadTextFile(AssetPath(kFameDataFile));
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    const char* message;
  };
  // The quotes belong to the search text, so a whole JSON string is replaced. In the last case the
  // quadratic part is 0 at level 1, so a constant of 0 would leave that level needing nothing.
  const Case cases[] = {
      {"a short odds row", "[70, 25, 3, 2, 0, 0]", "[70, 25, 3, 2, 0]", "hiringOddsByFameLevel[0]"},
      {"missions out of order", "\"MINING_ORE_CNT\"", "\"MINING_TIME\"", "missions[0].mission"},
      {"an unknown reward", "\"SKILLPOTION\"", "\"POTION\"", "missions[5].rewards[1].reward"},
      {"a level without need", "\"levelExp\": {\"quadratic\": 10, \"linear\": 0, \"constant\": 10}",
       "\"levelExp\": {\"quadratic\": 10, \"linear\": 0, \"constant\": 0}", "levelExp"},
  };
  for (const Case& c : cases) {
    std::string text = shipped;
    const std::size_t at = text.find(c.from);
    // If the data file is reworded and the text no longer occurs, the test stops here instead of
    // parsing an unbroken file.
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::string(c.from).size(), c.to);
    try {
      FameData::Parse(text, "fame.json");
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const GameDataError& e) {
      // Only GameDataError is caught; any other exception leaves the loop and fails the test.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// Follows one mission through two claims. Experience is never reduced by a claim, so the targets
// 5, 10 and 20 are totals: five more ores after the first claim are enough for the second.
TEST(Fame, ANewSaveCountsOresAndClaimsAtFiveTenAndTwenty) {
  test::ProgressionWorld g;
  // The window has to be open for the taps on its rows to land.
  Fame().ShowPopUp();
  EXPECT_EQ(g.TextOf(std::string(fui::kFameWindow) + "/" + fui::kFameExpTxt), "0 / 10");
  EXPECT_EQ(g.stt().FameLv(), 1);

  // Claiming before the target: a warning, and nothing changes.
  Emit(4, OreBroken{});
  // Four ores are one short of the target of 5, the closest a claim can come and still be refused.
  ASSERT_TRUE(g.Tap(RowPath(MISSION::MINING_ORE_CNT, fui::kMissionClaimBtn)));
  EXPECT_EQ(g.Warning(), L("UI_MissionStillMsg"));
  EXPECT_EQ(Mission(MISSION::MINING_ORE_CNT).Lv(), 1);
  EXPECT_EQ(g.stt().Fame(), 0);
  EXPECT_FALSE(g.On(fui::kFameAlertRedDot));
  g.ClearPopUps();

  Emit(1, OreBroken{});
  // The dot is checked before the claim and again after it, when 5 of 10 leaves nothing to
  // collect.
  EXPECT_TRUE(g.On(fui::kFameAlertRedDot)) << "5 ores complete the first level";
  const int chests = g.stt().OreChest();
  ASSERT_TRUE(g.Tap(RowPath(MISSION::MINING_ORE_CNT, fui::kMissionClaimBtn)));
  EXPECT_EQ(Mission(MISSION::MINING_ORE_CNT).Lv(), 2);
  EXPECT_EQ(Mission(MISSION::MINING_ORE_CNT).MaxExp, 10);
  EXPECT_EQ(Mission(MISSION::MINING_ORE_CNT).Exp(), 5) << "the experience is the mission's whole history";
  EXPECT_EQ(g.stt().Fame(), 1);
  EXPECT_EQ(g.stt().OreChest(), chests + 1);
  EXPECT_EQ(Rewards().ShownCount(RWD::FAME), 1);
  EXPECT_EQ(g.TextOf(RowPath(MISSION::MINING_ORE_CNT, fui::kMissionExpTxt)), "5 / 10");
  EXPECT_EQ(g.TextOf(std::string(fui::kFameWindow) + "/" + fui::kFameExpTxt), "1 / 10");
  EXPECT_FALSE(g.On(fui::kFameAlertRedDot));
  ClosePopUps(g);

  // This brings the total to 10, exactly the level 2 target, which shows that reaching the target
  // is enough.
  Emit(5, OreBroken{});
  ASSERT_TRUE(g.Tap(RowPath(MISSION::MINING_ORE_CNT, fui::kMissionClaimBtn)));
  EXPECT_EQ(Mission(MISSION::MINING_ORE_CNT).MaxExp, 20);
  EXPECT_EQ(g.stt().OreChest(), chests + 3) << "level 2 pays two ore chests";
  // Treasure ores count in their own mission only.
  Emit(1, OreBroken{Enum::RSC::ORE1, true});
  EXPECT_EQ(Mission(MISSION::MINING_ORE_CNT).Exp(), 10);
  EXPECT_EQ(Mission(MISSION::MINING_CHEST_CNT).Exp(), 1);
}

TEST(Fame, RunsUpgradesAndSecondsCountFromTheCoreEvents) {
  test::ProgressionWorld g;
  GameEvents& ev = GM::_->events;
  // Four endings, two counts: giving up and failing a challenge add to neither mission, and a
  // cleared challenge does not count as a stage clear.
  ev.runEnded.Emit(RunEnd{RunEndReason::TimeOver, false, 4});
  ev.runEnded.Emit(RunEnd{RunEndReason::GaveUp, false, 4});
  ev.runEnded.Emit(RunEnd{RunEndReason::ChallengeFailed, true, 4});
  ev.runEnded.Emit(RunEnd{RunEndReason::ChallengeCleared, true, 4});
  EXPECT_EQ(Mission(MISSION::STAGE_CLEAR_CNT).Exp(), 1) << "only the run that ran out of time";
  EXPECT_EQ(Mission(MISSION::CHALLENGE_CLEAR_CNT).Exp(), 1);

  // Enough ore for the attack upgrade, which is then bought through the menu so that the real
  // purchase raises the count.
  g.stt().rscArr[0] = 100000;
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(progression_ui::kMenuUpgradeBtn));
  ASSERT_TRUE(g.Tap(std::string(progression_ui::kUpgAttackRow) + "/" + progression_ui::kUpgradeBtn));
  EXPECT_EQ(Mission(MISSION::UPGRADE_CNT).Exp(), 1);

  // Game seconds count only in a run.
  g.Seconds(3.2);
  EXPECT_EQ(Mission(MISSION::MINING_TIME).Exp(), 0);
  // The state is set directly, so time passes as in a run without one being played.
  GM::_->gameState = GameState::PLAY;
  g.Seconds(3.0);
  // Whole seconds are counted, so a part of a second at either end may make three seconds read as
  // 2.
  EXPECT_GE(Mission(MISSION::MINING_TIME).Exp(), 2);
  EXPECT_LE(Mission(MISSION::MINING_TIME).Exp(), 3);
  GM::_->gameState = GameState::HOME;

  // The 32-bit counters stop at the top instead of wrapping.
  g.db().missionDB.saveDts[0].Exp = INT_MAX - 1;
  Emit(3, OreBroken{});
  EXPECT_EQ(Mission(MISSION::MINING_ORE_CNT).Exp(), INT_MAX);
}

TEST(Fame, ClaimingStageClearsAtLevelThreePaysFameWithItsBonusAndThreeTreasureChests) {
  test::ProgressionWorld g;
  g.db().transcendDB.upgIncFame.Lv = 2;  // fame +2 per fame reward
  // Index 3 is STAGE_CLEAR_CNT. Its level 3 target is 3 * 3 = 9, so the mission is complete as
  // soon as the window opens.
  g.db().missionDB.saveDts[3].Lv = 3;
  g.db().missionDB.saveDts[3].Exp = 9;
  Fame().ShowPopUp();
  EXPECT_EQ(g.TextOf(RowPath(MISSION::STAGE_CLEAR_CNT, fui::kReward1Txt)), "3") << "1 fame plus the bonus";
  EXPECT_EQ(g.TextOf(RowPath(MISSION::STAGE_CLEAR_CNT, fui::kReward2Txt)), "3");
  const int chests = g.stt().TreasureChest();
  ASSERT_TRUE(g.Tap(RowPath(MISSION::STAGE_CLEAR_CNT, fui::kMissionClaimBtn)));
  // 1 fame from the mission plus the bonus of 2, the same sum the row promised before the claim.
  EXPECT_EQ(g.stt().Fame(), 3);
  EXPECT_EQ(g.stt().TreasureChest(), chests + 3);
  EXPECT_EQ(Mission(MISSION::STAGE_CLEAR_CNT).Lv(), 4);
  EXPECT_EQ(Mission(MISSION::STAGE_CLEAR_CNT).MaxExp, 12);
}

TEST(Fame, LevelsRiseOneAtATimeAndPayTheBundleIntoTheShownPopUp) {
  test::ProgressionWorld g;
  g.Seconds(1.5);  // automatic mining has its caps
  // The cap at level 1, where the multiplier is 1, so level 2 must show exactly twice this value.
  const int capBefore = g.amm().autoMiningArr[0].maxStorage;
  // Level 1 takes 10 of the 25 and leaves 15, which is short of the 20 that level 2 needs.
  g.stt().SetFame(25);
  const int oreChests = g.stt().OreChest();
  Fame().UpdateFameMapExp();
  EXPECT_EQ(g.stt().FameLv(), 2);
  EXPECT_EQ(g.stt().Fame(), 15);
  Fame().UpdateFameMapExp();
  EXPECT_EQ(g.stt().FameLv(), 2) << "15 < 20";
  EXPECT_EQ(g.stt().OreChest(), oreChests + 5);
  // The 10 crystals of the level 2 bundle land in this resource slot.
  EXPECT_EQ(g.stt().rscArr[8], 10);
  EXPECT_TRUE(g.Shown(fui::kFameLevelUpPopUp));
  EXPECT_EQ(g.TextOf(fui::kFameLevelUpTitleTxt), L("UI_Fame") + " " + L("UI_Lv") + " UP!");
  // Each line shows the new level's chance first and the old one in grey behind it; the common
  // grade carries no colour of its own.
  EXPECT_EQ(g.TextOf(fui::kEmployRandomTableValTxt),
            "65%<color=grey> <= 70%</color>\n<color=green>30%</color><color=grey> <= 25%</color>"
            "\n<color=blue>3%</color><color=grey> <= 3%</color>\n<color=purple>2%</color><color=grey> <= 2%</color>"
            "\n<color=yellow>0%</color><color=grey> <= 0%</color>\n<color=red>0%</color><color=grey> <= 0%</color>");
  EXPECT_EQ(g.TextOf(fui::kAllAutoMiningStorageMultiplyValTxt), "x 2");
  EXPECT_EQ(g.amm().autoMiningArr[0].maxStorage, 2 * capBefore) << "automatic mining follows the level";
  // The pop-up must be closed here, as the five ore chests it shows would otherwise add to the
  // count of 11 expected below.
  ClosePopUps(g);

  // A claim that tips fame over: the claim and the level-up bundle share the pop-up.
  g.stt().SetFame(19);
  g.db().missionDB.saveDts[0].Exp = 5;
  Fame().ShowPopUp();
  ASSERT_TRUE(g.Tap(RowPath(MISSION::MINING_ORE_CNT, fui::kMissionClaimBtn)));
  EXPECT_EQ(g.stt().FameLv(), 3);
  EXPECT_EQ(Rewards().ShownCount(RWD::FAME), 1);
  EXPECT_EQ(Rewards().ShownCount(RWD::ORE_CHEST), 1 + 10) << "the mission's chest and the level-3 bundle's";
}

TEST(Fame, AtTheTopLevelTheBarIsFullAndTheNextViewShowsTheTop) {
  test::ProgressionWorld g;
  g.stt().SetFameLv(30);
  // Far more than the 4360 that the formula gives for level 30, so only the level limit can hold
  // the level back.
  g.stt().SetFame(100000);
  Fame().ShowPopUp();
  EXPECT_EQ(g.stt().FameLv(), 30) << "no level past the top";
  EXPECT_EQ(g.stt().Fame(), 100000) << "fame keeps accumulating";
  EXPECT_EQ(g.TextOf(std::string(fui::kFameWindow) + "/" + fui::kFameExpTxt), "MAX");
  EXPECT_FLOAT_EQ(Fame().GetFameExpSliderVal(), 1.0f);

  // The hiring screen's fame icon opens the next-level view.
  GM::_->events.fameInfoRequested.Emit();
  EXPECT_TRUE(g.Shown(fui::kFameLevelUpPopUp));
  auto* toggle = g.Find<platform::ui::Toggle>(fui::kNextLvInfoToggle);
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_EQ(toggle->label, "ON");
  EXPECT_EQ(g.TextOf(fui::kFameLevelUpTitleTxt), L("UI_NextFameLvGradeTable"));
  EXPECT_EQ(g.TextOf(fui::kFameLevelUpLvTxt), "30 MAX");
  // This view reads from the current level to the next. Level 31 falls back to the row of 30, so
  // both sides of each line are equal.
  EXPECT_EQ(g.TextOf(fui::kEmployRandomTableValTxt),
            "<color=grey>0% => </color>0%\n<color=grey>0% => </color><color=green>0%</color>"
            "\n<color=grey>0% => </color><color=blue>0%</color>\n<color=grey>35% => </color><color=purple>35%</color>"
            "\n<color=grey>50% => </color><color=yellow>50%</color>\n<color=grey>15% => </color><color=red>15%</color>");

  // Switching the toggle off shows the current level.
  toggle->SetIsOn(false);
  EXPECT_EQ(toggle->label, "OFF");
  EXPECT_EQ(g.TextOf(fui::kFameLevelUpTitleTxt), L("UI_Fame") + " " + L("UI_Lv"));
  EXPECT_EQ(g.TextOf(fui::kFameLevelUpLvTxt), "30");

  // Esc closes the level table first, then the window.
  auto back = [&g] {
    g.world.FindAny(kUiRootName)->GetComponent<platform::ui::UiRoot>()->KeyDown(platform::ui::Key::Escape);
    g.Frames(1);
  };
  back();
  EXPECT_FALSE(g.Shown(fui::kFameLevelUpPopUp));
  EXPECT_TRUE(g.Shown(fui::kFameWindow));
  back();
  EXPECT_FALSE(g.Shown(fui::kFameWindow));
}

// Loads a save with fame level 0, two missions instead of six and one of those at level 0. The
// start has to fill in the missing missions and lift every zero level to 1, as targets and rows
// are worked out from the level.
TEST(Fame, ASaveWithoutFameStartsAtLevelOneWithEveryMission) {
  test::ProgressionWorld g(false);
  DB db;
  db.Init(true);
  db.statusDB.fameLv = 0;
  db.missionDB.saveDts.resize(2);
  db.missionDB.saveDts[1].Lv = 0;  // a member missing from the text
  // The save must be stored before Start, which is why this world is created without starting.
  g.store.SetString(kDbStoreKey, DbToJsonText(db));
  g.Start();
  EXPECT_EQ(g.stt().FameLv(), 1);
  // The size is asserted before index 5 is read.
  ASSERT_EQ(g.db().missionDB.saveDts.size(), 6u);
  EXPECT_EQ(g.db().missionDB.saveDts[5].Type, MISSION::CHALLENGE_CLEAR_CNT);
  EXPECT_EQ(Mission(MISSION::CHALLENGE_CLEAR_CNT).Lv(), 1);
  EXPECT_EQ(Mission(MISSION::MINING_TIME).Lv(), 1);
  // The target is worked out from the repaired level: level 1 of this mission needs 30 seconds.
  EXPECT_EQ(Mission(MISSION::MINING_TIME).MaxExp, 30);

  // A mission without a type has no entry in the save, so it answers -1 instead of indexing the
  // list.
  MissionFormat stray;
  stray.Type = MISSION::NULL_;
  EXPECT_EQ(stray.Lv(), -1);
  EXPECT_EQ(stray.Exp(), -1);
}

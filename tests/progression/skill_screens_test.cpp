// The skill widgets and effect objects under the names the managers look up, the menu entry on
// the menu's board, and the headless player's summary line of the skills fired.
#include <gtest/gtest.h>

#include <string>

#include "game/autoplay.h"
#include "game/presentation_screens.h"
#include "progression/support/skill_fixture.h"

namespace dd::game {
namespace {

namespace sui = skill_ui;
using test::SkillWorld;

std::string Node(SkillCate c, int i) { return sui::NodeName(c, i); }

// The managers find their objects by name at run time, so a renamed widget would still compile.
// Names are gathered first and then looked up in one loop with EXPECT, which lists each missing
// one in a single run.
TEST(SkillScreens, EveryLookedUpNameIsInTheLayoutAndTheEntryOnTheMenuBoard) {
  SkillWorld g(SkillWorld::Save());
  std::vector<std::string> names{sui::kSkillWindow,   sui::kSkillCloseBtn,     sui::kSkillPotionCntTxt,
                                 sui::kSkillBigIconImg, sui::kSkillTitleTxt,   sui::kSkillDescTxt,
                                 sui::kSkillLearnBtn,  sui::kSkillPriceTxt,    sui::kSkillLearnEF,
                                 sui::kSkillResetBtn,  sui::kSkillCoolTimeObj, sui::kSkillCoolTimeTxt,
                                 sui::kAllClearBonusBanner, sui::kAllClearBonusTxt, sui::kSkipTimerLossTxt,
                                 sui::kSkipCoolTimeLossTxt, sui::kSkillCameraShake, sui::kMeteoEF,
                                 sui::kMeteoStrikeEF, sui::kSkipDarkFade, sui::kSkipEmitter, sui::kSkipFallIn,
                                 sui::kSkipChestShowerEF, sui::kSkipTimerLossEF, sui::kSkipCoolTimeLossEF};
  for (int i = 0; i < kSkillGradeCnt; ++i) {
    names.push_back(sui::GradeIntroName(i));
    names.push_back(sui::EarthQuakeEFName(i));
    names.push_back(sui::SkipPortalEFName(i));
    // The children carry the same names under each grade's intro, so they are searched for under
    // their own parent; a search of the whole world could not tell whose child it found.
    for (const char* child : {sui::kGradeIntroTitleTxt, sui::kGradeIntroMsgBar, sui::kGradeIntroChara})
      EXPECT_NE(FindObjectUnder(g.world, sui::GradeIntroName(i), child), nullptr) << sui::GradeIntroName(i) << "/" << child;
  }
  for (SkillCate c : {SkillCate::Attack, SkillCate::Buff, SkillCate::Skip})
    for (int i = 0; i < kSkillNodeCnt; ++i) {
      names.push_back(Node(c, i));
      // Border, icon and dim repeat under each node as well, hence the same search by parent.
      for (const char* child : {sui::kNodeBorder, sui::kNodeIcon, sui::kNodeDim})
        EXPECT_NE(FindObjectUnder(g.world, Node(c, i), child), nullptr) << Node(c, i) << "/" << child;
    }
  for (const std::string& n : names) EXPECT_NE(g.world.FindAny(n), nullptr) << n;
  platform::GameObject* entry = g.world.FindAny(sui::kMenuSkillBtn);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->Parent(), nullptr);
  // Existing somewhere is not enough for the entry: it has to hang directly under the menu's
  // board.
  EXPECT_EQ(entry->Parent()->Name(), "MenuBoard");
}

TEST(SkillAutoplay, TheSummaryCountsTheSkillsFired) {
  DB db = test::SkillWorld::Save();
  db.upgradeDB.upgIncTimer.Lv = 9;  // 120 s runs: one skill each at least
  test::SkillWorld g(db, 2);
  AutoplayOptions options;
  options.runs = 2;
  options.unlockMines = false;
  // Each function added here yields one line in the summary's notes, so exactly one note is
  // expected below.
  options.report.push_back(SkillsFiredLine);
  const AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
  ASSERT_TRUE(s.stuck.empty()) << s.stuck;
  ASSERT_EQ(s.notes.size(), 1u);
  // The expected number comes from the controller's own counters, which by then cover both runs.
  const int fired = g.skc().FiredCount(SkillCate::Attack) + g.skc().FiredCount(SkillCate::Buff) +
                    g.skc().FiredCount(SkillCate::Skip);
  EXPECT_GE(fired, 2);
  // rfind with position 0 matches only at the start of the text, so this is a prefix test. The "
  // (attack " after the number closes it off: a 3 cannot match a 30.
  EXPECT_EQ(s.notes[0].rfind("skills fired: " + std::to_string(fired) + " (attack ", 0), 0u) << s.notes[0];
  EXPECT_NE(s.Format().find(s.notes[0] + "\n"), std::string::npos) << s.Format();
}

}  // namespace
}  // namespace dd::game

// The headless player's summary reports the skills fired over its runs.
#include <gtest/gtest.h>

#include <string>

#include "game/autoplay.h"
#include "progression/support/skill_fixture.h"

namespace dd::game {
namespace {

TEST(SkillAutoplay, TheSummaryCountsTheSkillsFired) {
  DB db = test::SkillWorld::Save();
  db.upgradeDB.upgIncTimer.Lv = 9;  // 120 s runs: one skill each at least
  test::SkillWorld g(db, 2);
  AutoplayOptions options;
  options.runs = 2;
  options.unlockMines = false;
  options.reportLines.push_back(SkillsFiredLine);
  const AutoplaySummary s = RunAutoplay(g.world, g.loop, options);
  ASSERT_TRUE(s.stuck.empty()) << s.stuck;
  ASSERT_EQ(s.reports.size(), 1u);
  const int fired = g.skc().FiredCount(SkillCate::Attack) + g.skc().FiredCount(SkillCate::Buff) +
                    g.skc().FiredCount(SkillCate::Skip);
  EXPECT_GE(fired, 2);
  EXPECT_EQ(s.reports[0].rfind("skills fired: " + std::to_string(fired) + " (attack ", 0), 0u) << s.reports[0];
  EXPECT_NE(s.Format().find(s.reports[0] + "\n"), std::string::npos) << s.Format();
}

}  // namespace
}  // namespace dd::game

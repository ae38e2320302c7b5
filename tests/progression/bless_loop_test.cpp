// From a fresh save, headless and through the screens with a fixed seed: runs in the first mine
// with attack upgrades bought between them count ore proficiency, a level is claimed from the
// menu, the first mine's blessing opens at home, and its abilities reach the status totals.
#include <gtest/gtest.h>

#include <string>

#include "game/play_manager.h"
#include "game/status_manager.h"
#include "progression/bless_screens.h"
#include "progression/ore_bless_manager.h"
#include "progression/ore_proficiency_manager.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;
namespace bui = bless_ui;
namespace pui = progression_ui;
namespace prs = presentation_ui;

namespace {

void PlayRunInFirstMine(test::ProgressionWorld& g) {
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
  ASSERT_TRUE(g.RunUntil([] { return GM::_->gameState == GameState::TIMEOVER; }, 60 * 200));
  g.Frames(30);
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::HOME);
}

// Opens a menu entry, runs `inside`, closes the window and the menu.
template <typename F>
void ThroughMenu(test::ProgressionWorld& g, const char* entry, const char* closeBtn, F inside) {
  ASSERT_TRUE(g.Tap(prs::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(entry));
  inside();
  ASSERT_TRUE(g.Tap(closeBtn));
  ASSERT_TRUE(g.Tap(prs::kMenuPopUpCloseBtn));
}

}  // namespace

TEST(BlessLoop, AFreshSaveReachesProficiencyAndTheFirstBlessingThroughTheScreens) {
  test::ProgressionWorld g(false, 11);
  g.StartAndSettle();
  OreBlessManager& obm = *GM::_->obm.Get();
  OreProficiencyManager& pfm = *GM::_->pfm.Get();
  ASSERT_FALSE(g.db().oreBlessDB.saveDts[0].isUnlock);

  int runs = 0, claims = 0;
  const std::string attackBtn = std::string(pui::kUpgAttackRow) + "/" + pui::kUpgradeBtn;
  bool unlockDotSeen = false;
  while ((!g.db().oreBlessDB.saveDts[0].isUnlock || claims == 0) && runs < 20) {
    ASSERT_NO_FATAL_FAILURE(PlayRunInFirstMine(g));
    ++runs;
    if (g.db().oreBlessDB.saveDts[0].isUnlock && !unlockDotSeen) {
      // The unlock is announced at home and the menu's dot comes on.
      unlockDotSeen = true;
      EXPECT_TRUE(g.Shown(prs::kUnlockPopUp));
      EXPECT_TRUE(g.On(bui::kOreBlessAlertRedDot));
      ASSERT_TRUE(g.Tap(prs::kUnlockDimScreenBtn));
    }
    // Every ore broken in the run counted for ore 1's proficiency.
    EXPECT_GT(g.db().proficiencyDB.saveDts[0].Exp, 0);
    // What the run brought buys attack.
    ASSERT_NO_FATAL_FAILURE(ThroughMenu(g, pui::kMenuUpgradeBtn, pui::kUpgradeCloseBtn, [&] {
      for (int i = 0; i < 20 && g.stt().rscArr[0] >= g.db().upgradeDB.upgAttack.Price; ++i) g.Tap(attackBtn);
    }));
    // A completed proficiency row is claimed from its screen.
    if (pfm.ClaimableCount() > 0) {
      EXPECT_TRUE(g.On(bui::kProficiencyAlertRedDot));
      ASSERT_NO_FATAL_FAILURE(ThroughMenu(g, bui::kMenuProficiencyBtn, bui::kProficiencyCloseBtn, [&] {
        while (g.db().proficiencyDB.saveDts[0].Exp >= pfm.proficiencyArr[0].MaxExp && claims < 50) {
          ASSERT_TRUE(g.Tap(bui::ProficiencyRowName(0) + "/" + bui::kAcceptBtn));
          ++claims;
        }
      }));
    }
  }
  ASSERT_TRUE(g.db().oreBlessDB.saveDts[0].isUnlock) << "after " << runs << " runs, best floor "
                                                    << g.db().stageDB.bestFloorArr[0];
  EXPECT_GE(g.db().stageDB.bestFloorArr[0], obm.UnlockFloorArr()[0]);
  EXPECT_GT(claims, 0);
  EXPECT_EQ(g.db().proficiencyDB.saveDts[0].Lv, 1 + claims);
  EXPECT_GT(g.db().upgradeDB.upgAttack.Lv, 0);

  // The window shows the abilities and turns the dot off.
  EXPECT_TRUE(g.On(bui::kOreBlessAlertRedDot));
  ASSERT_NO_FATAL_FAILURE(ThroughMenu(g, bui::kMenuOreBlessBtn, bui::kOreBlessCloseBtn, [&] {
    EXPECT_FALSE(g.On(bui::kOreBlessAlertRedDot));
    EXPECT_FALSE(g.TextOf(bui::OreBlessSlotName(0) + "/" + bui::kAbilityTxt).empty());
  }));

  // Every rolled ability shows in its total, next to the proficiency attack.
  const StatusManager& t = *GM::_->sttm.Get();
  const float atkPer = obm.GetAbilityValue(Enum::OREBLESS_ABT::ATK_PER);
  EXPECT_FLOAT_EQ(t.ExtraAtkPer(), atkPer + 0.01f * static_cast<float>(claims));
  EXPECT_EQ(t.ExtraIncTimer(), 30 + g.db().upgradeDB.upgIncTimer.Lv * 10 +
                                   static_cast<int>(obm.GetAbilityValue(Enum::OREBLESS_ABT::INC_TIMER)));
}

// Esc as the back key: it closes the topmost open window through that window's own close
// button, and during a run it pauses and then resumes.
#include <gtest/gtest.h>

#include "game/presentation_screens.h"
#include "platform/ui/ui_root.h"
#include "support/run_fixture.h"

namespace dd::game {
namespace {

namespace ui = platform::ui;

void Back(test::RunWorld& g) {
  g.world.FindAny(kUiRootName)->GetComponent<ui::UiRoot>()->KeyDown(ui::Key::Escape);
  g.Frames(1);
}

TEST(BackKey, ClosesTheTopmostWindowFirstThenTheOneBelow) {
  test::RunWorld g;
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuSettingBtn));
  ASSERT_TRUE(g.Visible(presentation_ui::kSettingWindow));
  Back(g);
  EXPECT_FALSE(g.Visible(presentation_ui::kSettingWindow));
  Back(g);
  EXPECT_FALSE(g.Visible(presentation_ui::kMenuPopUp));
  // Nothing open at home: the key does nothing.
  Back(g);
  EXPECT_EQ(g.state(), GameState::HOME);
  EXPECT_TRUE(g.Visible("HomeWindow"));
}

TEST(BackKey, PausesTheRunAndResumesIt) {
  test::RunWorld g;
  g.StartOreRun();
  ASSERT_EQ(g.state(), GameState::PLAY);
  Back(g);
  EXPECT_TRUE(g.Visible("PausePopUp"));
  Back(g);
  EXPECT_FALSE(g.Visible("PausePopUp"));
  EXPECT_EQ(g.state(), GameState::PLAY);
}

}  // namespace
}  // namespace dd::game

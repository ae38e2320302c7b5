// Time pieces in a run, headless and through the screens: the auto switch, a run sped up (fewer
// real frames for the same game seconds), the drain, pause and continue with the switch and the
// upgrades in between, giving up, and running dry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/play_manager.h"
#include "progression/support/progression_fixture.h"
#include "progression/time_piece_manager.h"
#include "progression/time_piece_screen.h"

using namespace dd;
using namespace dd::game;
namespace tui = time_piece_ui;
using TPM = TimePieceManager;

namespace {

TPM& Tpm() { return *GM::_->tpm.Get(); }

// From home into a run in the first mine, through the screens.
void EnterRun(test::ProgressionWorld& g) {
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
}

// Plays the run out and closes its result; returns the frames from now until time over.
std::int64_t FinishRun(test::ProgressionWorld& g) {
  std::int64_t frames = 0;
  while (GM::_->gameState != GameState::TIMEOVER && frames < 60 * 120) {
    g.Frames(1);
    ++frames;
  }
  EXPECT_EQ(GM::_->gameState, GameState::TIMEOVER);
  g.Frames(30);
  EXPECT_TRUE(g.Tap("RewardDimScreenBtn"));
  EXPECT_EQ(GM::_->gameState, GameState::HOME);
  return frames;
}

float Scale() { return GM::_->world().TimeScale(); }

}  // namespace

TEST(TimePieceRun, AFreshSaveRunsFasterWithTheAutoSwitchOn) {
  test::ProgressionWorld g(true, 3);
  g.Seconds(1.5);
  const int runSeconds = g.db().upgradeDB.upgIncTimer.Val();

  // A run without the piece: the switch shows, the game runs at normal speed.
  ASSERT_NO_FATAL_FAILURE(EnterRun(g));
  EXPECT_TRUE(g.Shown(tui::kActiveBtn));
  EXPECT_FALSE(Tpm().isActive);
  EXPECT_EQ(g.TextOf(tui::kTimeScaleTxt), "x 1");
  const std::int64_t plain = FinishRun(g);
  EXPECT_EQ(Tpm().curStorage, 1000);

  // The auto switch, through the window.
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(tui::kMenuBtn));
  ASSERT_TRUE(g.Tap(tui::kAutoBtn));
  ASSERT_TRUE(g.Tap(tui::kCloseBtn));
  ASSERT_TRUE(g.db().timePieceDB.isAutoActiveTimePiece);

  ASSERT_NO_FATAL_FAILURE(EnterRun(g));
  EXPECT_TRUE(Tpm().isActive) << "switched on as the run starts";
  EXPECT_FLOAT_EQ(Scale(), 1.2f);
  EXPECT_EQ(g.TextOf(tui::kTimeScaleTxt), "x 1.2");
  const std::int64_t fast = FinishRun(g);

  // The same game seconds in fewer real frames: 1 / 1.2 of them, within a few frames.
  EXPECT_LT(fast, plain);
  EXPECT_NEAR(static_cast<double>(fast), static_cast<double>(plain) / 1.2, 8.0) << plain << " frames without";
  // The drain: 12 points per game second of the run.
  EXPECT_NEAR(Tpm().curStorage, 1000 - 12 * runSeconds, 12);
  EXPECT_EQ(g.db().timePieceDB.curStorage, Tpm().curStorage);
  // Time over switched it off and gave the game its normal speed back.
  EXPECT_FALSE(Tpm().isActive);
  EXPECT_FALSE(Tpm().Draining());
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(g.Shown(tui::kActiveBtn));
}

TEST(TimePieceRun, PauseSuspendsThePieceAndNothingRaisesTheScaleBehindIt) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  g.stt().SetLightStone(1000);
  ASSERT_NO_FATAL_FAILURE(EnterRun(g));
  ASSERT_TRUE(g.Tap(tui::kActiveBtn));
  ASSERT_TRUE(Tpm().isActive);
  EXPECT_FLOAT_EQ(Scale(), 1.2f);
  g.Seconds(1);
  EXPECT_LT(Tpm().curStorage, 1000);

  // Paused: the scale is 0, the piece stays on but takes nothing.
  ASSERT_TRUE(g.Tap("PauseIconBtn"));
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  EXPECT_TRUE(Tpm().isActive);
  const int paused = Tpm().curStorage;
  g.Seconds(3);
  EXPECT_EQ(Tpm().curStorage, paused);

  // Switching it off and on again, or buying a faster level, leaves the pause alone.
  ASSERT_TRUE(g.Tap(tui::kActiveBtn));
  EXPECT_FALSE(Tpm().isActive);
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  ASSERT_TRUE(g.Tap(tui::kActiveBtn));
  EXPECT_TRUE(Tpm().isActive);
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  ASSERT_TRUE(Tpm().BuyUpgrade(TPM::Upg::IncTimeScale));
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  g.Seconds(2);
  EXPECT_EQ(Tpm().curStorage, paused);

  // Continue: the core gives back 1, the piece raises it to its new speed and drains again.
  ASSERT_TRUE(g.Tap("ContinueBtn"));
  EXPECT_FLOAT_EQ(Scale(), 1.3f);
  EXPECT_EQ(g.TextOf(tui::kTimeScaleTxt), "x 1.3");
  g.Seconds(1);
  EXPECT_LT(Tpm().curStorage, paused);

  // Off while playing, then paused and an upgrade bought: still paused, and normal speed after.
  ASSERT_TRUE(g.Tap(tui::kActiveBtn));
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  ASSERT_TRUE(g.Tap("PauseIconBtn"));
  ASSERT_TRUE(Tpm().BuyUpgrade(TPM::Upg::FillVal));
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  ASSERT_TRUE(g.Tap("ContinueBtn"));
  EXPECT_FLOAT_EQ(Scale(), 1.0f);

  // Giving up while paused with the piece on ends it at normal speed.
  ASSERT_TRUE(g.Tap(tui::kActiveBtn));
  ASSERT_TRUE(g.Tap("PauseIconBtn"));
  ASSERT_TRUE(g.Tap("GiveUpBtn"));
  EXPECT_FALSE(Tpm().isActive);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_FALSE(g.Shown(tui::kActiveBtn));
  const int ended = Tpm().curStorage;
  g.Seconds(2);
  EXPECT_EQ(Tpm().curStorage, ended) << "nothing drains after the run";
}

TEST(TimePieceRun, AnEmptyPieceRefusesAndARunningOneSwitchesOffWhenDry) {
  test::ProgressionWorld g;
  g.Seconds(1.5);
  ASSERT_NO_FATAL_FAILURE(EnterRun(g));

  Tpm().SetStorage(0);
  ASSERT_TRUE(g.Tap(tui::kActiveBtn));
  EXPECT_EQ(g.Warning(), "Not enough items.");
  EXPECT_FALSE(Tpm().isActive);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);

  // 24 points at x 1.2 last two game seconds: 100 real frames.
  g.ClearPopUps();
  Tpm().SetStorage(24);
  ASSERT_TRUE(g.Tap(tui::kActiveBtn));
  ASSERT_TRUE(Tpm().isActive);
  g.Frames(90);
  EXPECT_TRUE(Tpm().isActive);
  EXPECT_GT(Tpm().curStorage, 0);
  g.Frames(20);
  EXPECT_FALSE(Tpm().isActive);
  EXPECT_FALSE(Tpm().Draining());
  EXPECT_EQ(Tpm().curStorage, 0);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(g.TextOf(tui::kTimeScaleTxt), "x 1");
  EXPECT_TRUE(g.Shown(tui::kActiveBtn)) << "the run goes on";
}

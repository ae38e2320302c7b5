// From a fresh save, through the screens with a fixed seed: a run, alchemy turning the ore into
// materials and a mushroom box (which opens the mushroom dictionary), the box opened from the
// bag and its mushroom spent on a level, three decorations (which open transcend), a transcend
// start floor, and the next run showing the deeper start, the larger crew and the bonuses.
#include <gtest/gtest.h>

#include <string>

#include "game/mine_manager.h"
#include "game/play_manager.h"
#include "game/stage_manager.h"
#include "game/status_manager.h"
#include "progression/alchemy_manager.h"
#include "progression/alchemy_screens.h"
#include "progression/mushroom_manager.h"
#include "progression/support/progression_fixture.h"
#include "progression/transcend_manager.h"

using namespace dd;
using namespace dd::game;
namespace aui = alchemy_ui;
namespace pui = progression_ui;

namespace {

void PlayRun(test::ProgressionWorld& g) {
  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
  ASSERT_TRUE(g.RunUntil([] { return GM::_->gameState == GameState::TIMEOVER; }, 60 * 60));
  g.Frames(30);
  ASSERT_TRUE(g.Tap("RewardDimScreenBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::HOME);
}

std::string InAlchemy(const std::string& name) { return std::string(aui::kAlchemyWindow) + "/" + name; }

// Makes `units` of recipe `idx` of `cate` through its tab, button, the slider (not shown for a
// decoration) and the create button, then closes the pop-ups it raised.
void Make(test::ProgressionWorld& g, Enum::ALCHEMY_CATE cate, int idx, int units) {
  ASSERT_TRUE(g.Tap(InAlchemy(aui::CategoryTabName(ToInt(cate)))));
  ASSERT_TRUE(g.Tap(InAlchemy(aui::ItemBtnName(ToInt(cate), idx))));
  const int most = GM::_->acm->creatableMax;
  ASSERT_GE(most, units) << "recipe " << idx << " of " << ToInt(cate);
  if (cate != Enum::ALCHEMY_CATE::DECORATION)
    g.Find<platform::ui::Slider>(InAlchemy(aui::kAlchemySlider))->SetValue(static_cast<float>(units) / static_cast<float>(most));
  ASSERT_EQ(GM::_->acm->createCnt, units);
  ASSERT_TRUE(g.Tap(InAlchemy(aui::kAlchemyCreateBtn)));
  g.Tap(presentation_ui::kUnlockDimScreenBtn);
  g.Tap("RewardDimScreenBtn");
}

}  // namespace

TEST(AlchemyLoop, FromAFreshSaveToMushroomsDecorationsAndTranscend) {
  test::ProgressionWorld g(false, 11);
  g.StartAndSettle();
  ASSERT_NO_FATAL_FAILURE(PlayRun(g));
  ASSERT_GT(g.stt().rscArr[0], 0);
  // What the next hours of runs and automatic mining bring in.
  StatusDB& s = g.stt();
  s.SetRscArr(0, 9000, true);
  s.SetRscArr(1, 6000, true);
  s.SetRscArr(2, 6500, true);
  s.SetRscArr(8, 100, true);

  // Materials and the first mushroom box, which opens the dictionary.
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(aui::kMenuAlchemyBtn));
  ASSERT_NO_FATAL_FAILURE(Make(g, Enum::ALCHEMY_CATE::MATERIAL, 0, 22));  // gravel
  ASSERT_EQ(s.matArr[0], 22);
  ASSERT_NO_FATAL_FAILURE(Make(g, Enum::ALCHEMY_CATE::CONSUME_ITEM, 2, 1));  // a mushroom box
  EXPECT_EQ(s.MushBox1(), 1);
  EXPECT_TRUE(g.db().mushDB.isUnlock);

  // The box opened from the bag, and its mushroom spent on a level.
  GM::_->acm->OnClickCloseBtn();
  ASSERT_TRUE(g.Tap(presentation_ui::kInventoryIconBtn));
  ASSERT_TRUE(g.Tap("InvSlot_MUSH_BOX1"));
  ASSERT_TRUE(g.Tap("InvDescConfirmBtn"));
  g.Tap("RewardDimScreenBtn");
  int kind = -1;
  for (int i = 0; i < Enum::MUSH_CNT; ++i)
    if (s.msrArr[static_cast<std::size_t>(i)] == 1) kind = i;
  ASSERT_GE(kind, 0) << "the box gave one mushroom";
  EXPECT_TRUE(g.On(aui::kMushroomAlertRedDot));
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(aui::kMenuMushroomBtn));
  ASSERT_TRUE(g.Tap(std::string(aui::kMushroomWindow) + "/" + aui::MushBtnName(kind)));
  ASSERT_TRUE(g.Tap(std::string(aui::kMushroomWindow) + "/" + aui::kMushUpgradeBtn));
  EXPECT_EQ(MushFormat(g.db().mushDB, kind).Lv, 1);
  EXPECT_EQ(s.msrArr[static_cast<std::size_t>(kind)], 0);
  EXPECT_FALSE(g.On(aui::kMushroomAlertRedDot));
  GM::_->mrm->OnClickCloseBtn();

  // Clay and coal, then the first three decorations; the third opens transcend.
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(aui::kMenuAlchemyBtn));
  ASSERT_NO_FATAL_FAILURE(Make(g, Enum::ALCHEMY_CATE::MATERIAL, 2, 5));   // coal
  ASSERT_NO_FATAL_FAILURE(Make(g, Enum::ALCHEMY_CATE::MATERIAL, 1, 13));  // clay
  ASSERT_EQ(s.matArr[2], 5);
  ASSERT_EQ(s.matArr[1], 13);
  for (int id = 0; id < 3; ++id) {
    EXPECT_TRUE(GM::_->tsm->IsLocked()) << id;
    ASSERT_NO_FATAL_FAILURE(Make(g, Enum::ALCHEMY_CATE::DECORATION, id, 1));
    EXPECT_TRUE(g.On(aui::HomeDecoName(id)));
  }
  EXPECT_FALSE(GM::_->tsm->IsLocked());
  g.Tap(presentation_ui::kUnlockDimScreenBtn);
  GM::_->acm->OnClickCloseBtn();

  // A transcend level: runs start a floor deeper.
  ASSERT_TRUE(g.Tap(presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(aui::kMenuTranscendBtn));
  ASSERT_TRUE(g.Tap(std::string(aui::kTranscendIncStartFloorRow) + "/" + pui::kUpgradeBtn));
  EXPECT_EQ(g.db().transcendDB.upgIncStartFloor.Lv, 1);
  GM::_->tsm->OnClickCloseBtn();

  ASSERT_TRUE(g.Tap("GameStartBtn"));
  ASSERT_TRUE(g.Tap("StgInfo1/EnterBtn"));
  ASSERT_TRUE(g.Tap("EmployPlayBtn"));
  ASSERT_TRUE(g.Tap("GachaPlayBtn"));
  ASSERT_EQ(GM::_->gameState, GameState::PLAY);
  EXPECT_EQ(GM::_->stgm->Floor(), 2) << "the transcend start floor";
  EXPECT_FLOAT_EQ(GM::_->sttm->ExtraAtkPer(), 0.1f);
  EXPECT_GT(GM::_->sttm->ExtraMovSpdPer(), 0.1f - 1e-6f);
  ASSERT_TRUE(g.RunUntil([] { return GM::_->gameState == GameState::TIMEOVER; }, 60 * 120));
  EXPECT_EQ(GM::_->mnm->MinerCount(), 3 + 5) << "the snowed tree's crew";
}

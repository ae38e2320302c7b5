// The field view over a real run: a full field (50 miners, 100 blocks) is drawn into a
// recording draw context in the right places with sprites that exist, and the run's events
// (hits, breaks, deliveries, the next floor) show up as their effects.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_data.h"
#include "game/mine_manager.h"
#include "game/ore.h"
#include "game/support/run_fixture.h"
#include "game/view/field_view.h"
#include "game/view/game_art.h"

namespace dd::game::view {
namespace {

namespace ui = platform::ui;
using Kind = ui::RecordingDrawContext::Call::Kind;

constexpr ui::Rect kArea{0, 120, 540, 780};

struct FieldRun : test::RunWorld {
  FieldRun() {
    static bool art = [] {
      RegisterGameArt(ui::SpriteLibrary::Shared());
      return true;
    }();
    (void)art;
  }
  // Draws one frame after stepping one; returns the calls.
  const std::vector<ui::RecordingDrawContext::Call>& DrawFrame() {
    Frames(1);
    dc.Clear();
    view.Draw(dc, world, kArea);
    return dc.Calls();
  }
  ui::RecordingDrawContext dc;
  FieldView view;
};

bool Inside(const ui::Rect& outer, ui::Vec2 p) {
  return p.x >= outer.x && p.x <= outer.Right() && p.y >= outer.y && p.y <= outer.Bottom();
}

TEST(FieldView, DrawsAFullFieldInPlace) {
  FieldRun run;
  run.StartOreRun(0);
  MineManager& mine = run.mine();
  const GameData& data = GameData::Get();
  // The run's own crew and floor first (the floor is built after a short wait, clearing the group).
  ASSERT_TRUE(run.RunUntil([&] { return mine.MinerCount() > 0 && mine.BlockCount() > 0; }, 600));
  // A full field: fifty miners of every kind, a hundred tough blocks on the grid.
  for (int i = mine.MinerCount(); i < 50; ++i) ASSERT_NE(mine.CreateMiner(i % static_cast<int>(data.miners.size())), nullptr);
  int made = 0;
  for (float x = -5; x <= 5 && made < 100; x += 1)
    for (float y = 7; y >= -8 && made < 100; y -= 1.5f) {
      if (x >= -1.5f && x <= 1.5f && y <= 1.5f && y >= -2.5f) continue;
      const OreTemplate& tpl = (made % 9 == 8) ? data.stage.treasureChest : data.stage.oreBlocks[static_cast<std::size_t>(made % 8)];
      Ore::Create(run.world, tpl, mine.oreGroupTf.Get(), {x, y, 0}, 1'000'000);
      ++made;
    }
  ASSERT_EQ(made, 100);

  bool sawRun = false, sawStrike = false, sawHpBar = false, sawDamage = false;
  for (int f = 0; f < 60 * 6; ++f) {
    const auto& calls = run.DrawFrame();
    for (const auto& c : calls) {
      if (c.kind != Kind::Sprite) continue;
      ASSERT_TRUE(ui::SpriteLibrary::Shared().Has(c.text)) << "drawn sprite missing: " << c.text;
      sawRun |= c.text.find("_run") != std::string::npos;
      sawStrike |= c.text.find("_strike") != std::string::npos;
    }
    sawHpBar |= run.view.Stats().hpBars > 0;
    sawDamage |= run.view.Stats().damageNumbers > 0;
  }
  const FieldDrawStats& st = run.view.Stats();
  EXPECT_TRUE(st.backdrop);
  EXPECT_GE(st.blocks, 100);
  // The hiring screen may still be placing its crew: every miner on the field is drawn.
  EXPECT_GE(mine.MinerCount(), 50);
  EXPECT_EQ(st.miners, mine.MinerCount());
  EXPECT_TRUE(sawRun);
  EXPECT_TRUE(sawStrike);
  EXPECT_TRUE(sawHpBar);
  EXPECT_TRUE(sawDamage);

  // The floor of the chosen mine covers the whole area.
  auto floors = run.dc.Find(Kind::Sprite, data.stage.backdrops[0]);
  ASSERT_EQ(floors.size(), 1u);
  EXPECT_LE(floors[0].rect.x, kArea.x);
  EXPECT_LE(floors[0].rect.y, kArea.y);
  EXPECT_GE(floors[0].rect.Right(), kArea.Right());
  EXPECT_GE(floors[0].rect.Bottom(), kArea.Bottom());

  // Every block is drawn where the world puts it, inside the area.
  for (Ore* ore : mine.Blocks()) {
    ui::Vec2 at = run.view.ToScreen(ore->gameObject().WorldPosition());
    EXPECT_TRUE(Inside(kArea, at));
    auto calls = run.dc.Find(Kind::Sprite, ore->spr->sprite);
    bool found = std::any_of(calls.begin(), calls.end(), [&](const auto& c) {
      return std::abs(c.rect.Center().x - at.x) < run.view.UnitSize() * 0.2f &&
             std::abs(c.rect.Center().y - at.y) < run.view.UnitSize() * 0.2f;
    });
    EXPECT_TRUE(found) << ore->gameObject().Name();
  }
  // The field keeps to its area: one clip round it.
  EXPECT_EQ(run.dc.Find(Kind::PushClip).size(), 1u);
  EXPECT_EQ(run.dc.Find(Kind::PushClip)[0].rect, kArea);

  // A draw hook placed in a screen draws the same field.
  auto& hook = ui::CreateWidget<ui::DrawHook>(run.world, "FieldHook");
  run.view.Attach(hook, run.world);
  run.dc.Clear();
  hook.onDraw(run.dc, kArea, 1.0f);
  EXPECT_EQ(run.view.Stats().miners, mine.MinerCount());
}

TEST(FieldView, RunEventsShowTheirEffects) {
  FieldRun run;
  run.StartOreRun(0);
  FieldDrawStats seen;
  int startFloor = run.stage().Floor();
  for (int f = 0; f < 60 * 40 && run.stage().Floor() < startFloor + 2; ++f) {
    run.DrawFrame();
    const FieldDrawStats& st = run.view.Stats();
    seen.breakBursts = std::max(seen.breakBursts, st.breakBursts);
    seen.flyingOre = std::max(seen.flyingOre, st.flyingOre);
    seen.damageNumbers = std::max(seen.damageNumbers, st.damageNumbers);
    seen.transition = seen.transition || st.transition;
  }
  ASSERT_GE(run.stage().Floor(), startFloor + 1) << "the crew did not clear a floor";
  EXPECT_GT(seen.damageNumbers, 0);
  EXPECT_GT(seen.breakBursts, 0);
  EXPECT_GT(seen.flyingOre, 0);
  EXPECT_TRUE(seen.transition);
}

TEST(FieldView, TimeOverLaysTheCrewDown) {
  FieldRun run;
  run.StartOreRun(0);
  run.DrawFrame();
  GM::_->gameState = GameState::TIMEOVER;
  for (int f = 0; f < 5; ++f) run.DrawFrame();
  auto sprites = run.dc.Find(Kind::Sprite);
  int dead = static_cast<int>(std::count_if(sprites.begin(), sprites.end(),
                                            [](const auto& c) { return c.text.find("_death") != std::string::npos; }));
  EXPECT_EQ(dead, run.mine().MinerCount());
}

}  // namespace
}  // namespace dd::game::view

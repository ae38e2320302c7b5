// Frame time of a full run field (50 miners, 100 blocks, effects in flight) with the run HUD
// over it, drawn by SDL's software renderer (the slowest renderer the game may get), also with
// skills firing over it (an earthquake, a meteor on every block each second, a buff); the field
// view alone into a recording context (its own cost, without rasterising); and the start-up
// time from nothing to the first drawn frame (art made, scene built, home screen drawn); and the
// synthesis of every sound.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/sound_bank_sdl.h"
#include "bench/alloc_count.h"
#include "bench/bench_util.h"
#include "game/game_data.h"
#include "game/game_scene.h"
#include "game/mine_manager.h"
#include "game/ore.h"
#include "game/presentation_screens.h"
#include "game/view/field_view.h"
#include "game/view/game_art.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/settings_store.h"
#include "platform/ui/draw.h"
#include "platform/ui/painter.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"
#include "progression/progression_screens.h"
#include "progression/skill_controller.h"
#include "progression/skill_view.h"
#include "game/save/data_manager.h"
#include "game/game_hub.h"

namespace {

using namespace dd;
namespace ui = platform::ui;

constexpr ui::Rect kField{0, 0, 540, 960};

bool Tap(platform::World& w, platform::FrameLoop& loop, const std::string& parent, const std::string& name) {
  platform::GameObject* o = parent.empty() ? w.FindAny(name) : nullptr;
  if (!parent.empty())
    if (platform::GameObject* p = w.FindAny(parent)) o = p->FindChild(name);
  auto* b = o ? o->GetComponent<ui::Button>() : nullptr;
  bool ok = b != nullptr && b->Click();
  loop.RunFrames(1);
  return ok;
}

// A game in a run on a full field.
struct FullField {
  platform::MemorySettingsStore store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random{7};
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  platform::FrameLoop loop{world};
  bool ok = false;

  // `skills`: the progression systems join the scene, with every skill tree at level 4.
  explicit FullField(bool skills = false) {
    game::RegisterGameScene(world, skills ? game::WithProgression(game::GameSceneSettings{}) : game::GameSceneSettings{});
    world.LoadScene(game::kGameSceneName);
    loop.RunFrames(2);
    if (skills && game::DM::_ != nullptr && game::DM::_->DB() != nullptr)
      game::DM::_->DB()->skillTreeDB = game::SkillTreeDB{4, 4, 4};
    ok = Tap(world, loop, "", "GameStartBtn") && Tap(world, loop, "StgInfo1", "EnterBtn") &&
         Tap(world, loop, "", "EmployPlayBtn") && Tap(world, loop, "", "GachaPlayBtn");
    game::MineManager* mine = world.FindComponent<game::MineManager>("MineManager");
    if (!ok || mine == nullptr) return;
    for (int i = 0; i < 600 && (mine->MinerCount() == 0 || mine->BlockCount() == 0); ++i) loop.RunFrames(1);
    const game::GameData& data = game::GameData::Get();
    for (int i = mine->MinerCount(); i < 50; ++i) mine->CreateMiner(i % static_cast<int>(data.miners.size()));
    int made = mine->BlockCount();
    for (float x = -5; x <= 5 && made < 100; x += 1)
      for (float y = 7; y >= -8 && made < 100; y -= 1.5f) {
        if (x >= -1.5f && x <= 1.5f && y <= 1.5f && y >= -2.5f) continue;
        game::Ore::Create(world, data.stage.oreBlocks[static_cast<std::size_t>(made % 8)], mine->oreGroupTf.Get(),
                          {x, y, 0}, 50'000'000);
        ++made;
      }
    // Let the crew spread out and start striking: bars, numbers and sparks are in flight.
    loop.RunFrames(240);
  }
};

struct SoftwareTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SoftwareTarget(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~SoftwareTarget() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

void EnsureArt() {
  static bool done = [] {
    game::view::RegisterGameArt(ui::SpriteLibrary::Shared());
    return true;
  }();
  (void)done;
}

void DrawFrame(SDL_Renderer* r, platform::sdl::SdlDrawContext& dc, FullField& f, game::view::FieldView& view) {
  dc.BeginFrame();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  view.Draw(dc, f.world, kField);
  if (platform::GameObject* root = f.world.FindAny(game::kUiRootName))
    if (auto* uiRoot = root->GetComponent<ui::UiRoot>()) ui::PaintUiRoot(dc, *uiRoot);
  SDL_RenderFlush(r);
}

void BM_FullFieldWithHud(benchmark::State& state) {
  EnsureArt();
  FullField f;
  if (!f.ok) {
    state.SkipWithError("could not start a run");
    return;
  }
  int scale = static_cast<int>(state.range(0));
  SoftwareTarget target(540 * scale, 960 * scale);
  platform::sdl::SdlDrawContext dc(target.renderer);
  dc.SetTransform(static_cast<float>(scale), 0, 0);
  game::view::FieldView view;
  // A steady frame: the sprites' textures (and their copies at the drawn size) exist.
  for (int i = 0; i < 3; ++i) {
    f.loop.RunFrames(1);
    DrawFrame(target.renderer, dc, f, view);
  }
  const std::uint64_t allocsBefore = bench::AllocationCount();
  {
    bench::CountedScope counted(state);
    for (auto _ : state) {
      f.loop.RunFrames(1);
      DrawFrame(target.renderer, dc, f, view);
    }
  }
  // Heap allocations per frame, the logic step included.
  state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocsBefore) /
                                       static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["miners"] = view.Stats().miners;
  state.counters["blocks"] = view.Stats().blocks;
}
BENCHMARK(BM_FullFieldWithHud)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same field while skills fire: every ten seconds an earthquake with its ten-second meteor
// shower (a meteor onto each of the 100 blocks every second) and a buff that sets every miner
// alight; the skill view draws over the field.
void BM_FullFieldWithSkills(benchmark::State& state) {
  EnsureArt();
  game::RegisterSkillArt(ui::SpriteLibrary::Shared());
  FullField f(true);
  game::SkillController* skc = game::GM::_ ? game::GM::_->skc.Get() : nullptr;
  if (!f.ok || skc == nullptr) {
    state.SkipWithError("could not start a run with skills");
    return;
  }
  // Only the skills fired below: the random pick could skip the floor away.
  skc->StopActiveSkill();
  SoftwareTarget target(540, 960);
  platform::sdl::SdlDrawContext dc(target.renderer);
  game::view::FieldView view;
  game::SkillView skills;
  std::int64_t frame = 0;
  int meteors = 0;
  for (auto _ : state) {
    if (frame++ % 600 == 0) {
      skc->FireSkill(game::SkillCate::Attack);
      skc->FireSkill(game::SkillCate::Buff);
    }
    f.loop.RunFrames(1);
    dc.BeginFrame();
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    const ui::Rect shaken = skills.Shaken(f.world, kField);
    view.Draw(dc, f.world, shaken);
    skills.Draw(dc, f.world, shaken, 1.0f);
    if (platform::GameObject* root = f.world.FindAny(game::kUiRootName))
      if (auto* uiRoot = root->GetComponent<ui::UiRoot>()) ui::PaintUiRoot(dc, *uiRoot);
    SDL_RenderFlush(target.renderer);
    meteors = std::max(meteors, skills.LastStats().meteors);
  }
  state.counters["miners"] = view.Stats().miners;
  state.counters["blocks"] = view.Stats().blocks;
  state.counters["flames"] = view.Stats().flames;
  state.counters["meteors_max"] = meteors;
  state.counters["skills_fired"] = skc->FiredCount(game::SkillCate::Attack) + skc->FiredCount(game::SkillCate::Buff);
}
BENCHMARK(BM_FullFieldWithSkills)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The floor beside it: SDL's clear of the same 540 x 960 software target, and nothing else.
void BM_SoftwareClearFloor(benchmark::State& state) {
  SoftwareTarget target(540, 960);
  bench::CountedScope counted(state);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    SDL_RenderFlush(target.renderer);
  }
}
BENCHMARK(BM_SoftwareClearFloor)->Unit(benchmark::kMillisecond);

void BM_FieldViewRecording(benchmark::State& state) {
  EnsureArt();
  FullField f;
  if (!f.ok) {
    state.SkipWithError("could not start a run");
    return;
  }
  game::view::FieldView view;
  ui::RecordingDrawContext dc;
  for (auto _ : state) {
    dc.Clear();
    view.Draw(dc, f.world, kField);
  }
  state.counters["calls"] = static_cast<double>(dc.Calls().size());
}
BENCHMARK(BM_FieldViewRecording)->Unit(benchmark::kMicrosecond);

// Everything a cold start does before the player sees the home screen: the art (the built-in
// icons and the game's), the scene, its first frame, and the first frame drawn by a fresh
// renderer.
void BM_StartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    bench::CountedScope counted(1);
    ui::SpriteLibrary lib;
    ui::AddBuiltinSprites(lib);
    game::view::RegisterGameArt(lib);
    platform::MemorySettingsStore store;
    platform::ManualWallClock wall{1'750'000'000};
    platform::Random random{7};
    platform::World world{platform::WorldServices{&random, &wall, &store}};
    platform::FrameLoop loop{world};
    game::RegisterGameScene(world, game::GameSceneSettings{});
    world.LoadScene(game::kGameSceneName);
    loop.RunFrames(1);
    SoftwareTarget target(540, 960);
    platform::sdl::SdlDrawContext dc(target.renderer, platform::sdl::FindDefaultFonts(), &lib);
    dc.BeginFrame();
    game::view::FieldView view;
    view.Draw(dc, world, kField);
    if (platform::GameObject* root = world.FindAny(game::kUiRootName))
      if (auto* uiRoot = root->GetComponent<ui::UiRoot>()) ui::PaintUiRoot(dc, *uiRoot);
    SDL_RenderFlush(target.renderer);
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The art alone, the largest part of a cold start that is ours.
void BM_RegisterGameArt(benchmark::State& state) {
  for (auto _ : state) {
    bench::CountedScope counted(1);
    ui::SpriteLibrary lib;
    game::view::RegisterGameArt(lib);
    benchmark::DoNotOptimize(lib.Names().size());
  }
}
BENCHMARK(BM_RegisterGameArt)->Unit(benchmark::kMillisecond)->Iterations(3);

// Synthesising every effect and music clip, as the window app does at start.
void BM_SynthesiseSounds(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    seconds = 0;
    for (const game::view::SoundRecipe& r : game::view::SoundRecipes())
      seconds += static_cast<double>(app::RenderSoundRecipe(r, 44100).size()) / 44100.0;
  }
  state.counters["audio_seconds"] = seconds;
}
BENCHMARK(BM_SynthesiseSounds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Cost of the run's frames: one frame of a full field (50 miners on 100 blocks) beside the same
// run with an empty field, the frame as miners and blocks grow, and a whole 30-second run from
// the play button to its end, at fixed 60 Hz steps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bench/bench_util.h"
#include "game/employ_manager.h"
#include "game/game_data.h"
#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/mine_manager.h"
#include "game/mining_controller.h"
#include "game/ore.h"
#include "game/save/data_manager.h"
#include "game/stage_manager.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

namespace {

using namespace dd;
using namespace dd::game;

struct Game {
  explicit Game(std::uint64_t seed) : random(seed) {
    RegisterGameScene(world, GameSceneSettings{});
    world.LoadScene(kGameSceneName);
    loop.RunFrames(1);
  }
  void Tap(const char* path) {
    std::string p = path;
    std::size_t slash = p.find('/');
    platform::GameObject* o = slash == std::string::npos ? world.FindAny(p) : world.FindAny(p.substr(0, slash));
    if (o != nullptr && slash != std::string::npos) o = o->FindChild(p.substr(slash + 1));
    if (auto* b = o ? o->GetComponent<platform::ui::Button>() : nullptr) b->Click();
    loop.RunFrames(1);
  }
  void StartRun() {
    Tap("GameStartBtn");
    Tap("StgInfo1/EnterBtn");
    Tap("EmployPlayBtn");
    Tap("GachaPlayBtn");
  }

  platform::MemorySettingsStore store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random;
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  platform::FrameLoop loop{world};
};

// A run whose field holds `miners` miners on `blocks` blocks that outlast the benchmark, after
// `warmFrames` frames (everyone at work).
void FillField(Game& g, int miners, int blocks, int warmFrames) {
  DM::_->DB()->upgradeDB.upgIncTimer.Lv = 3000;  // a run far longer than the benchmark
  g.StartRun();
  g.loop.RunFrames(60);
  StageManager& stage = *GM::_->stgm.Get();
  MineManager& mine = *GM::_->mnm.Get();
  mine.ClearField();
  g.loop.RunFrames(1);
  stage.SetFloor(100);
  stage.orePosList.clear();
  stage.InitOrePosList(stage.oreAreaInterval);
  stage.CreateOres(1'000'000'000, blocks);
  // The floor has room for about a hundred blocks; more are stacked over a grid of their own.
  const GameData& data = GameData::Get();
  for (int made = mine.BlockCount(), i = 0; made < blocks; ++made, ++i) {
    const platform::Vec3 at{-5.0f + static_cast<float>(i % 11), 7.0f - 0.5f * static_cast<float>(i / 11 % 31), 0};
    Ore::Create(g.world, data.stage.oreBlocks[static_cast<std::size_t>(i % 8)], mine.oreGroupTf.Get(), at, 1'000'000'000);
  }
  for (int i = 0; i < miners; ++i) mine.CreateMiner(i % static_cast<int>(mine.goblinPrefs.size()));
  g.loop.RunFrames(warmFrames);
}

void MeasureFrames(benchmark::State& state, Game& g) {
  {
    dd::bench::CountedScope counted(state);
    for (auto _ : state) g.world.Step(platform::FrameLoop::kStepSeconds);
  }
  MineManager& mine = *GM::_->mnm.Get();
  state.counters["miners"] = mine.MinerCount();
  state.counters["blocks"] = mine.BlockCount();
  state.counters["objects"] = static_cast<double>(g.world.ObjectCount());
  state.SetItemsProcessed(state.iterations());
}

// Under callgrind (tools/bench --callgrind) the frame benchmarks run a fixed number of frames,
// DD_BENCH_FRAMES, instead of the few a time limit allows there: a count over a thousand steady
// frames, not over the ones right after the warm-up.
void FixedFramesUnderCallgrind(benchmark::internal::Benchmark* b) {
  const char* n = std::getenv("DD_BENCH_FRAMES");
  if (n != nullptr && std::atoll(n) > 0) b->Iterations(std::atoll(n));
}

void BM_FrameFullField(benchmark::State& state) {
  Game g(1);
  FillField(g, 50, 100, 600);
  MeasureFrames(state, g);
}
BENCHMARK(BM_FrameFullField)->Unit(benchmark::kMicrosecond)->Apply(FixedFramesUnderCallgrind);

// The floor beside it: the same run with its field emptied (no miners, no blocks).
void BM_FrameEmptyField(benchmark::State& state) {
  Game g(1);
  FillField(g, 0, 0, 60);
  MeasureFrames(state, g);
}
BENCHMARK(BM_FrameEmptyField)->Unit(benchmark::kMicrosecond)->Apply(FixedFramesUnderCallgrind);

// How the frame grows with the field: miners x blocks. The cost per miner and per block should
// stay flat as systems join the scene.
void BM_FrameScaling(benchmark::State& state) {
  Game g(1);
  FillField(g, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 120);
  MeasureFrames(state, g);
}
BENCHMARK(BM_FrameScaling)
    ->ArgNames({"miners", "blocks"})
    ->ArgsProduct({{10, 50, 200, 1000}, {100, 1000}})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedFramesUnderCallgrind);

void BM_WholeRun30s(benchmark::State& state) {
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Game>(static_cast<std::uint64_t>(state.iterations()) + 1);
    state.ResumeTiming();
    {
      dd::bench::CountedScope counted(1);
      g->StartRun();
      while (GM::_->gameState != GameState::TIMEOVER) {
        g->world.Step(platform::FrameLoop::kStepSeconds);
        ++frames;
      }
    }
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  state.counters["frames/run"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_WholeRun30s)->Unit(benchmark::kMillisecond);

}  // namespace

// Catching up on time away: a launch of the game scene (with the progression systems) after
// the player was away 1 minute, 1 day, 30 days or 100 years. Ore tickets, automatic mining,
// time pieces and the shop's supply timer all catch up at this load; its cost must not grow
// with the time away.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/bench_util.h"
#include "game/game_scene.h"
#include "game/save/db.h"
#include "game/save/db_json.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"
#include "progression/progression_screens.h"

namespace {

using namespace dd;

constexpr std::int64_t kNow = 1'750'000'000;

// A save with automatic mining unlocked and levelled on every ore, last saved `away` seconds ago.
void FillStore(platform::MemorySettingsStore& store, std::int64_t away) {
  game::DB db;
  db.Init(false);
  for (auto& a : db.autoMiningDB.saveDts) a = {true, 25, 31, 777};
  for (int& f : db.stageDB.bestFloorArr) f = 300;
  store.SetString(game::kDbStoreKey, game::DbToJsonText(db));
  store.SetInt(game::kPassedTimeStoreKey, static_cast<std::int32_t>(kNow - away));
}

void BM_OfflineCatchUp(benchmark::State& state) {
  const std::int64_t away = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    platform::MemorySettingsStore store;
    FillStore(store, away);
    platform::ManualWallClock wall{kNow};
    platform::Random random{7};
    auto world = std::make_unique<platform::World>(platform::WorldServices{&random, &wall, &store});
    auto loop = std::make_unique<platform::FrameLoop>(*world);
    game::RegisterGameScene(*world, game::WithProgression(game::GameSceneSettings{}));
    state.ResumeTiming();
    {
      bench::CountedScope counted(1);
      world->LoadScene(game::kGameSceneName);
      loop->RunFrames(2);
    }
    state.PauseTiming();
    loop.reset();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OfflineCatchUp)
    ->ArgName("away_s")
    ->Arg(60)
    ->Arg(86'400)
    ->Arg(30LL * 86'400)
    ->Arg(100LL * 365 * 86'400)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The freeze when the game scene is built again (a rebirth, a restored save, a reset): the
// window app's scene, sounds and art included, rebuilt and run for its first frame, with the
// sounds the process made at its start.
#include <benchmark/benchmark.h>

#include "app/game_setup.h"
#include "app/sound_bank_sdl.h"
#include "bench/bench_util.h"
#include "game/game_scene.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

namespace {

using namespace dd;

void BM_SceneRebuild(benchmark::State& state) {
  platform::sdl::SdlAudioDevice audio(platform::sdl::AudioOptions{44100, "", false, {}, {}});
  app::StartSoundSynthesis(audio);
  audio.WaitForBackground();
  platform::MemorySettingsStore store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random{7};
  platform::World world{platform::WorldServices{&random, &wall, &store, &audio}};
  platform::FrameLoop loop{world};
  game::RegisterGameScene(world, app::WindowSceneSettings(false, &audio));
  world.LoadScene(game::kGameSceneName);
  loop.RunFrames(2);
  bench::CountedScope counted(state);
  for (auto _ : state) {
    world.LoadScene(game::kGameSceneName);
    loop.RunFrames(1);
  }
  state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_SceneRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

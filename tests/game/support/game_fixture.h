// A headless game world for tests: memory settings store, manual wall clock, seeded random,
// and the game scene registered; frames are stepped by hand.
#pragma once

#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/save/data_manager.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

namespace dd::game::test {

struct GameWorld {
  explicit GameWorld(GameSceneSettings settings = {}, std::uint64_t seed = 1) : random(seed) {
    RegisterGameScene(world, settings);
  }
  void Load() { world.LoadScene(kGameSceneName); }
  void Frames(std::int64_t n) { loop.RunFrames(n); }
  // Steps frames until `seconds` of real time have passed.
  void RealSeconds(double seconds) { loop.RunFrames(static_cast<std::int64_t>(seconds * 60.0 + 0.5)); }

  platform::MemorySettingsStore store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random;
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  platform::FrameLoop loop{world};
};

}  // namespace dd::game::test

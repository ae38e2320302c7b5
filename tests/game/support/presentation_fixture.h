// A headless game world with a recording audio device, and lookups of the presentation widgets.
#pragma once

#include <stdexcept>
#include <string>

#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/presentation_screens.h"
#include "game/save/data_manager.h"
#include "platform/audio.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

namespace dd::game::test {

struct PresentationWorld {
  explicit PresentationWorld(GameSceneSettings settings = {}, std::uint64_t seed = 1) : random(seed) {
    RegisterGameScene(world, settings);
  }
  // Loads the scene and runs its first frame (every Start, and the hub's start sequence).
  void Load() {
    world.LoadScene(kGameSceneName);
    Frames(1);
  }
  void Frames(std::int64_t n) { loop.RunFrames(n); }
  void RealSeconds(double seconds) { loop.RunFrames(static_cast<std::int64_t>(seconds * 60.0 + 0.5)); }

  template <typename W>
  W& Widget(const char* root, const std::string& name) {
    W* w = FindUnder<W>(world, root, name);
    if (w == nullptr) throw std::runtime_error("no widget " + name + " under " + root);
    return *w;
  }
  platform::GameObject& Object(const char* root, const std::string& name) {
    platform::GameObject* o = FindObjectUnder(world, root, name);
    if (o == nullptr) throw std::runtime_error("no object " + name + " under " + root);
    return *o;
  }
  bool Shown(const char* root, const std::string& name) { return Object(root, name).ActiveInHierarchy(); }

  platform::MemorySettingsStore store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random;
  platform::RecordingAudioDevice audio;  // outlives the world, whose sound manager plays on it
  platform::World world{platform::WorldServices{&random, &wall, &store, &audio}};
  platform::FrameLoop loop{world};
};

}  // namespace dd::game::test

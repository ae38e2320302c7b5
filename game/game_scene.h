// The game scene "Game": the data manager (first load only), the hub, the managers and the
// home screen's widgets.
#pragma once

#include <vector>

#include "game/scene_extension.h"
#include "platform/scene.h"

namespace dd::game {

inline constexpr const char* kGameSceneName = "Game";

struct GameSceneSettings {
  bool debugMode = false;
  bool isPC = true;
  // Libraries above the game core that add their screens and managers to the scene, built in
  // this order after the core's own.
  std::vector<GameSceneExtension> extensions{};
};

// Registers the scene builder under "Game"; load it with world.LoadScene(kGameSceneName).
void RegisterGameScene(platform::World& world, GameSceneSettings settings);

}  // namespace dd::game

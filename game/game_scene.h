// The game scene "Game": the data manager (first load only), the hub, the managers and the
// home screen's widgets.
#pragma once

#include "platform/scene.h"

namespace dd::game {

inline constexpr const char* kGameSceneName = "Game";

struct GameSceneSettings {
  bool debugMode = false;
  bool isPC = true;
};

// Registers the scene builder under "Game"; load it with world.LoadScene(kGameSceneName).
void RegisterGameScene(platform::World& world, GameSceneSettings settings);

}  // namespace dd::game

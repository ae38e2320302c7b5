// The run's widgets (stage selection, hiring and summon result, run HUD with pause dialog,
// challenge window), the field objects (backdrops, home point, block and miner groups) and
// the run's manager objects, filled with the game data.
#pragma once

#include "platform/scene.h"

namespace dd::game {

// Builds everything of the run into the scene being built. Throws GameDataError when the game
// data cannot be read.
void BuildRunScreens(platform::World& world);

}  // namespace dd::game

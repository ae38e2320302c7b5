// What the game scene needs to be seen rather than run headless: the game's art in the shared
// sprite library and the field view drawing the ore field in the run HUD.
#pragma once

#include "game/game_scene.h"

namespace dd::game {

// `settings` with the field drawn by one field view (started afresh whenever a reload builds a
// new scene); registers the game's art into the shared sprite library once.
GameSceneSettings WithFieldView(GameSceneSettings settings);

}  // namespace dd::game

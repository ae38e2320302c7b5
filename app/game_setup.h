// The game scene as the window app builds it: the core, the progression screens, the game's art
// and ore field, the synthesised sounds and the shell's dialogs. The layout test builds the same.
#pragma once

#include "game/game_scene.h"
#include "platform/sdl/sdl_audio.h"

namespace dd::app {

// `audio` null: no synthesised sounds (the sound manager stays on its silent device).
game::GameSceneSettings WindowSceneSettings(bool debugMode, platform::sdl::SdlAudioDevice* audio);

}  // namespace dd::app

// Starts the shell under the game once per launch: configuration, settings gateway, bridge,
// request envelopes, main-thread queue and the framework's player loop.
#pragma once

#include <filesystem>

#include "game/scene_extension.h"
#include "platform/scene.h"

namespace dd::app {

// Call once, after the world exists and before the first frame; `dataDir` is the game's data
// folder, where the envelope settings are looked for.
void StartShell(platform::World& world, const std::filesystem::path& dataDir);

// The shell's part of every game scene: dialogs open on the scene's UI root, and F9 opens (or
// closes) the sample sign-in dialog.
game::GameSceneExtension ShellDialogs();

}  // namespace dd::app

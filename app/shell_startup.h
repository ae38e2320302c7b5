// Starts the shell under the game once per launch: configuration, the account and wallet
// services (embedded or configured), settings gateway, bridge, request envelopes, the secret
// store, and the bootstrap object that runs the framework's start-up and signs the last user in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/embedded_services.h"
#include "game/scene_extension.h"
#include "platform/scene.h"

namespace dd::app {

struct ShellStart {
  std::filesystem::path dataDir;
  // `--services URL`: use these services instead of the embedded ones.
  std::string servicesUrl;
  // Whether a desktop secret store may keep the remembered password (not in offscreen,
  // headless or scripted runs).
  bool allowSecretStore = true;
  // `--store web|sandbox` (or a script's "# store" line): overrides the configuration's
  // "IapModel", the choice between the hosted pay page and the store.
  std::optional<bool> iapModel;
  // Where the embedded services log (empty: inside the data folder).
  std::filesystem::path logDir;
};

// Call once, after the world exists and before the first scene is loaded. The services run
// while the returned value lives; keep it beyond the world.
ShellServices StartShell(platform::World& world, const ShellStart& start);

// The shell's part of every game scene: dialogs open on the scene's UI root (the game's Esc
// closes the topmost window, dialogs included), the home screen gets its account button, the rating guide hears the end
// of each timed run, and F9 opens (or closes) the sample sign-in dialog.
game::GameSceneExtension ShellDialogs();

}  // namespace dd::app

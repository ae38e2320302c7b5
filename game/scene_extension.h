// How a library built on top of the game core adds its screens and managers to the game scene.
// The core cannot name the classes of such a library, so it reaches them only through the two
// functions of an extension, which the application (or a test) hands to the scene in its
// settings. Everything else goes through the hub's events, bonus providers and queries.
#pragma once

#include <functional>
#include <string>

#include "platform/scene.h"

namespace dd::game {

class GM;

struct GameSceneExtension {
  // Shown in logs.
  std::string name;
  // Creates the extension's widgets and manager objects. Runs after the core's own screens and
  // managers exist and before the hub is created, so the hub's lookup finds them.
  std::function<void(platform::World&)> build;
  // Runs as the hub wakes, after the core's managers are resolved and in the order of the
  // extensions: fills the hub's handles of the extension's managers, subscribes to the hub's
  // events and registers bonus providers and query answers (owned by the managers, so they end
  // with the scene).
  std::function<void(GM&)> attach;
};

}  // namespace dd::game

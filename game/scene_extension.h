// How a library built on top of the game core adds its screens and managers to the game scene.
// The core cannot name the classes of such a library, so the scene builder and the hub reach
// them only through the functions of an extension, which the application (or a test) hands to
// the scene in its settings.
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
  // Fills the hub's handles of the extension's managers; runs in the hub's manager lookup.
  std::function<void(GM&)> resolve;
  // One second of the game-time clock, after the core's own tick (the ore-ticket refill).
  std::function<void(GM&)> onGameSecond;
  // One second of the real-time clock.
  std::function<void(GM&)> onRealSecond;
  // The counted items changed in a way screens may want to show (a grant of rewards, the end of
  // a run): alert dots that follow the inventory refresh here.
  std::function<void(GM&)> refreshAlertDots;
  // Automatic mining's records changed outside its own screen (a mine unlocked, the challenge
  // window opened): its data and rows refresh here.
  std::function<void(GM&)> refreshAutoMining;
};

}  // namespace dd::game

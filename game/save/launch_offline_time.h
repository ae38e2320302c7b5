// The time the player was away before this launch of the app: the seconds between the last save
// and the first load of the game scene. Everything that catches up on time away (ore tickets,
// automatic mining, time pieces, the shop's supply timer) reads it here, so the same absence is
// counted once per launch and not again after a scene reload (a rebirth or a reset).
#pragma once

#include <cstdint>

#include "platform/scene.h"

namespace dd::game {

// The offline seconds of this launch. The first call takes them from the settings store (the
// "PASSEDTIME" of the last save against the wall clock; a clock set back reads 0, with a
// warning) and keeps them for the app's life. Every call during the scene load in which they
// were taken answers them; later scene loads read 0.
std::int64_t LaunchOfflineSeconds(platform::World& world);

// The component behind it, on a persistent object of that name; tests look at it.
inline constexpr const char* kLaunchOfflineTimeObject = "LaunchOfflineTime";

class LaunchOfflineTime : public platform::Component {
 public:
  std::int64_t seconds = 0;
  // The world's scene-load count when the seconds were taken.
  int sceneLoad = 0;
};

}  // namespace dd::game

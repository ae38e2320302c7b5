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
// were taken answers them; later scene loads read 0. The last save's time is the latest time
// the game had seen (DM::LatestSeconds), so a clock set back and then forward again pays only
// the real time away, never the same hours twice.
//
// A clock behind the last save is to be told to the player once: the first launch that finds it
// so says it (tellClockBehind), later launches while it stays behind do not, and once a launch
// finds the clock caught up again a later set-back is told anew. The flag lives in the store.
std::int64_t LaunchOfflineSeconds(platform::World& world);

// The component behind it, on a persistent object of that name; tests look at it.
inline constexpr const char* kLaunchOfflineTimeObject = "LaunchOfflineTime";
// Settings-store key set while the player has been told that the clock is behind the last save.
inline constexpr const char* kClockBehindToldKey = "CLOCK_BEHIND_TOLD";

class LaunchOfflineTime : public platform::Component {
 public:
  std::int64_t seconds = 0;
  // The world's scene-load count when the seconds were taken.
  int sceneLoad = 0;
  // How far the clock stood behind the last save at launch (0 when it did not).
  std::int64_t behindSeconds = 0;
  // The player is yet to be told so (see above); the one telling clears it.
  bool tellClockBehind = false;
};

}  // namespace dd::game

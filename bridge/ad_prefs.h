// Where the ad placements and filters keep their records: the settings gateway of the
// framework's player (the shell connects its own gateway there at start-up, so the records are
// scoped to the account like every other shell setting). Before a gateway is connected the
// records live in memory for the process, and a warning says so once.
#pragma once

#include "framework/prefs_gateway.h"

namespace dd::bridge {

class AdPrefs {
 public:
  static framework::PrefsGateway& Get();
  // Puts a gateway in place of the player's (tests); null goes back to the player's.
  static void Use(framework::PrefsGateway* gateway);
};

}  // namespace dd::bridge

// Starts the shell under the game once per launch: configuration, settings gateway, bridge,
// request envelopes, main-thread queue and the framework's player loop.
#pragma once

#include "platform/scene.h"

namespace dd::app {

// Call once, after the world exists and before the first frame.
void StartShell(platform::World& world);

}  // namespace dd::app

// Script runs against services that answer in real time: offscreen frames run far faster than
// real time, so a script's wait also lasts until the requests the game sent have been answered
// (and the start's loading screen has closed), and then its own length again. A step then sees
// the same screen on a slow machine as on a fast one. The layout check and the game's own
// scripted runs (`--script`) wait alike.
#pragma once

#include "platform/sdl/app.h"
#include "platform/ui/script.h"

namespace dd::app {

// After a wait or frames step: runs frames until nothing is pending (bounded at 60 s of real
// time), then the step once more when it had to wait. Other steps are left as they are.
void SettleRequests(platform::sdl::App& app, const platform::ui::ScriptStep& step);

// Whether the game still waits for an answer (a background request, the account client, the
// start's loading screen).
bool RequestsPending();

}  // namespace dd::app

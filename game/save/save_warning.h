// The warning the window shows while the game cannot be saved: a bar along the top of the UI
// root that says why, in the player's words, and stays until a save succeeds. Headless runs
// have no UI root and show nothing here (the app reports the failure when it exits).
#pragma once

#include <string>

#include "platform/scene.h"

namespace dd::game {

// Name of the bar's object under the UI root, and the string-table key of its text.
inline constexpr const char* kSaveWarningName = "SaveWarning";
inline constexpr const char* kSaveWarningTextKey = "UI_SaveFailedMsg";

// Shows the bar (or updates its text) with the reason of the failed save.
void ShowSaveWarning(platform::World& world, const std::string& reason);
// Hides the bar, if it is shown.
void HideSaveWarning(platform::World& world);

}  // namespace dd::game

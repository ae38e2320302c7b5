// The game's debug logger: writes only while the data manager's debug switch is on
// (warnings always), through the platform logger.
#pragma once

#include <string_view>

#include "platform/scene.h"

namespace dd::game {

class MinerDebug {
 public:
  // True when the data manager exists and its debug switch is set.
  static bool IsDebugging();
  static void Log(std::string_view msg);
  static void LogError(std::string_view msg);
  static void LogWarning(std::string_view msg);
  // Stops in the debugger when one is attached; otherwise only logs.
  static void Break();
  static void ClearDeveloperConsole();
  // Adds a debug line for the renderer's debug overlay (kept for `duration` seconds).
  static void DrawRay(platform::Vec3 start, platform::Vec3 dir);
  static void DrawRay(platform::Vec3 start, platform::Vec3 dir, float r, float g, float b, float duration = 0.0f,
                      bool depthTest = true);
};

}  // namespace dd::game

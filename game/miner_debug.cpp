// Debug logger gated by the data manager's debug switch.
#include "game/miner_debug.h"

#include "game/save/data_manager.h"
#include "platform/debug.h"
#include "platform/log.h"

namespace dd::game {

namespace {
constexpr const char* kTag = "game";
}

bool MinerDebug::IsDebugging() { return DM::_ != nullptr && DM::_->IsDebugMode; }

void MinerDebug::Log(std::string_view msg) {
  if (IsDebugging()) platform::Logger::Get().Info(kTag, msg);
}

void MinerDebug::LogError(std::string_view msg) {
  if (IsDebugging()) platform::Logger::Get().Error(kTag, msg);
}

void MinerDebug::LogWarning(std::string_view msg) { platform::Logger::Get().Warning(kTag, msg); }

void MinerDebug::Break() { platform::DebugBreakIfAttached(); }

void MinerDebug::ClearDeveloperConsole() {
  // The console is the terminal's scrollback; there is nothing of ours to clear.
}

void MinerDebug::DrawRay(platform::Vec3 start, platform::Vec3 dir) { DrawRay(start, dir, 1, 1, 1); }

void MinerDebug::DrawRay(platform::Vec3 start, platform::Vec3 dir, float r, float g, float b, float duration,
                         bool depthTest) {
  platform::Vec3 end = start + dir;
  platform::DebugDraw::Get().Add({start.x, start.y, start.z, end.x, end.y, end.z, r, g, b, duration, depthTest});
}

}  // namespace dd::game

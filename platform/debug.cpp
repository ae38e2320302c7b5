// Debugger detection through /proc, and the debug line list.
#include "platform/debug.h"

#include <csignal>
#include <fstream>
#include <string>

namespace dd::platform {

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
  }
  return false;
}

void DebugBreakIfAttached() {
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

DebugDraw& DebugDraw::Get() {
  static DebugDraw draw;
  return draw;
}

void DebugDraw::Add(const DebugLine& line) {
  std::lock_guard lock(mutex_);
  if (lines_.size() < 4096) lines_.push_back(line);  // nobody draws them headless: stay bounded
}

std::vector<DebugLine> DebugDraw::Take() {
  std::lock_guard lock(mutex_);
  return std::move(lines_);
}

void DebugDraw::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace dd::platform

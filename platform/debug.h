// Debug facilities: break into an attached debugger, and debug lines for the overlay.
#pragma once

#include <mutex>
#include <vector>

namespace dd::platform {

// True when a debugger traces this process.
bool DebuggerAttached();
// Raises a breakpoint trap when a debugger is attached; does nothing otherwise.
void DebugBreakIfAttached();

struct DebugLine {
  float x0, y0, z0, x1, y1, z1;
  float r, g, b;
  float duration;
  bool depthTest;
};

// Debug lines asked for by game code; a renderer with an overlay draws and drops them.
class DebugDraw {
 public:
  static DebugDraw& Get();
  void Add(const DebugLine& line);
  std::vector<DebugLine> Take();
  void Clear();

 private:
  std::mutex mutex_;
  std::vector<DebugLine> lines_;
};

}  // namespace dd::platform

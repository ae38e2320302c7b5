// Times of the current frame: scaled game time and unscaled real time.
#pragma once

#include <cstdint>

namespace dd::platform {

struct FrameTime {
  // Game time: advances by the frame's real duration times the time scale.
  double deltaTime = 0.0;
  double time = 0.0;
  // Real time: unaffected by the time scale.
  double unscaledDeltaTime = 0.0;
  double unscaledTime = 0.0;
  // 0 pauses game time; above 1 speeds it up.
  float timeScale = 1.0f;
  // Number of the frame being run (1 for the first one).
  std::int64_t frameCount = 0;
};

}  // namespace dd::platform

// Fixed-step frame loop.
#include "platform/frame_loop.h"

#include <chrono>

#include "platform/scene.h"

namespace dd::platform {

double SteadyClock::Seconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void FrameLoop::RunFrames(std::int64_t frames) {
  for (std::int64_t i = 0; i < frames && !world_.QuitRequested(); ++i) {
    world_.Step(kStepSeconds);
    ++steps_;
  }
}

int FrameLoop::Advance(double realSeconds) {
  if (realSeconds < 0) realSeconds = 0;
  if (realSeconds > kMaxCatchUpSeconds) realSeconds = kMaxCatchUpSeconds;
  accumulator_ += realSeconds;
  int run = 0;
  // A hair of tolerance so that a display at exactly 60 Hz runs one step per frame.
  while (accumulator_ + 1e-9 >= kStepSeconds) {
    accumulator_ -= kStepSeconds;
    if (accumulator_ < 0) accumulator_ = 0;
    world_.Step(kStepSeconds);
    ++steps_;
    ++run;
  }
  return run;
}

}  // namespace dd::platform

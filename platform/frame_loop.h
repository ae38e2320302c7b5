// The frame loop: a fixed 60 Hz logic step under a display running at its own rate.
// Headless runs step a given number of frames; windowed runs feed it real elapsed time.
#pragma once

#include <cstdint>

namespace dd::platform {

class World;

// A monotonic source of real elapsed seconds. The manual one is stepped by hand in tests.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual double Seconds() const = 0;
};

class SteadyClock final : public MonotonicClock {
 public:
  double Seconds() const override;
};

class ManualClock final : public MonotonicClock {
 public:
  double Seconds() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

class FrameLoop {
 public:
  // The logic step: every frame of game logic covers this much real time.
  static constexpr double kStepSeconds = 1.0 / 60.0;
  // Most real time one Advance may catch up; the rest of a long stall is dropped.
  static constexpr double kMaxCatchUpSeconds = 0.25;

  explicit FrameLoop(World& world) : world_(world) {}

  // Runs `frames` logic steps back to back (the headless driver).
  void RunFrames(std::int64_t frames);
  // Adds real elapsed time and runs the whole steps it covers. Returns the steps run.
  int Advance(double realSeconds);
  // Fraction of a step left over, for drawing between two logic states.
  double Alpha() const { return accumulator_ / kStepSeconds; }
  std::int64_t StepsRun() const { return steps_; }

 private:
  World& world_;
  double accumulator_ = 0.0;
  std::int64_t steps_ = 0;
};

}  // namespace dd::platform

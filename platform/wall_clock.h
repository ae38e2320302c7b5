// Wall clock for Unix seconds; the manual clock lets tests set the date.
#pragma once

#include <cstdint>

namespace dd::platform {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Whole seconds since 1970-01-01 00:00:00 UTC, truncated toward zero.
  virtual std::int64_t UnixSeconds() const = 0;
  // Milliseconds since the epoch, for request time stamps.
  virtual std::int64_t UnixMillis() const = 0;
};

class SystemWallClock final : public WallClock {
 public:
  std::int64_t UnixSeconds() const override;
  std::int64_t UnixMillis() const override;
};

// The system clock moved on by a settable number of seconds: a headless session that closes
// the game for a night steps this clock over the night instead of waiting through it.
class ShiftedWallClock final : public WallClock {
 public:
  std::int64_t UnixSeconds() const override { return UnixMillis() / 1000; }
  std::int64_t UnixMillis() const override { return system_.UnixMillis() + shiftSeconds_ * 1000; }
  void Advance(std::int64_t seconds) { shiftSeconds_ += seconds; }

 private:
  SystemWallClock system_;
  std::int64_t shiftSeconds_ = 0;
};

class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(std::int64_t unixSeconds = 1'700'000'000) : millis_(unixSeconds * 1000) {}
  std::int64_t UnixSeconds() const override { return millis_ / 1000; }
  std::int64_t UnixMillis() const override { return millis_; }
  void Set(std::int64_t unixSeconds) { millis_ = unixSeconds * 1000; }
  void Advance(std::int64_t seconds) { millis_ += seconds * 1000; }
  void AdvanceMillis(std::int64_t millis) { millis_ += millis; }

 private:
  std::int64_t millis_;
};

}  // namespace dd::platform

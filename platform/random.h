// Seedable random source: the same seed gives the same game, on every machine.
#pragma once

#include <cstdint>

namespace dd::platform {

// xoshiro256** seeded through splitmix64. Distributions are our own code, not the standard
// library's, so results do not change between library versions.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  void Seed(std::uint64_t seed);
  std::uint64_t NextU64();

  // Uniform integer in [min, max); returns min when max <= min.
  int Range(int min, int max);
  // Uniform float in [min, max); returns min when max <= min.
  float Range(float min, float max);
  // Uniform float in [0, 1).
  float Value();

 private:
  std::uint64_t s_[4];
};

}  // namespace dd::platform

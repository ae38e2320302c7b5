// Finds a seed whose first draws come out as a test needs them, so that a chance roll can be
// put exactly on its threshold without touching the game's code.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/random.h"

namespace dd::game::test {

// The first seed from 1 whose fresh random source satisfies `wanted` (which makes the draws).
inline std::uint64_t SeedWhere(const std::function<bool(platform::Random&)>& wanted, std::uint64_t limit = 2'000'000) {
  for (std::uint64_t seed = 1; seed < limit; ++seed) {
    platform::Random r(seed);
    if (wanted(r)) return seed;
  }
  throw std::runtime_error("no seed gives the wanted draws");
}

}  // namespace dd::game::test

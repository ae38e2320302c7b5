// xoshiro256** with unbiased bounded integers (multiply-shift with rejection).
#include "platform/random.h"

namespace dd::platform {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t Random::NextU64() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // The span is at most 2^32, so a 32-bit draw times the span fits in 64 bits (Lemire's
  // multiply-shift, rejecting the few low values that would bias the result).
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  auto draw = [this] { return NextU64() >> 32; };
  std::uint64_t m = draw() * span;
  std::uint64_t low = m & 0xFFFFFFFFull;
  if (low < span) {
    const std::uint64_t threshold = (0x100000000ull - span) % span;
    while (low < threshold) {
      m = draw() * span;
      low = m & 0xFFFFFFFFull;
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float Random::Value() {
  // 24 random bits give every float step in [0, 1) exactly.
  return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  float v = min + (max - min) * Value();
  return v < max ? v : min;  // rounding can reach max; keep the range half-open
}

}  // namespace dd::platform

// The game's number rules in one place: single-precision products rounded half to even,
// truncation of bonuses toward zero, and counts that saturate instead of wrapping. Counts,
// prices and the numbers shown from them are rounded and truncated only through these helpers;
// only drawing and layout code snaps its pixel positions on its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace dd::game {

// Clamps a wide value into [lo, hi].
constexpr std::int64_t Clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Narrows a wide count to int, saturating at the int range.
constexpr int SaturateToInt(std::int64_t v) {
  return static_cast<int>(Clamp64(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Adds two ints without wrapping.
constexpr int SaturatingAdd(int a, int b) {
  return SaturateToInt(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b));
}

// The single-precision product and quotient. The result is stored through a volatile float, so
// it is rounded to single precision exactly here and not fused into a neighbouring operation or
// kept wider, whatever the compiler and target; the build also turns off contraction into fused
// multiply-adds for the rest of the code.
inline float SingleProduct(float a, float b) {
  volatile float p = a * b;
  return p;
}
inline float SingleQuotient(float a, float b) {
  volatile float q = a / b;
  return q;
}

// The nearest whole number as a float, halves to even, with no range limit (infinities and NaN
// stay as they are).
inline float NearestHalfEven(float v) {
  return std::nearbyint(v);  // default rounding mode: to nearest, ties to even
}

// Rounds a single-precision value to the nearest integer, halves to even, saturating at the
// int range (NaN gives 0).
inline int RoundHalfEven(float v) {
  if (std::isnan(v)) return 0;
  float r = NearestHalfEven(v);
  if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (r < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

// The single-precision product a × b, rounded half to even to a count.
inline int RoundProduct(float a, float b) { return RoundHalfEven(SingleProduct(a, b)); }

// `price` lowered by the fraction `discount`: the single-precision product (1 - d) x price,
// rounded half to even. The fraction is taken within 0..1 (NaN as none), so a discount read
// from a tampered save can neither raise a price nor turn it negative; a zero discount leaves
// the price exact, and a negative price counts as 0.
inline int DiscountedPrice(int price, float discount) {
  if (price <= 0) return 0;
  if (!(discount > 0.0f)) return price;
  if (discount >= 1.0f) return 0;
  return RoundHalfEven(SingleProduct(1.0f - discount, static_cast<float>(price)));
}

// Converts a bonus value to an integer by truncating toward zero, saturating at the int range.
inline int TruncToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (v < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace dd::game

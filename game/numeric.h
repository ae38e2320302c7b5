// The game's number rules in one place: single-precision products rounded half to even,
// truncation of bonuses toward zero, and counts that saturate instead of wrapping. Counts,
// prices and the numbers shown from them are rounded and truncated only through these helpers;
// only drawing and layout code snaps its pixel positions on its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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

// A count as it is shown where the space is one small cell (the bag, the top bars): digits with
// thousands separators up to 99,999, then a short form with one decimal, cut (never rounded up,
// so a count never reads more than is held): 123.4K, 123.4M, 1.2B. Negative counts read 0.
inline std::string CountText(std::int64_t v) {
  if (v <= 0) return "0";
  if (v < 100'000) {
    std::string d = std::to_string(v);
    if (d.size() > 3) d.insert(d.size() - 3, ",");
    return d;
  }
  const char* unit = "K";
  std::int64_t scale = 1'000;
  if (v >= 1'000'000'000) unit = "B", scale = 1'000'000'000;
  else if (v >= 1'000'000) unit = "M", scale = 1'000'000;
  const std::int64_t tenths = v / (scale / 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + unit;
}

}  // namespace dd::game

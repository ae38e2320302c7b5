// The number rules: single-precision products rounded half to even, truncation toward zero, and
// saturation at the int range instead of wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "game/numeric.h"

namespace dd::game {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

TEST(Numeric, RoundingIsHalfToEvenAndSaturates) {
  struct Case {
    float v;
    int rounded, truncated;
  };
  const Case cases[] = {
      {0.5f, 0, 0},         {1.5f, 2, 1},          {2.5f, 2, 2},
      {-0.5f, 0, 0},        {-1.5f, -2, -1},       {1.9f, 2, 1},
      {-1.9f, -2, -1},      {3e9f, kIntMax, kIntMax}, {-3e9f, kIntMin, kIntMin},
      {INFINITY, kIntMax, kIntMax}, {-INFINITY, kIntMin, kIntMin}, {NAN, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
    EXPECT_EQ(TruncToInt(c.v), c.truncated) << c.v;
  }
  EXPECT_EQ(NearestHalfEven(3.5e30f), 3.5e30f) << "no int range limit";
}

TEST(Numeric, ProductsAreRoundedInSinglePrecision) {
  // 0.1f × 25 is 2.5000000373 in double but exactly 2.5 in single precision, which rounds to 2.
  EXPECT_EQ(SingleProduct(0.1f, 25.0f), 2.5f);
  EXPECT_EQ(RoundProduct(0.1f, 25.0f), 2);
  EXPECT_EQ(RoundProduct(1.5f, 3.0f), 4);
  EXPECT_EQ(RoundProduct(1e6f, 1e6f), kIntMax);
  // 30 × 30 / 100 = 9 exactly; 45 × 45 / 100 = 20.25.
  EXPECT_EQ(RoundHalfEven(SingleQuotient(SingleProduct(30.0f, 30.0f), 100.0f)), 9);
  EXPECT_EQ(SingleQuotient(SingleProduct(45.0f, 45.0f), 100.0f), 20.25f);
}

TEST(Numeric, SaturatingIntArithmetic) {
  EXPECT_EQ(SaturatingAdd(kIntMax, 1), kIntMax);
  EXPECT_EQ(SaturatingAdd(kIntMin, -1), kIntMin);
  EXPECT_EQ(SaturatingAdd(2, 3), 5);
  EXPECT_EQ(SaturateToInt(std::int64_t{1} << 40), kIntMax);
  EXPECT_EQ(SaturateToInt(-(std::int64_t{1} << 40)), kIntMin);
}

// Counts shown in a small cell read at their font size: separators up to five digits, then a
// short form that never reads more than is held.
TEST(Numeric, CountTextIsShortAndNeverOverstates) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {-5, "0"},           {0, "0"},           {7, "7"},           {999, "999"},         {1000, "1,000"},
      {99'999, "99,999"},  {100'000, "100.0K"}, {123'456, "123.4K"}, {999'999, "999.9K"}, {1'000'000, "1.0M"},
      {123'456'789, "123.4M"}, {999'999'999, "999.9M"}, {1'234'567'890, "1.2B"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(CountText(v), text) << v;
}

}  // namespace
}  // namespace dd::game

#include "game/miner_util.h"

#include <gtest/gtest.h>

#include <limits>

namespace dd::game {
namespace {

TEST(MinerUtil, ConvertTimeFormat) {
  const std::pair<int, const char*> cases[] = {
      {0, " 00 : 00"},
      {59, " 00 : 59"},
      {60, " 01 : 00"},
      {125, " 02 : 05"},
      {3599, " 59 : 59"},
      {3600, "01 : 00 : 00"},
      {3725, "01 : 02 : 05"},
      {86399, "23 : 59 : 59"},
      {360000, "100 : 00 : 00"},  // hours are never cut
      {std::numeric_limits<int>::max(), "596523 : 14 : 07"},
      {-1, " 00 : 00"},  // a countdown past zero reads as zero
      {std::numeric_limits<int>::min(), " 00 : 00"},
  };
  for (auto [sec, text] : cases) EXPECT_EQ(MinerUtil::ConvertTimeFormat(sec), text) << sec;
}

TEST(MinerUtil, FloatToStrRoundsTenthsHalfToEvenInSinglePrecision) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},
      {0.05f, "0"},  // 0.05f × 10 is exactly 0.5f, which rounds to the even 0
      {0.15f, "0.2"},
      {0.25f, "0.2"},
      {1.25f, "1.2"},
      {1.35f, "1.4"},
      {2.0f, "2"},
      {3.0f, "3"},
      {0.3f, "0.3"},
      {0.96f, "1"},
      {12.34f, "12.3"},
      {99.95f, "100"},  // 99.95f × 10 is 999.5f in single precision: the tie goes to even 1000
      {150.0f, "150"},
      {1234567.0f, "1234567"},
      {-0.0f, "0"},
      {-0.04f, "0"},  // rounds to zero: no "-0"
      {-0.3f, "-0.3"},
      {-1.25f, "-1.2"},
      {-1.35f, "-1.4"},
      {-7.0f, "-7"},
      {1e20f, "100000002004087734272"},  // the float's exact whole value
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(MinerUtil::FloatToStr(n), text) << n;
}

}  // namespace
}  // namespace dd::game

// Shared wait durations and the two text formatters used by many screens.
#pragma once

#include <string>

namespace dd::game {

class MinerUtil {
 public:
  // Waits in game time, in seconds: scaled by the game's time scale and stopped while it is 0.
  static constexpr double TIME0_05 = 0.05;
  static constexpr double TIME0_075 = 0.075;
  static constexpr double TIME0_1 = 0.1;
  static constexpr double TIME0_2 = 0.2;
  static constexpr double TIME0_3 = 0.3;
  static constexpr double TIME0_5 = 0.5;
  static constexpr double TIME1 = 1.0;
  static constexpr double TIME2 = 2.0;
  static constexpr double TIME2_5 = 2.5;
  static constexpr double TIME3 = 3.0;
  static constexpr double TIME5 = 5.0;
  static constexpr double TIME10 = 10.0;
  static constexpr double TIME15 = 15.0;
  static constexpr double TIME30 = 30.0;
  static constexpr double TIME60 = 60.0;
  // One second of real time, unaffected by the time scale.
  static constexpr double RT_TIME1 = 1.0;

  // Countdown text: "HH : MM : SS", or " MM : SS" (with a leading blank) under an hour.
  // Hours are never cut, so 360000 s gives "100 : 00 : 00". A negative time is a countdown
  // that has run out and reads as 0 (" 00 : 00").
  static std::string ConvertTimeFormat(int timeSec);

  // Percentages and multipliers: `n` rounded (single precision, halves to even) to one
  // decimal; the decimal is left out when it is 0. So 1.25 gives "1.2", 1.35 "1.4", 3.0 "3".
  // Negative values keep their sign unless they round to zero ("0", never "-0").
  // NaN gives "NaN" and infinities "Infinity" / "-Infinity".
  static std::string FloatToStr(float n);
};

}  // namespace dd::game

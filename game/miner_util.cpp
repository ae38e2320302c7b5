// Formatters of MinerUtil.
#include "game/miner_util.h"

#include <cmath>
#include <cstdio>

#include "game/numeric.h"

namespace dd::game {

std::string MinerUtil::ConvertTimeFormat(int timeSec) {
  if (timeSec < 0) timeSec = 0;
  const int hours = timeSec / 3600;
  const int minutes = timeSec % 3600 / 60;
  const int seconds = timeSec % 60;
  char buf[32];
  if (hours == 0)
    std::snprintf(buf, sizeof buf, " %02d : %02d", minutes, seconds);
  else
    std::snprintf(buf, sizeof buf, "%02d : %02d : %02d", hours, minutes, seconds);
  return buf;
}

std::string MinerUtil::FloatToStr(float n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";

  // Count of tenths, rounded in single precision with halves to even (the default rounding
  // mode). The text is built from this integer so the result is never rounded a second time.
  const float tenths = NearestHalfEven(SingleProduct(n, 10.0f));
  if (std::isinf(tenths)) {
    // n × 10 overflows only for n beyond 3.4e37, which is a whole number: print it as it is.
    char big[64];
    std::snprintf(big, sizeof big, "%.0f", static_cast<double>(n));
    return big;
  }

  // `tenths` is a whole number, so "%.0f" prints exactly its digits; the last one is the
  // decimal, shown only when it is not 0.
  char digits[64];
  const int len = std::snprintf(digits, sizeof digits, "%.0f", std::fabs(static_cast<double>(tenths)));
  const char decimal = digits[len - 1];
  digits[len - 1] = '\0';
  const char* sign = tenths < 0.0f ? "-" : "";
  const char* whole = len > 1 ? digits : "0";
  char out[72];
  if (decimal == '0')
    std::snprintf(out, sizeof out, "%s%s", sign, whole);
  else
    std::snprintf(out, sizeof out, "%s%s.%c", sign, whole, decimal);
  return out;
}

}  // namespace dd::game

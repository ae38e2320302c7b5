// Civil dates and POSIX TZ rules.
#include <gtest/gtest.h>

#include "platform/timezone.h"

using namespace dd::platform;

// -1 checks that times before 1970 round down to the previous day instead of towards zero. The
// last two values are the final second of 2099 and the first of 1900.
TEST(CivilTime, RoundTripsAcrossEpochsAndLeapDays) {
  for (std::int64_t t : {0LL, -1LL, 951782400LL /* 2000-02-29 */, 4102444799LL, -2208988800LL}) {
    EXPECT_EQ(UnixSecondsFromCivil(CivilFromUnixSeconds(t)), t) << t;
  }
  EXPECT_EQ(CivilFromUnixSeconds(951782400), (CivilTime{2000, 2, 29, 0, 0, 0}));
  EXPECT_EQ(CivilFromUnixSeconds(-1), (CivilTime{1969, 12, 31, 23, 59, 59}));
}

TEST(PosixTimeZone, OffsetsOfFixedAndDaylightZones) {
  struct Case {
    const char* rule;
    std::int64_t at;
    int offset;
  };
  // POSIX rules count hours west of Greenwich, so the sign flips: "EST5" is -5 hours and "CST-8"
  // is +8. The daylight cases come in pairs one second apart, on either side of each change.
  const Case cases[] = {
      {"CST-8", 1'700'000'000, 8 * 3600},
      {"EST5", 1'700'000'000, -5 * 3600},
      {"<+0530>-5:30", 0, 5 * 3600 + 1800},
      // 2024: daylight time from 10 March 07:00 UTC to 3 November 06:00 UTC.
      {"EST5EDT,M3.2.0,M11.1.0", 1710053999, -5 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", 1710054000, -4 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", 1730613599, -4 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", 1730613600, -5 * 3600},
      // Southern hemisphere: daylight time across the new year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1704067200, 11 * 3600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 1719792000, 10 * 3600},
  };
  for (const auto& c : cases) {
    auto z = PosixTimeZone::Parse(c.rule);
    ASSERT_TRUE(z) << c.rule;
    EXPECT_EQ(z->OffsetSeconds(c.at), c.offset) << c.rule << " at " << c.at;
  }
  // The base offset leaves daylight saving time out, in summer too.
  EXPECT_EQ(PosixTimeZone::Parse("EST5EDT,M3.2.0,M11.1.0")->BaseOffsetSeconds(), -5 * 3600);
  EXPECT_EQ(PosixTimeZone::Parse("AEST-10AEDT,M10.1.0,M4.1.0/3")->BaseOffsetSeconds(), 10 * 3600);
  EXPECT_EQ(PosixTimeZone::Parse("<+0530>-5:30")->BaseOffsetSeconds(), 5 * 3600 + 1800);
  // In turn: nothing at all, a name under three letters, no offset, an incomplete date rule, a
  // comma with nothing after it, and a month 13.
  for (const char* bad : {"", "X-8", "CST", "CST-8CDT,M3", "CST-8,", "EST5EDT,M13.1.0,M11.1.0"})
    EXPECT_FALSE(PosixTimeZone::Parse(bad)) << bad;
}

TEST(PosixTimeZone, LocalTimesConvertBack) {
  auto z = *PosixTimeZone::Parse("EST5EDT,M3.2.0,M11.1.0");
  CivilTime summer{2024, 7, 1, 12, 0, 0};
  EXPECT_EQ(z.ToLocal(z.FromLocal(summer)), summer);
  CivilTime winter{2024, 1, 1, 0, 0, 0};
  // Midnight at five hours behind UTC is 05:00 UTC: 1704067200 + 18000.
  EXPECT_EQ(z.FromLocal(winter), 1704085200);
}

// Civil date arithmetic (days-from-civil on 400-year eras) and the POSIX TZ rule reader.
#include "platform/timezone.h"

#include <cctype>
#include <ctime>

namespace dd::platform {

namespace {

// C++ division truncates toward zero, so one is subtracted when the remainder is non-zero and the
// signs differ. FloorDiv(-1, 86400) is -1 where plain division gives 0, which keeps instants
// before 1970 on the right day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table directly, so it must be 1..12.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads the rule text left to right.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }

  // The name is only checked and skipped. The quoted form admits digits and signs: "<+03>" passes
  // because three characters lie between the brackets.
  bool Name() {
    if (Eat('<')) {
      std::size_t start = i_;
      while (!AtEnd() && Peek() != '>') ++i_;
      if (!Eat('>')) return false;
      return i_ - 1 - start >= 3;
    }
    std::size_t start = i_;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(Peek()))) ++i_;
    return i_ - start >= 3;
  }

  bool Number(int& out, int maxDigits) {
    int digits = 0;
    out = 0;
    // The digit limit also keeps the value far from overflowing an int; further digits stay unread
    // for the next step to accept or reject.
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek())) && digits < maxDigits) {
      out = out * 10 + (Peek() - '0');
      ++i_;
      ++digits;
    }
    return digits > 0;
  }

  // [+-]hh[:mm[:ss]] in seconds; hours up to 167 (the extended form of rule times).
  bool Duration(int& seconds) {
    int sign = 1;
    if (Eat('-')) sign = -1;
    else Eat('+');
    int h = 0, m = 0, s = 0;
    if (!Number(h, 3) || h > 167) return false;
    if (Eat(':')) {
      if (!Number(m, 2) || m > 59) return false;
      if (Eat(':') && (!Number(s, 2) || s > 59)) return false;
    }
    // The sign covers the whole sum, so "-2:30" is -9000 seconds, not -2 hours plus 30 minutes.
    seconds = sign * (h * 3600 + m * 60 + s);
    return true;
  }

  bool Date(PosixTimeZone::RuleDate& d) {
    using Kind = PosixTimeZone::RuleDate::Kind;
    if (Eat('J')) {
      d.kind = Kind::Julian1;
      if (!Number(d.day, 3) || d.day < 1 || d.day > 365) return false;
    } else if (Eat('M')) {
      d.kind = Kind::MonthWeekDay;
      if (!Number(d.month, 2) || d.month < 1 || d.month > 12) return false;
      if (!Eat('.') || !Number(d.week, 1) || d.week < 1 || d.week > 5) return false;
      // Number never yields a negative value, so only the upper bound needs a test; 0 is Sunday.
      if (!Eat('.') || !Number(d.day, 1) || d.day > 6) return false;
    } else {
      d.kind = Kind::Julian0;
      if (!Number(d.day, 3) || d.day > 365) return false;
    }
    // A date without "/time" means 02:00:00. This must come before the optional Duration, which
    // overwrites it.
    d.time = 7200;
    if (Eat('/') && !Duration(d.time)) return false;
    return true;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

// Local seconds since the epoch (in the zone's wall time) at which the rule date falls in `year`.
std::int64_t RuleLocalSeconds(const PosixTimeZone::RuleDate& d, int year) {
  using Kind = PosixTimeZone::RuleDate::Kind;
  std::int64_t day = 0;
  switch (d.kind) {
    case Kind::Julian1: {
      // Day 1..365, never counting 29 February.
      int n = d.day;
      day = DaysFromCivil(year, 1, 1) + n - 1;
      // Day 60 is 1 March in every year. In a leap year the plain count would land on 29 February,
      // so days from 60 on move one further.
      if (IsLeap(year) && n >= 60) ++day;
      break;
    }
    case Kind::Julian0: day = DaysFromCivil(year, 1, 1) + d.day; break;
    case Kind::MonthWeekDay: {
      // The added 7 keeps the remainder non-negative for months before 1970.
      std::int64_t first = DaysFromCivil(year, d.month, 1);
      // 1970-01-01 was a Thursday (4).
      int firstWeekday = static_cast<int>(((first % 7) + 7 + 4) % 7);
      // The first matching weekday plus whole weeks. For M3.2.0 in 2024, 1 March is a Friday (5),
      // giving 1 + 2 + 7 = 10 March. Week 5 means the last one: M10.5.0 in 2024 gives 34, and the
      // loop steps back to 27.
      int dom = 1 + (d.day - firstWeekday + 7) % 7 + (d.week - 1) * 7;
      while (dom > DaysInMonth(year, d.month)) dom -= 7;
      day = first + dom - 1;
      break;
    }
  }
  return day * 86400 + d.time;
}

}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  std::int64_t era = FloorDiv(y, 400);
  std::int64_t yoe = y - era * 400;
  std::int64_t mp = (month + 9) % 12;
  // (153 * mp + 2) / 5 is the number of days before the month, with March as 0: April gives 31,
  // May 61.
  std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + doe - 719468;
}

CivilTime CivilFromUnixSeconds(std::int64_t unixSeconds) {
  std::int64_t days = FloorDiv(unixSeconds, 86400);
  // Flooring the days leaves 0..86399 here even for negative input: -1 becomes day -1, second
  // 86399, or 1969-12-31 23:59:59.
  std::int64_t secs = unixSeconds - days * 86400;
  std::int64_t z = days + 719468;
  std::int64_t era = FloorDiv(z, 146097);
  std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term matters only on the final day of
  // an era: for 146096 it keeps the year at 399 instead of 400.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  return t;
}

std::int64_t UnixSecondsFromCivil(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::int64_t TimeZone::FromLocal(const CivilTime& local) const {
  std::int64_t asUtc = UnixSecondsFromCivil(local);
  // Guess with the offset a day earlier (before any change that day), then settle once.
  std::int64_t guess = asUtc - OffsetSeconds(asUtc - 86400);
  // The second lookup corrects times after a change. For noon on 3 November 2024 in EST5EDT the
  // guess uses -4 h and gives 16:00 UTC, where -5 h already applies, so the result is 17:00 UTC.
  return asUtc - OffsetSeconds(guess);
}

int SystemTimeZone::OffsetSeconds(std::int64_t unixSeconds) const {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // If the C library cannot convert the instant, the zone counts as UTC.
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

int SystemTimeZone::BaseOffsetSeconds() const {
  // tzset fills `timezone` with the standard offset, in seconds west of UTC.
  tzset();
  return static_cast<int>(-::timezone);
}

// POSIX does not require localtime_r to call tzset, so a changed TZ is sure to be seen only after
// this.
void SystemTimeZone::Refresh() { tzset(); }

std::optional<PosixTimeZone> PosixTimeZone::Parse(std::string_view rule) {
  PosixTimeZone z;
  z.rule_ = std::string(rule);
  Reader r(rule);
  int westOffset = 0;
  if (!r.Name() || !r.Duration(westOffset)) return std::nullopt;
  // POSIX counts west as positive, this class east: "CST-8" is stored as 28800.
  z.stdOffset_ = -westOffset;
  if (r.AtEnd()) return z;
  if (!r.Name()) return std::nullopt;
  z.hasDst_ = true;
  // Without an offset of its own, daylight time is one hour ahead of standard time.
  z.dstOffset_ = z.stdOffset_ + 3600;
  if (!r.AtEnd() && r.Peek() != ',') {
    int dstWest = 0;
    if (!r.Duration(dstWest)) return std::nullopt;
    z.dstOffset_ = -dstWest;
  }
  if (r.AtEnd()) {
    // No rule given: the usual United States dates.
    z.start_ = RuleDate{RuleDate::Kind::MonthWeekDay, 0, 3, 2, 7200};
    // The fields are kind, day, month, week and time: the first Sunday of November at 02:00.
    z.end_ = RuleDate{RuleDate::Kind::MonthWeekDay, 0, 11, 1, 7200};
    return z;
  }
  // Both dates are required once a comma appears, and trailing text fails the whole rule.
  if (!r.Eat(',') || !r.Date(z.start_) || !r.Eat(',') || !r.Date(z.end_) || !r.AtEnd()) return std::nullopt;
  return z;
}

int PosixTimeZone::OffsetSeconds(std::int64_t unixSeconds) const {
  if (!hasDst_) return stdOffset_;
  // The year is taken in local standard time, so around New Year the rules of the local year
  // apply, not those of the UTC year.
  int year = CivilFromUnixSeconds(unixSeconds + stdOffset_).year;
  // The start is given in standard time, the end in daylight time.
  std::int64_t start = RuleLocalSeconds(start_, year) - stdOffset_;
  std::int64_t end = RuleLocalSeconds(end_, year) - dstOffset_;
  // The start is inclusive, the end exclusive. When the start falls later in the year than the
  // end, as in the southern hemisphere, daylight time covers both ends of the year and the test is
  // turned around.
  bool dst = start < end ? (unixSeconds >= start && unixSeconds < end) : (unixSeconds < end || unixSeconds >= start);
  return dst ? dstOffset_ : stdOffset_;
}

std::shared_ptr<const TimeZone> MakeSystemTimeZone() { return std::make_shared<SystemTimeZone>(); }

}  // namespace dd::platform

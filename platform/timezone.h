// Time zones as an injectable service: the device's zone (through the C library) or a zone
// given as a POSIX TZ rule ("CST-8", "EST5EDT,M3.2.0,M11.1.0"), so that code showing local
// times can be tested in any zone without touching the process environment.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dd::platform {

// A calendar date and time of day (proleptic Gregorian), without a zone.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const CivilTime&) const = default;
};

// Days since 1970-01-01 of a date, and back.
std::int64_t DaysFromCivil(int year, int month, int day);
CivilTime CivilFromUnixSeconds(std::int64_t unixSeconds);
std::int64_t UnixSecondsFromCivil(const CivilTime& t);

class TimeZone {
 public:
  virtual ~TimeZone() = default;
  // Seconds to add to UTC to get local time at the given instant (east of UTC is positive).
  virtual int OffsetSeconds(std::int64_t unixSeconds) const = 0;
  // The zone's standard offset from UTC (east positive), daylight saving time not applied.
  virtual int BaseOffsetSeconds() const = 0;
  virtual std::string Name() const = 0;

  CivilTime ToLocal(std::int64_t unixSeconds) const {
    return CivilFromUnixSeconds(unixSeconds + OffsetSeconds(unixSeconds));
  }
  // The instant of a local time; for a local time that occurs twice or never (around a
  // daylight-saving change) the offset in force just before the change is used.
  std::int64_t FromLocal(const CivilTime& local) const;
};

// The device's zone as the C library knows it (TZ or /etc/localtime).
class SystemTimeZone final : public TimeZone {
 public:
  int OffsetSeconds(std::int64_t unixSeconds) const override;
  int BaseOffsetSeconds() const override;
  std::string Name() const override { return "system"; }
  // Re-reads the zone settings of the process (tzset).
  static void Refresh();
};

// A zone from a POSIX TZ rule: "std offset [dst [offset] [,start[/time],end[/time]]]", with
// names of three or more letters or in <...>, offsets west of UTC positive as POSIX has it,
// and rule dates as Jn, n or Mm.w.d. Without a rule the zone has no daylight saving time.
class PosixTimeZone final : public TimeZone {
 public:
  static std::optional<PosixTimeZone> Parse(std::string_view rule);
  int OffsetSeconds(std::int64_t unixSeconds) const override;
  int BaseOffsetSeconds() const override { return stdOffset_; }
  std::string Name() const override { return rule_; }

  struct RuleDate {
    enum class Kind { Julian1, Julian0, MonthWeekDay } kind = Kind::MonthWeekDay;
    int day = 0;    // Jn: 1..365; n: 0..365; M: day of week 0..6
    int month = 0;  // M: 1..12
    int week = 0;   // M: 1..5
    int time = 7200;  // seconds after local midnight, may be negative or beyond a day
  };

 private:
  std::string rule_;
  int stdOffset_ = 0;  // seconds east of UTC
  bool hasDst_ = false;
  int dstOffset_ = 0;
  RuleDate start_, end_;
};

// A shared zone that callers hold; the default is the system zone.
std::shared_ptr<const TimeZone> MakeSystemTimeZone();

}  // namespace dd::platform

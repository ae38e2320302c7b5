// The show filters and their records.
#include "bridge/ad_filter.h"

#include <charconv>
#include <limits>

#include "bridge/ad_position.h"
#include "bridge/ad_prefs.h"
#include "bridge/sdk.h"
#include "bridge/sdk_log.h"

namespace dd::bridge {

namespace {

// The answer is written back to the setting, so Target() reports it and the next call passes it as
// the default. An empty key leaves the setting alone.
void ApplyAb(AdFilterSettings& s) {
  if (!s.abKey.empty()) s.value = SdkAb::GetAbIntValue(s.abKey, s.value);
}

// Stays at the largest value, since adding one there would overflow a signed int.
std::int32_t Incremented(std::int32_t n) { return n < std::numeric_limits<std::int32_t>::max() ? n + 1 : n; }

// |a - b|, saturated at the largest 64-bit value.
std::int64_t Distance(std::int64_t a, std::int64_t b) {
  std::int64_t d = 0;
  // The smallest 64-bit value has no positive counterpart, so it is caught here before the
  // negation below could overflow.
  if (__builtin_sub_overflow(a, b, &d) || d == std::numeric_limits<std::int64_t>::min())
    return std::numeric_limits<std::int64_t>::max();
  return d < 0 ? -d : d;
}

// The whole text must be a number in range: "12x", an empty text or an overflow gives 0, the same
// as the "0" record for never shown.
std::int64_t ParseMillis(const std::string& text) {
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && ptr == text.data() + text.size() ? v : 0;
}

void Store(const std::string& key, std::int32_t value) {
  auto& prefs = AdPrefs::Get();
  prefs.SetInt(key, value);
  prefs.Save();
}

void Store(const std::string& key, const std::string& value) {
  auto& prefs = AdPrefs::Get();
  prefs.SetString(key, value);
  prefs.Save();
}

// Built on first use and kept until the program ends, so a filter may hold its address.
const platform::WallClock& SystemClock() {
  static platform::SystemWallClock clock;
  return clock;
}

}  // namespace

// ---- VIP ----

bool AdFilterVip::Filter(AdPosition& ad) {
  // An empty function counts as not VIP; calling it would throw.
  if (isVip_ && isVip_()) {
    SdkLog::Log(ad.LogTag(), "is VIP,cannot LoadAd/Show");
    return false;
  }
  return true;
}

// ---- Count ----

bool AdFilterCount::Filter(AdPosition&) {
  ApplyAb(s_);
  const int target = s_.value;
  if (target <= 0) {
    SdkLog::Log("---AdFilterCount:YES", "---target:0");
    return true;
  }
  const std::string key = GetRecordKey();
  const std::int32_t count = AdPrefs::Get().GetInt(key, -1);
  // -1 stands both for a missing record and for the value Reset writes.
  if (count == -1) {
    SdkLog::Log("---AdFilterCount:", "YES(Never)", "---target:", target);
    return true;
  }
  const bool yes = count >= target;
  SdkLog::Log("---AdFilterCount:", yes ? "YES" : "NO", "---hasCount:", count, "---target:", target);
  if (yes) return true;
  // Asking has a side effect: each refusal adds one. With a target of 3 and a record of 0 after a
  // show, the checks at 0, 1 and 2 refuse and the one at 3 passes. A pass leaves the record alone,
  // so checks keep passing until OnShow sets it to 0.
  Store(key, Incremented(count));
  return false;
}

void AdFilterCount::OnShow(AdPosition&) {
  SdkLog::Log("AdFilterCount:OnShow()");
  Store(GetRecordKey(), 0);
}

void AdFilterCount::Reset() {
  if (s_.resetEveryDay) Store(GetRecordKey(), -1);
}

// ---- Time ----

AdFilterTime::AdFilterTime(std::string name, std::string abKey, int intervalSeconds, bool resetEveryDay,
                           const platform::WallClock* clock)
    : s_{std::move(name), std::move(abKey), intervalSeconds, resetEveryDay}, clock_(clock ? clock : &SystemClock()) {}

bool AdFilterTime::Filter(AdPosition&) {
  ApplyAb(s_);
  const std::int64_t last = ParseMillis(AdPrefs::Get().GetString(GetRecordKey(), "0"));
  const int target = s_.value;
  if (target <= 0) {
    SdkLog::Log("---AdFilterTime:YES", "---target:0");
    return true;
  }
  // A record of 0 gives the time since 1970, far beyond an ordinary interval. With a target of 30,
  // a show 29 seconds ago gives 29000 against 30000 and refuses.
  const std::int64_t elapsed = Distance(NowMillis(), last);
  // Compared in single precision, as the interval has always been.
  const bool yes = static_cast<float>(target) * 1000.0f <= static_cast<float>(elapsed);
  SdkLog::Log("---AdFilterTime:", yes ? "YES" : "NO", "---hasTime:", static_cast<double>(elapsed) / 1000.0, "'s",
              "---target：", target);
  return yes;
}

void AdFilterTime::OnShow(AdPosition&) {
  SdkLog::Log("AdFilterTime:,OnShow()");
  Store(GetRecordKey(), std::to_string(NowMillis()));
}

void AdFilterTime::Reset() {
  if (s_.resetEveryDay) Store(GetRecordKey(), std::string("0"));
}

// ---- First no show ----

bool AdFilterFirstNoShow::Filter(AdPosition&) {
  ApplyAb(s_);
  const std::string key = GetRecordKey();
  const std::int32_t count = Incremented(AdPrefs::Get().GetInt(key, 0));
  // Counted before the target is looked at, so opportunities seen while the target is 0 still
  // count if an A/B value raises it later. With a target of 2, counts 1 and 2 refuse and 3 passes.
  Store(key, count);
  const int target = s_.value;
  if (target <= 0) {
    SdkLog::Log("---AdFilterFirstNoShow:YES", "---target:0");
    return true;
  }
  const bool yes = count > target;
  SdkLog::Log("---AdFilterFirstNoShow:", yes ? "YES" : "NO", "---hadCheckTimes:", count, "---target:", target);
  return yes;
}

void AdFilterFirstNoShow::Reset() {
  if (s_.resetEveryDay) Store(GetRecordKey(), 0);
}

}  // namespace dd::bridge

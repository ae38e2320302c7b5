// Show filters of the ad placements. A placement asks its filters in order before it loads or
// shows and stops at the first refusal; it tells them when it was shown and when a new day
// starts. The counting filters keep their records in the ad settings gateway (AdPrefs) under
// their own names, and may take their setting from an A/B value (the given setting is the
// default, and an A/B answer replaces it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/wall_clock.h"

namespace dd::bridge {

class AdPosition;

class IAdFilter {
 public:
  virtual ~IAdFilter() = default;
  // Whether the placement may go ahead; a refusal is logged here.
  virtual bool Filter(AdPosition& ad) = 0;
  // The placement was shown.
  virtual void OnShow(AdPosition& ad) = 0;
  virtual std::string GetRecordKey() const = 0;
  // A new day started.
  virtual void Reset() = 0;
};

// Refuses while the player is VIP (bought no-ads).
class AdFilterVip final : public IAdFilter {
 public:
  explicit AdFilterVip(std::function<bool()> isVip) : isVip_(std::move(isVip)) {}
  bool Filter(AdPosition& ad) override;
  void OnShow(AdPosition&) override {}
  std::string GetRecordKey() const override { return "vip"; }
  void Reset() override {}

 private:
  std::function<bool()> isVip_;
};

// Settings shared by the counting filters.
struct AdFilterSettings {
  std::string name;
  // A/B key whose int value replaces the setting; empty for none.
  std::string abKey;
  int value = 0;
  bool resetEveryDay = false;
};

// Shows at most once per N opportunities. The record counts the opportunities refused since the
// last show; -1 means never counted, which allows at once.
class AdFilterCount final : public IAdFilter {
 public:
  static constexpr const char* RecordPrefix = "AdFilter_Count__";
  AdFilterCount(std::string name, std::string abKey, int intervalCount, bool resetEveryDay)
      : s_{std::move(name), std::move(abKey), intervalCount, resetEveryDay} {}
  bool Filter(AdPosition& ad) override;
  void OnShow(AdPosition& ad) override;
  std::string GetRecordKey() const override { return RecordPrefix + s_.name; }
  void Reset() override;
  int Target() const { return s_.value; }

 private:
  AdFilterSettings s_;
};

// At least T seconds between shows. The record is the time of the last show in Unix
// milliseconds as text, "0" for never; a clock set back counts the same as one moved on.
class AdFilterTime final : public IAdFilter {
 public:
  static constexpr const char* RecordPrefix = "AdFilter_Time__";
  // `clock` (kept, not owned) defaults to the system clock.
  AdFilterTime(std::string name, std::string abKey, int intervalSeconds, bool resetEveryDay,
               const platform::WallClock* clock = nullptr);
  bool Filter(AdPosition& ad) override;
  void OnShow(AdPosition& ad) override;
  std::string GetRecordKey() const override { return RecordPrefix + s_.name; }
  void Reset() override;
  int Target() const { return s_.value; }

 private:
  std::int64_t NowMillis() const { return clock_->UnixMillis(); }
  AdFilterSettings s_;
  const platform::WallClock* clock_;
};

// Skips the first K opportunities. The record counts every opportunity seen, refused or not.
class AdFilterFirstNoShow final : public IAdFilter {
 public:
  static constexpr const char* RecordPrefix = "AdFilter_First__";
  AdFilterFirstNoShow(std::string name, std::string abKey, int skipCount, bool resetEveryDay)
      : s_{std::move(name), std::move(abKey), skipCount, resetEveryDay} {}
  bool Filter(AdPosition& ad) override;
  void OnShow(AdPosition&) override {}
  std::string GetRecordKey() const override { return RecordPrefix + s_.name; }
  void Reset() override;
  int Target() const { return s_.value; }

 private:
  AdFilterSettings s_;
};

}  // namespace dd::bridge

// The framework's trusted clock. It never takes the device clock as the current time: after
// each launch and each return to the foreground it has no current time until a network time
// answer arrives; from then on it advances the time by itself once a second (unscaled frame
// time, at most 0.5 s per frame), keeps asking for network time on a back-off schedule,
// measures the offline time since the last save, detects the crossing of the local day
// boundary ("new day") and keeps a small time record under "S_GameTimeData".
//
// Trusted and device time:
//  - curTime() is trusted: 0 until a network answer was accepted in this foreground period,
//    then only ever moved forward by answers and by its own second tick. The new-day event
//    follows it (the ad placements' daily counts listen to it, through SPlayer::OnNewDay).
//  - The record's time is the latest trusted time ever seen and never moves back, also across
//    launches: an answer behind it (a clock set back between launches) gives the current time
//    but no new day, and the next new day is the first boundary after that latest time, so a new
//    day counts once per day whatever the clock does in between.
//  - The game's offline production and its real-time timers do not read this clock: they count
//    from the save's last-save time against the wall clock, which the save keeps at the latest
//    time the game has seen (game/save/launch_offline_time.h).
//  - deviceTime() is the device's own clock and can be set to anything by the player. It only
//    stamps the record's creation time on a first run; never use it for rewards.
//
// Main thread only. The request operation may answer at once (the native source does) or
// later through OnTimeResponse, on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/player.h"

namespace dd::framework {

class PrefsGateway;

class SDateManager final : public IDateManager {
 public:
  static constexpr std::string_view kRecordKey = "S_GameTimeData";
  // The record time that means "never set"; answers below it are not taken as real times.
  static constexpr std::int64_t kUnsetTime = 1555100000;
  static constexpr std::int64_t kSecondsPerDay = 86400;
  // Longest stretch of frame time that counts towards the second tick in one frame.
  static constexpr double kMaxFrameSeconds = 0.5;
  // An offline time from this many seconds on saves the record at once.
  static constexpr std::int64_t kSaveOfflineSeconds = 10;

  // The persisted time record.
  struct GameTimeData {
    // Last trusted time, Unix seconds; kUnsetTime until a trusted time was saved.
    std::int64_t time = kUnsetTime;
    // First run, Unix seconds (0 = not yet set). Stamped from the device clock: informational.
    std::int64_t createTime = 0;
    // Seconds during which the trusted clock ran.
    std::int64_t playTime = 0;
    // Kept and written back as read.
    std::int64_t loginTime = 0;

    bool operator==(const GameTimeData&) const = default;

    // "time,createTime,playTime,loginTime" in decimal.
    std::string ToText() const;
    // The record of such a text; extra parts after the fourth are ignored. Null when the text
    // has fewer than four parts or a part is not a 64-bit integer.
    static std::optional<GameTimeData> FromText(std::string_view text);
    // The stored value: Base64 of ToText's UTF-8 bytes.
    std::string ToStored() const;
    static std::optional<GameTimeData> FromStored(std::string_view stored);
  };

  // What the date manager reaches outside itself.
  struct Services {
    // The settings gateway; looked up at each use, since it is connected at start-up.
    std::function<PrefsGateway*()> prefs;
    // Asks for the settings store to be written to storage on the next frame.
    std::function<void()> needFlush;
    // The device clock, Unix seconds. Untrusted (see above).
    std::function<std::int64_t()> deviceNow;
    // The local zone's standard offset from UTC, seconds east, daylight saving not applied.
    std::function<int()> baseOffset;
  };

  explicit SDateManager(Services services);
  SDateManager(const SDateManager&) = delete;
  SDateManager& operator=(const SDateManager&) = delete;

  // The current player's own date manager (SPlayer creates it, drives it and reads from it).
  static SDateManager& instance();

  // ---- Start-up and the player's wiring (IDateManager) ----
  // Once: loads the record (an unreadable one is replaced by a fresh record, with a warning),
  // stamps createTime on a first run and places the first new-day boundary.
  void CheckInit() override;
  bool isInit() const { return isInit_; }
  // Sets the player's three callbacks; connecting again replaces them, so none is held twice.
  void ConnectPlayer(std::function<void()> onNewDay, std::function<void(std::int64_t)> onTimeUpdate,
                     std::function<void()> requestServerTime) override;
  void DisconnectPlayer();

  // ---- Day boundary ----
  // The first local midnight strictly after `t`, as a Unix second, for a zone `offsetSeconds`
  // east of UTC: floor((t + off) / 86400) x 86400 - off + 86400, with floor division also
  // below the epoch. Saturates at the ends of the 64-bit range.
  static std::int64_t GetNextNewDayWithLocalTime(std::int64_t t, int offsetSeconds);
  // The same in the local zone's standard offset.
  std::int64_t GetNextNewDayWithLocalTime(std::int64_t t) const;

  // ---- Requests ----
  // Back-off wait in seconds for a request count: 0 for 0, else min(60, floor(n^2 x 0.3 + 1)).
  static int CalcRequestTimeInterval(int requestCount);
  int CalcRequestTimeInterval() const { return CalcRequestTimeInterval(requestCount_); }
  void SendGetTimeRequest() override;
  // Forgets the current time until the next answer and asks at once.
  void EnterForeground() override;
  void RequestTime();
  // A network time in Unix seconds; 0 means none is available and is ignored.
  void OnTimeResponse(std::int64_t timeStampSeconds) override;

  // ---- Clock ----
  // Moves the trusted clock to `t`: ignored below kUnsetTime or behind the running clock.
  void SetCurrentTime(std::int64_t t);
  void SaveData();
  void OnNewDay();
  void OnSecondTick();
  // Per frame, with the frame's unscaled duration in seconds.
  void Update(double unscaledDt) override;

  // ---- Reading ----
  // Trusted current time, Unix seconds; 0 while unknown.
  std::int64_t curTime() const { return curTime_; }
  // The device's clock, Unix seconds: untrusted, never for rewards.
  std::int64_t deviceTime() const;
  // A network answer was accepted since start-up or the last return to the foreground.
  bool requestTimeOk() const override { return requestTimeOk_; }
  double playTime() const override { return static_cast<double>(data_.playTime); }
  // The gap between the last accepted time and the save before it, seconds; 0 when the time
  // stands behind that save.
  std::int64_t offlineTime() const override { return offlineTime_; }
  std::int64_t countdownNewDay() const override { return countdownNewDay_; }
  std::int64_t nextNewDay() const { return nextNewDay_; }
  std::int64_t lastSaveTime() const { return lastSaveTime_; }
  const GameTimeData& data() const { return data_; }
  int requestCount() const { return requestCount_; }
  double requestInterval() const { return requestInterval_; }
  bool isDirty() const { return isDirty_; }

 private:
  void LoadRecord();
  void SaveRecord();

  Services services_;
  bool isInit_ = false;
  GameTimeData data_;
  std::int64_t curTime_ = 0;
  std::int64_t lastSaveTime_ = 0;
  std::int64_t nextNewDay_ = 0;
  std::int64_t offlineTime_ = 0;
  std::int64_t countdownNewDay_ = 0;
  int requestCount_ = 0;
  bool isDirty_ = false;
  int saveInterval_ = 0;
  double requestPassTime_ = 0.0;
  double requestInterval_ = 0.0;
  double secondTickInterval_ = 0.0;
  bool requestTimeOk_ = false;

  std::function<void(std::int64_t)> onTimeUpdateCallback_;
  std::function<void()> onNewDayCallback_;
  std::function<void()> requestServerTimeImpl_;
};

}  // namespace dd::framework

// The trusted clock: network time answers, the second tick, offline time, the day boundary
// and the persisted time record.
#include "framework/date_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "framework/prefs_gateway.h"
#include "framework/util.h"
#include "platform/net/crypto.h"
#include "platform/log.h"

namespace dd::framework {

namespace {

constexpr std::string_view kTag = "date";
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Wide enough for the exact sum or difference of two 64-bit values, so the result can be clamped
// afterwards instead of overflowing first.
__extension__ using Wide = __int128;

std::int64_t Clamp64(Wide v) {
  if (v > kMax) return kMax;
  if (v < kMin) return kMin;
  return static_cast<std::int64_t>(v);
}
std::int64_t SatAdd(std::int64_t a, std::int64_t b) { return Clamp64(static_cast<Wide>(a) + b); }
std::int64_t SatSub(std::int64_t a, std::int64_t b) { return Clamp64(static_cast<Wide>(a) - b); }

// The framework's debug lines: while the shell's logging switch is on and the logger takes them.
bool DebugOn() { return Util::IsLog && platform::Logger::Get().MinLevel() <= platform::LogLevel::Debug; }
void Debug(const std::string& line) { platform::Logger::Get().Debug(kTag, line); }

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::int64_t> ParseInt64(std::string_view s) {
  // from_chars skips no white space itself, so "1, 2" would fail at its second part without this
  // trim.
  s = Trim(s);
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Both tests are needed: "12x" parses as 12 but stops before the x, while a number beyond 64
  // bits reports an error code.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

// ---- Record ---------------------------------------------------------------------------------------

std::string SDateManager::GameTimeData::ToText() const {
  return std::to_string(time) + "," + std::to_string(createTime) + "," + std::to_string(playTime) + "," +
         std::to_string(loginTime);
}

std::optional<SDateManager::GameTimeData> SDateManager::GameTimeData::FromText(std::string_view text) {
  std::int64_t values[4] = {};
  std::size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    // After the last part pos is size + 1, so "1,2,3" fails here on the fourth round. "1,2,3,"
    // leaves pos equal to size, passes, and is then rejected because its fourth part is empty.
    if (pos > text.size()) return std::nullopt;
    std::size_t comma = text.find(',', pos);
    std::string_view part = text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    std::optional<std::int64_t> v = ParseInt64(part);
    if (!v) return std::nullopt;
    values[i] = *v;
    pos = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
  }
  return GameTimeData{values[0], values[1], values[2], values[3]};
}

std::string SDateManager::GameTimeData::ToStored() const {
  return platform::crypto::Base64Encode(platform::crypto::ToBytes(ToText()));
}

std::optional<SDateManager::GameTimeData> SDateManager::GameTimeData::FromStored(std::string_view stored) {
  std::optional<platform::crypto::Bytes> bytes = platform::crypto::Base64Decode(stored);
  if (!bytes) return std::nullopt;
  return FromText(platform::crypto::ToString(*bytes));
}

// ---- Life -----------------------------------------------------------------------------------------

SDateManager::SDateManager(Services services) : services_(std::move(services)) {}

SDateManager& SDateManager::instance() { return SPlayer::instance().ownDateManager(); }

std::int64_t SDateManager::deviceTime() const { return services_.deviceNow ? services_.deviceNow() : 0; }

void SDateManager::CheckInit() {
  if (isInit_) return;
  isInit_ = true;
  LoadRecord();
  // First run (or a record that had to start fresh): the creation time is now, by the device.
  if (data_.createTime == 0) data_.createTime = deviceTime();
  lastSaveTime_ = data_.time;
  // The boundary follows the recorded time, not the present, so a midnight that passed while the
  // game was closed is found by the first answer. A fresh record starts from kUnsetTime, so its
  // first answer past the following midnight also counts as a new day.
  nextNewDay_ = GetNextNewDayWithLocalTime(data_.time);
}

void SDateManager::ConnectPlayer(std::function<void()> onNewDay, std::function<void(std::int64_t)> onTimeUpdate,
                                 std::function<void()> requestServerTime) {
  onNewDayCallback_ = std::move(onNewDay);
  onTimeUpdateCallback_ = std::move(onTimeUpdate);
  requestServerTimeImpl_ = std::move(requestServerTime);
}

void SDateManager::DisconnectPlayer() {
  onNewDayCallback_ = nullptr;
  onTimeUpdateCallback_ = nullptr;
  requestServerTimeImpl_ = nullptr;
}

void SDateManager::LoadRecord() {
  PrefsGateway* prefs = services_.prefs ? services_.prefs() : nullptr;
  if (prefs == nullptr) {
    platform::Logger::Get().Warning(kTag, "no settings store is connected; the time record starts fresh");
    return;
  }
  std::string stored = prefs->GetString(std::string(kRecordKey), "");
  // A missing or empty value is a first run: the defaults stand.
  if (stored.empty()) return;
  if (std::optional<GameTimeData> parsed = GameTimeData::FromStored(stored)) {
    data_ = *parsed;
    return;
  }
  platform::Logger::Get().Warning(kTag, "the stored time record could not be read; a fresh record starts");
  data_ = GameTimeData{};
}

void SDateManager::SaveRecord() {
  PrefsGateway* prefs = services_.prefs ? services_.prefs() : nullptr;
  if (prefs == nullptr) {
    platform::Logger::Get().Warning(kTag, "no settings store is connected; the time record was not saved");
    return;
  }
  prefs->SetString(std::string(kRecordKey), data_.ToStored());
  if (services_.needFlush) services_.needFlush();
}

void SDateManager::SaveData() {
  // Offline time is measured from here, so SetCurrentTime must take its difference before it calls
  // this.
  lastSaveTime_ = data_.time;
  SaveRecord();
  isDirty_ = false;
  // The next second tick counts this down to 0 and saves again if the clock has moved. After a
  // save made inside SetCurrentTime during a tick, isDirty_ is already false, so that tick does
  // not write twice.
  saveInterval_ = 1;
}

// ---- Day boundary ---------------------------------------------------------------------------------

std::int64_t SDateManager::GetNextNewDayWithLocalTime(std::int64_t t, int offsetSeconds) {
  // For t = 0 and an offset of 28800, local is 28800 and day is 0, which gives 0 - 28800 + 86400 =
  // 57600: 16:00 UTC, midnight eight hours east.
  Wide local = static_cast<Wide>(t) + offsetSeconds;
  Wide day = local / kSecondsPerDay;
  // With t = -1 and no offset the division gives 0; stepping down to -1 makes the result 0, the
  // midnight just ahead, instead of 86400.
  if (local % kSecondsPerDay != 0 && local < 0) --day;  // floor, not toward zero
  // Local midnight of the next day, back in UTC; always later than t.
  return Clamp64(day * kSecondsPerDay - offsetSeconds + kSecondsPerDay);
}

std::int64_t SDateManager::GetNextNewDayWithLocalTime(std::int64_t t) const {
  return GetNextNewDayWithLocalTime(t, services_.baseOffset ? services_.baseOffset() : 0);
}

// ---- Requests -------------------------------------------------------------------------------------

int SDateManager::CalcRequestTimeInterval(int requestCount) {
  // A count of 1 waits 1 s, 5 waits 8 s, 11 waits 37 s, and from 15 on the cap of 60 s holds.
  if (requestCount <= 0) return 0;
  float n = static_cast<float>(requestCount);
  // Capped before the conversion, so a huge count cannot overflow it.
  float wait = std::min(60.0f, n * n * 0.3f + 1.0f);
  return static_cast<int>(wait);
}

void SDateManager::SendGetTimeRequest() {
  // Nothing is sent here. The wait restarts, and OnSecondTick makes the request when it runs out;
  // with a count of 0 that is the next tick.
  requestPassTime_ = 0.0;
  requestInterval_ = CalcRequestTimeInterval();
}

void SDateManager::EnterForeground() {
  // All three resets must come before RequestTime, because the source may answer inside that call
  // and a later reset would wipe the answer. The record's own time stays as it is.
  requestCount_ = 0;
  curTime_ = 0;
  requestTimeOk_ = false;
  RequestTime();
}

void SDateManager::RequestTime() {
  // Counted before the call, since an immediate answer raises the count further in OnTimeResponse.
  if (requestCount_ < std::numeric_limits<int>::max()) ++requestCount_;
  if (DebugOn()) Debug("DateManager->requestTime:" + std::to_string(requestCount_));
  if (requestServerTimeImpl_) requestServerTimeImpl_();
}

void SDateManager::OnTimeResponse(std::int64_t timeStampSeconds) {
  if (DebugOn()) Debug("DateManager->OnTimeResponse:" + std::to_string(timeStampSeconds) + ", " + Util::TimeLogStr(timeStampSeconds));
  if (timeStampSeconds == 0) return;
  // An answer moves the schedule to its slow part: a count of 1 becomes 11, so the next request
  // waits 37 s instead of 1 s. Counts of 10 and more are left alone. This must precede the
  // interval calculation.
  if (requestCount_ <= 9) requestCount_ += 10;
  requestInterval_ = CalcRequestTimeInterval();
  requestPassTime_ = 0.0;
  requestTimeOk_ = true;
  SetCurrentTime(timeStampSeconds);
}

// ---- Clock ----------------------------------------------------------------------------------------

void SDateManager::SetCurrentTime(std::int64_t t) {
  if (t < kUnsetTime) return;
  // Never back within a foreground period.
  if (curTime_ != 0 && t < curTime_) return;
  // Read before curTime_ is overwritten below; it makes the first time of each period save even
  // after a short absence.
  bool firstOfPeriod = curTime_ == 0;
  // Without a recorded time there is nothing to measure from, so the first answer yields an
  // offline time of 0.
  if (data_.time == kUnsetTime) lastSaveTime_ = t;
  if (data_.createTime == 0) data_.createTime = t;

  // A time behind the last save (a clock set back since) is no time away.
  offlineTime_ = std::max<std::int64_t>(0, SatSub(t, lastSaveTime_));
  bool saveNow = offlineTime_ >= kSaveOfflineSeconds || firstOfPeriod;
  if (offlineTime_ >= kSaveOfflineSeconds && DebugOn())
    Debug("DateManager-> set offline time:" + std::to_string(offlineTime_) + ", " + Util::TimeLogStr(lastSaveTime_) + ", " +
          Util::TimeLogStr(t));

  // offlineTime_ holds only until the next accepted time: an answer 300 s after the last save
  // gives 300 and saves, and the following tick brings it down to 1.
  curTime_ = t;
  // The record keeps the latest time seen, and the new-day boundary stays the one after it.
  if (t > data_.time) data_.time = t;
  isDirty_ = true;
  // When t lies behind the record the boundary stays put, so this countdown can exceed a day.
  countdownNewDay_ = SatSub(nextNewDay_, t);

  if (countdownNewDay_ <= 0) {
    // However many boundaries lie behind, one new day is reported.
    if (DebugOn()) Debug("DateManager->NewDay curTime:" + Util::TimeLogStr(curTime_) + ", " + Util::TimeLogStr(nextNewDay_));
    // Computed from the current time, not by adding a day to the old boundary, so three days away
    // still leave the next boundary ahead of the clock.
    nextNewDay_ = GetNextNewDayWithLocalTime(curTime_);
    countdownNewDay_ = SatSub(nextNewDay_, curTime_);
    if (DebugOn()) Debug("DateManager->NextNewDay Time:" + Util::TimeLogStr(nextNewDay_));
    // Saved before the callbacks run, so the stored time already lies past the boundary and a
    // restart does not report the same day again.
    SaveData();
    if (onTimeUpdateCallback_) onTimeUpdateCallback_(curTime_);
    OnNewDay();
    // The save and the time update are already done; going on would repeat them.
    return;
  }
  if (saveNow) SaveData();
  if (onTimeUpdateCallback_) onTimeUpdateCallback_(curTime_);
}

void SDateManager::OnNewDay() {
  if (onNewDayCallback_) onNewDayCallback_();
}

void SDateManager::OnSecondTick() {
  // An answer below kUnsetTime sets the flag but leaves curTime_ at 0, so both are tested.
  if (requestTimeOk_ && curTime_ != 0) {
    // Added before the clock moves, so a save made inside SetCurrentTime includes this second.
    data_.playTime = SatAdd(data_.playTime, 1);
    SetCurrentTime(SatAdd(curTime_, 1));
  }
  requestPassTime_ += 1.0;
  if (requestPassTime_ >= requestInterval_) {
    requestPassTime_ = 0.0;
    RequestTime();
    // Taken after the request because RequestTime, and possibly an immediate answer, has changed
    // the count.
    requestInterval_ = CalcRequestTimeInterval();
  }
  if (saveInterval_ > 0) --saveInterval_;
  if (saveInterval_ <= 0 && isDirty_) SaveData();
}

void SDateManager::Update(double unscaledDt) {
  // A long or broken frame counts for at most half a second; the clock then runs slow and the
  // next network answer moves it on.
  double dt = unscaledDt > 0.0 ? std::min(unscaledDt, kMaxFrameSeconds) : 0.0;
  secondTickInterval_ += dt;
  if (secondTickInterval_ >= 1.0) {
    // The remainder is carried over: three frames of 0.4 s reach 1.2, tick once and leave 0.2. As
    // a frame adds at most 0.5, one tick per frame is enough.
    secondTickInterval_ -= 1.0;
    OnSecondTick();
  }
}

}  // namespace dd::framework

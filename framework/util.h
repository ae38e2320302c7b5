// The framework's utilities: the shell's logging switch and log helpers, platform tests, Unix
// time stamps and their texts (in an injectable time zone), the decimal and thousands
// formatters, long texts kept in the settings store as numbered chunks, the guide flags, and
// the camera fit arithmetic.
#pragma once

#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/camera_adjust.h"
#include "platform/timezone.h"

namespace dd::platform {
class SettingsStore;
class WallClock;
}  // namespace dd::platform

namespace dd::framework {

// A date and time of day that knows whether it is local or UTC.
struct DateTime {
  enum class Kind { Local, Utc };
  platform::CivilTime civil;
  int millisecond = 0;
  Kind kind = Kind::Local;
  bool operator==(const DateTime&) const = default;
};

// How reading a chunked text ended.
enum class LongTextState {
  Absent,   // nothing stored under the key
  Found,    // the whole text (possibly empty)
  Missing,  // a chunk is gone: the stored text is incomplete, fetch it again
};
struct LongText {
  LongTextState state = LongTextState::Absent;
  std::string text;
};

class Util {
 public:
  // The shell's logging switch; on at start-up until the native facade sets it.
  static inline std::atomic<bool> IsLog{true};
  static inline bool IsTestMode = false;
  static inline bool LevelGuideOpen = false;
  static inline bool GameDurationOpen = false;
  static inline std::string h5TssUrl;
  // Prefix of the shell's own settings keys, taken from the game configuration at start-up.
  static inline std::string GameName;
  // Chunk size of long texts, in UTF-16 code units.
  static constexpr int MaxChunkSize = 1000;
  static constexpr std::array<const char*, 4> s_timeFormatStrList = {"d", "h", "m", "s"};

  // ---- Logging (only while IsLog is set) ----

  // tag + "->" + the values joined by ", " ("null" for a missing value).
  template <typename... Values>
  static std::string ToLogMessage(std::string_view tag, const Values&... values) {
    std::string out(tag);
    out += "->";
    [[maybe_unused]] bool first = true;
    (AppendValue(out, values, first), ...);
    return out;
  }
  template <typename... Values>
  static void LogDebug(std::string_view tag, const Values&... values) {
    if (IsLog) WriteLog(0, ToLogMessage(tag, values...));
  }
  template <typename... Values>
  static void LogWarning(std::string_view tag, const Values&... values) {
    if (IsLog) WriteLog(1, ToLogMessage(tag, values...));
  }
  template <typename... Values>
  static void LogError(std::string_view tag, const Values&... values) {
    if (IsLog) WriteLog(2, ToLogMessage(tag, values...));
  }

  // ---- Platform ----
  static bool IsIOS() { return false; }
  static bool IsAndroid() { return false; }

  // ---- Time ----
  // The clock and zone the time functions use; null / empty restore the system's.
  static void SetClock(const platform::WallClock* clock);
  static void SetTimeZone(std::shared_ptr<const platform::TimeZone> zone);
  static std::shared_ptr<const platform::TimeZone> TimeZone();

  static std::int64_t localTimeStamp();
  static std::int64_t localTimeStampMill();
  // The date as UTC Unix seconds / milliseconds (a local date is converted through the zone).
  static std::int64_t DateToTimeStamp(const DateTime& date);
  static std::int64_t DateToTimeStampMill(const DateTime& date);
  // The local date and time of a Unix second.
  static DateTime TimeStampToDate(std::int64_t secondTick);
  // "yyyy/MM/dd HH:mm:ss" in UTC.
  static std::string ConvertTimestampToDateTime(std::int64_t timestamp);
  // "yyyy-MM-dd HH:mm:ss" / "yyyy-MM-dd", local.
  static std::string TimeStampFormat(std::int64_t timeStamp);
  static std::string TimeStampFormatDate(std::int64_t timeStamp);
  // "0" for 0, else "yyyy/MM/dd/HH:mm:ss", local.
  static std::string TimeLogStr(std::int64_t timeSecond);

  // ---- Numbers ----
  // The decimal text of `value` with at most `keepCount` decimals; further digits are cut
  // (toward zero), never rounded. With `isTrimZero` trailing zeros and a bare point go,
  // otherwise exactly keepCount decimals are shown. keepCount is clamped to 0..15. The
  // digits are those of the shortest text that reads back as the same number, so 0.29 keeps
  // 0.29. NaN gives "NaN", infinities "Infinity" / "-Infinity"; never "-0".
  static std::string NumberToString(double value, int keepCount, bool isTrimZero);
  static std::string NumberToString(float value, int keepCount, bool isTrimZero);
  // "0" for v <= 0, otherwise v with "," between groups of three digits.
  static std::string ToThousandsString(std::int64_t v);

  // ---- Long texts in the settings store ----
  // For a key K: the chunk count under K + "_chunks", chunk i under K + "_part" + i. Chunks
  // hold at most MaxChunkSize UTF-16 code units and end on code-point boundaries, so a
  // surrogate pair (a four-byte UTF-8 sequence) is never cut.
  static void SaveLongString(platform::SettingsStore& store, const std::string& key, const std::string& value);
  static LongText GetLongString(const platform::SettingsStore& store, const std::string& key);
  static void DeleteLongString(platform::SettingsStore& store, const std::string& key);
  // The chunks that SaveLongString writes, and the UTF-16 length of a UTF-8 text.
  static std::vector<std::string> SplitChunks(const std::string& utf8, int maxUnits);
  static std::size_t Utf16Length(std::string_view utf8);

  // The catalogue cache under GameName + "_Shop" and its version under GameName + "_ShopVersion".
  static void SaveLocalShopConfig(platform::SettingsStore& store, const std::string& value);
  static LongText GetLocalShopConfig(const platform::SettingsStore& store);
  static int GetLocalShopConfigVersion(const platform::SettingsStore& store);
  // Does not save the store.
  static void SaveLocalShopConfigVersion(platform::SettingsStore& store, int version);

  // ---- Guide flags (GameName + suffix; true while the flag is 0 or missing) ----
  static void UpdateLevelJumpToClose(platform::SettingsStore& store);
  static void UpdateGameDurationJumpToClose(platform::SettingsStore& store);
  static void UpdateLevelFirstGuide(platform::SettingsStore& store);
  static void UpdateGameDurationFirstGuide(platform::SettingsStore& store);
  static bool GetLevelJumpToClose(const platform::SettingsStore& store);
  static bool GetGameDurationJumpToClose(const platform::SettingsStore& store);
  static bool GetLevelFirstGuide(const platform::SettingsStore& store);
  static bool GetGameDurationFirstGuide(const platform::SettingsStore& store);

 private:
  static void WriteLog(int level, const std::string& line);

  static void Sep(std::string& out, bool& first) {
    if (!first) out += ", ";
    first = false;
  }
  static void AppendValue(std::string& out, std::nullptr_t, bool& first) {
    Sep(out, first);
    out += "null";
  }
  static void AppendValue(std::string& out, const char* s, bool& first) {
    Sep(out, first);
    out += s ? s : "null";
  }
  static void AppendValue(std::string& out, std::string_view s, bool& first) {
    Sep(out, first);
    out += s;
  }
  static void AppendValue(std::string& out, const std::string& s, bool& first) {
    Sep(out, first);
    out += s;
  }
  static void AppendValue(std::string& out, bool b, bool& first) {
    Sep(out, first);
    out += b ? "True" : "False";
  }
  template <typename N, std::enable_if_t<std::is_arithmetic_v<N>, int> = 0>
  static void AppendValue(std::string& out, N n, bool& first) {
    Sep(out, first);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
  }
  template <typename T>
  static void AppendValue(std::string& out, const std::optional<T>& v, bool& first) {
    if (v) AppendValue(out, *v, first);
    else AppendValue(out, nullptr, first);
  }
};


}  // namespace dd::framework

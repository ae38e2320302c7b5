// Utilities: time texts, number formatting, chunked long texts and guide flags.
#include "framework/util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

namespace dd::framework {

namespace {

// Turns Unix times into text, formats numbers, stores long texts in chunks and works out a camera
// scale. The time functions share one TimeServices object, whose mutex guards the injected clock,
// the zone and the one-time zone refresh; local times go from Unix seconds through TimeStampToDate
// to the text helpers. Long texts go through SplitChunks to numbered settings keys, and the count
// key tells reading and deletion which parts belong to the text. Util::GameName prefixes the shop
// and flag keys, so it must have its final value before those are used.
struct TimeServices {
  std::mutex mutex;
  const platform::WallClock* clock = nullptr;
  std::shared_ptr<const platform::TimeZone> zone;
  bool zoneRefreshed = false;
};

// Built at the first call, so code that runs during static initialisation can already use it.
TimeServices& Time() {
  static TimeServices t;
  return t;
}

const platform::WallClock& Clock() {
  static platform::SystemWallClock system;
  std::lock_guard lock(Time().mutex);
  return Time().clock ? *Time().clock : system;
}

std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string Four(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", v);
  return buf;
}

// With '/' for both separators the text becomes "2024/03/05/10:20:30". The chain starts from a
// std::string, so the char separators are appended and not added as numbers.
std::string FormatCivil(const platform::CivilTime& t, char dateSep, char between) {
  return Four(t.year) + dateSep + Two(t.month) + dateSep + Two(t.day) + between + Two(t.hour) + ":" + Two(t.minute) +
         ":" + Two(t.second);
}

// Length in bytes of the UTF-8 sequence at `i`, and its UTF-16 length; a byte that does not
// start a well-formed sequence counts as one byte and one unit.
std::pair<std::size_t, std::size_t> CodePointAt(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // Covers a stray continuation byte, an invalid lead byte and a sequence cut off by the end of
  // the text. Advancing by one byte keeps the callers' loops moving through malformed input.
  if (len == 0 || i + len > s.size()) return {1, 1};
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
  // Four-byte sequences encode code points above U+FFFF, which take a surrogate pair in UTF-16.
  return {len, len == 4 ? 2 : 1};
}

// A template, so that a float is printed with its own shortest digits: 0.1f gives "0.1", while
// widened to double it would show the digits of its binary error.
template <typename F>
std::string FormatDecimal(F value, int keepCount, bool isTrimZero) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::size_t k = static_cast<std::size_t>(std::clamp(keepCount, 0, 15));
  char buf[400];
  // Fixed notation has no exponent, so the text can be long: the largest double has 309 digits
  // before the point, which the buffer must hold.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  auto dot = s.find('.');
  std::string whole = s.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : s.substr(dot + 1);
  // Cutting the text avoids the error of scaling by a power of ten: -1.239 with two decimals
  // becomes "-1.23".
  if (fraction.size() > k) fraction.resize(k);
  if (isTrimZero) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  } else {
    fraction.resize(k, '0');
  }
  // Decided after the cut, so -0.004 with two decimals gives "0.00", or "0" when trimmed. An empty
  // fraction counts as zero here.
  bool zero = std::all_of(whole.begin(), whole.end(), [](char c) { return c == '0'; }) &&
              std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
  std::string out = negative && !zero ? "-" : "";
  out += whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

std::string ChunkCountKey(const std::string& key) { return key + "_chunks"; }
std::string ChunkKey(const std::string& key, int i) { return key + "_part" + std::to_string(i); }

std::string ShopKey() { return Util::GameName + "_Shop"; }
std::string ShopVersionKey() { return Util::GameName + "_ShopVersion"; }

// Storing 1 turns the matching FlagClear result from true to false, so the Update and Get
// functions of one flag must use the same suffix.
void SetFlag(platform::SettingsStore& store, const char* suffix) { store.SetInt(Util::GameName + suffix, 1); }
bool FlagClear(const platform::SettingsStore& store, const char* suffix) {
  return store.GetInt(Util::GameName + suffix, 0) == 0;
}

}  // namespace

void Util::WriteLog(int level, const std::string& line) {
  auto& log = platform::Logger::Get();
  if (level == 0) log.Debug("Util", line);
  else if (level == 1) log.Warning("Util", line);
  else log.Error("Util", line);
}

// ---- Time ----

void Util::SetClock(const platform::WallClock* clock) {
  std::lock_guard lock(Time().mutex);
  // Only the pointer is kept, so the clock must outlive its use here.
  Time().clock = clock;
}

void Util::SetTimeZone(std::shared_ptr<const platform::TimeZone> zone) {
  std::lock_guard lock(Time().mutex);
  Time().zone = std::move(zone);
}

std::shared_ptr<const platform::TimeZone> Util::TimeZone() {
  std::lock_guard lock(Time().mutex);
  // The system zone is made on first need, and again after SetTimeZone was given an empty pointer.
  // Callers get a shared pointer, so a zone they are using survives being replaced.
  if (!Time().zone) Time().zone = platform::MakeSystemTimeZone();
  return Time().zone;
}

std::int64_t Util::localTimeStamp() { return Clock().UnixSeconds(); }
std::int64_t Util::localTimeStampMill() { return Clock().UnixMillis(); }

std::int64_t Util::DateToTimeStamp(const DateTime& date) {
  if (date.kind == DateTime::Kind::Utc) return platform::UnixSecondsFromCivil(date.civil);
  return TimeZone()->FromLocal(date.civil);
}

std::int64_t Util::DateToTimeStampMill(const DateTime& date) {
  // The milliseconds count forward from the whole second, also before 1970: half a second before
  // the epoch is second -1 plus 500, which gives -500.
  return DateToTimeStamp(date) * 1000 + date.millisecond;
}

DateTime Util::TimeStampToDate(std::int64_t secondTick) {
  {
    // The lock is held through the refresh, so other threads wait here until it is done. The block
    // must end before TimeZone() is called, because that locks the same mutex, which is not
    // recursive.
    std::lock_guard lock(Time().mutex);
    if (!Time().zoneRefreshed) {
      // The device's zone may have changed since the process started.
      platform::SystemTimeZone::Refresh();
      Time().zoneRefreshed = true;
    }
  }
  return DateTime{TimeZone()->ToLocal(secondTick), 0, DateTime::Kind::Local};
}

std::string Util::ConvertTimestampToDateTime(std::int64_t timestamp) {
  return FormatCivil(platform::CivilFromUnixSeconds(timestamp), '/', ' ');
}

std::string Util::TimeStampFormat(std::int64_t timeStamp) {
  return FormatCivil(TimeStampToDate(timeStamp).civil, '-', ' ');
}

std::string Util::TimeStampFormatDate(std::int64_t timeStamp) {
  auto t = TimeStampToDate(timeStamp).civil;
  return Four(t.year) + "-" + Two(t.month) + "-" + Two(t.day);
}

std::string Util::TimeLogStr(std::int64_t timeSecond) {
  if (timeSecond == 0) return "0";
  return FormatCivil(TimeStampToDate(timeSecond).civil, '/', '/');
}

// ---- Numbers ----

std::string Util::NumberToString(double value, int keepCount, bool isTrimZero) {
  return FormatDecimal(value, keepCount, isTrimZero);
}

std::string Util::NumberToString(float value, int keepCount, bool isTrimZero) {
  return FormatDecimal(value, keepCount, isTrimZero);
}

std::string Util::ToThousandsString(std::int64_t v) {
  if (v <= 0) return "0";
  std::string digits = std::to_string(v);
  std::string out;
  // Size of the short leading group, 0 when the digits divide evenly into threes.
  int lead = static_cast<int>(digits.size() % 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 the lead is 1, so commas go before digits 1 and 4, giving "1,234,567". The test
    // on i prevents a leading comma when the lead is 0.
    if (i > 0 && (static_cast<int>(i) - lead) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// ---- Long texts ----

std::size_t Util::Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    auto [bytes, u] = CodePointAt(utf8, i);
    i += bytes;
    units += u;
  }
  return units;
}

std::vector<std::string> Util::SplitChunks(const std::string& utf8, int maxUnits) {
  std::vector<std::string> chunks;
  // At least 2 units, so that a surrogate pair fits into an empty chunk; with a limit of 1 it
  // would push empty chunks and still exceed the limit.
  std::size_t limit = static_cast<std::size_t>(std::max(2, maxUnits));
  std::string current;
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    auto [bytes, u] = CodePointAt(utf8, i);
    // The chunk closes before the code point that would overflow it: with a limit of 3, "ab"
    // followed by a four-byte sequence makes 4 units, so that sequence opens the next chunk.
    if (units + u > limit) {
      chunks.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before it is filled again.
      current.clear();
      units = 0;
    }
    current.append(utf8, i, bytes);
    units += u;
    i += bytes;
  }
  if (!current.empty()) chunks.push_back(std::move(current));
  return chunks;
}

void Util::SaveLongString(platform::SettingsStore& store, const std::string& key, const std::string& value) {
  // Old parts go first, while the old count is still there to name them. Otherwise replacing three
  // parts by one would leave the second and third behind with no count covering them.
  DeleteLongString(store, key);
  if (value.empty()) {
    // A stored count of 0 makes GetLongString answer Found with an empty text, not Absent.
    store.SetInt(ChunkCountKey(key), 0);
    return;
  }
  auto chunks = SplitChunks(value, MaxChunkSize);
  store.SetInt(ChunkCountKey(key), static_cast<int>(chunks.size()));
  for (std::size_t i = 0; i < chunks.size(); ++i) store.SetString(ChunkKey(key, static_cast<int>(i)), chunks[i]);
  store.Save();
}

LongText Util::GetLongString(const platform::SettingsStore& store, const std::string& key) {
  if (!store.HasKey(ChunkCountKey(key))) return {LongTextState::Absent, {}};
  int count = store.GetInt(ChunkCountKey(key), 0);
  std::string text;
  for (int i = 0; i < count; ++i) {
    // One lost part discards the text gathered so far, so a caller does not receive a truncated
    // text as if it were whole.
    if (!store.HasKey(ChunkKey(key, i))) return {LongTextState::Missing, {}};
    text += store.GetString(ChunkKey(key, i));
  }
  return {LongTextState::Found, std::move(text)};
}

void Util::DeleteLongString(platform::SettingsStore& store, const std::string& key) {
  if (!store.HasKey(ChunkCountKey(key))) return;
  // The count must be read before its key is deleted, since it is the record of how many part keys
  // exist.
  int count = store.GetInt(ChunkCountKey(key), 0);
  for (int i = 0; i < count; ++i) store.DeleteKey(ChunkKey(key, i));
  store.DeleteKey(ChunkCountKey(key));
  store.Save();
}

void Util::SaveLocalShopConfig(platform::SettingsStore& store, const std::string& value) {
  SaveLongString(store, ShopKey(), value);
}

LongText Util::GetLocalShopConfig(const platform::SettingsStore& store) { return GetLongString(store, ShopKey()); }

int Util::GetLocalShopConfigVersion(const platform::SettingsStore& store) {
  // -1 stands for no stored version.
  int version = store.GetInt(ShopVersionKey(), -1);
  // The whole text is passed as the tag, so the logged line ends in "->".
  LogDebug("shoplog get version = " + std::to_string(version));
  return version;
}

void Util::SaveLocalShopConfigVersion(platform::SettingsStore& store, int version) {
  store.SetInt(ShopVersionKey(), version);
}

// ---- Guide flags ----

void Util::UpdateLevelJumpToClose(platform::SettingsStore& store) { SetFlag(store, "_LevelJumpToClose"); }
void Util::UpdateGameDurationJumpToClose(platform::SettingsStore& store) { SetFlag(store, "_GameDurationJumpToClose"); }
void Util::UpdateLevelFirstGuide(platform::SettingsStore& store) { SetFlag(store, "_LevelFirstGuide"); }
void Util::UpdateGameDurationFirstGuide(platform::SettingsStore& store) { SetFlag(store, "_GameDurationFirstGuide"); }
bool Util::GetLevelJumpToClose(const platform::SettingsStore& store) { return FlagClear(store, "_LevelJumpToClose"); }
bool Util::GetGameDurationJumpToClose(const platform::SettingsStore& store) {
  return FlagClear(store, "_GameDurationJumpToClose");
}
bool Util::GetLevelFirstGuide(const platform::SettingsStore& store) { return FlagClear(store, "_LevelFirstGuide"); }
bool Util::GetGameDurationFirstGuide(const platform::SettingsStore& store) {
  return FlagClear(store, "_GameDurationFirstGuide");
}

// ---- Camera fit ----

float SCameraAdjust::FitScale(int screenWidth, int screenHeight, float maxScale) {
  // Without a usable screen size the scale is 1, and maxScale is not applied.
  if (screenWidth <= 0 || screenHeight <= 0) return 1.0f;
  double h = kDesignHeight;
  // Only a screen narrower in proportion than the design is scaled up, keeping the design width in
  // view. A height-to-width ratio twice the design's gives a scale of about 2 before the cap;
  // wider screens stay at 1 unless maxScale is lower.
  if (static_cast<double>(screenHeight) / screenWidth > static_cast<double>(kDesignHeight) / kDesignWidth)
    h = std::nearbyint(static_cast<double>(kDesignWidth) / screenWidth * screenHeight);
  return std::min(static_cast<float>(h / kDesignHeight), maxScale);
}

}  // namespace dd::framework

// Utilities: log messages, time texts in two zones, number formatters, chunked long texts,
// guide flags and the camera fit.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "framework/util.h"
#include "platform/settings_store.h"
#include "platform/timezone.h"
#include "platform/wall_clock.h"

using dd::framework::DateTime;
using dd::framework::LongTextState;
using dd::framework::SCameraAdjust;
using dd::framework::Util;
using dd::platform::MemorySettingsStore;

namespace {

// Runs a test body with the utilities set to a given zone, and the system's zone after.
struct ZoneScope {
  // The parse result is dereferenced unchecked, so the rule must be a valid POSIX zone text.
  explicit ZoneScope(const char* rule) {
    Util::SetTimeZone(std::make_shared<dd::platform::PosixTimeZone>(*dd::platform::PosixTimeZone::Parse(rule)));
  }
  // The zone is static state shared by all tests, so it is put back even when a test body returns
  // early.
  ~ZoneScope() { Util::SetTimeZone(nullptr); }
};

// Yields asciiCount + 2 × pairs UTF-16 units but asciiCount + 4 × pairs bytes. With 999 and 1 that
// is 1001 units in 1003 bytes, so the two measures cannot be mixed up unnoticed.
std::string Utf8Units(std::size_t asciiCount, std::size_t pairs) {
  std::string s(asciiCount, 'a');
  for (std::size_t i = 0; i < pairs; ++i) s += "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
  return s;
}

}  // namespace

TEST(UtilLog, MessagesJoinValuesAndShowMissingOnesAsNull) {
  EXPECT_EQ(Util::ToLogMessage("Tag", 1, std::optional<int>{}), "Tag->1, null");
  // Without values the arrow stays, so the tag can still be told from the message.
  EXPECT_EQ(Util::ToLogMessage("Tag"), "Tag->");
  EXPECT_EQ(Util::ToLogMessage("T", "a", std::string("b"), true, 2.5, nullptr), "T->a, b, True, 2.5, null");
}

TEST(UtilTime, TextsInUtcPlusEightAndUtcMinusFive) {
  const std::int64_t t = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
  struct Case {
    const char* zone;
    const char* stamp;
    const char* date;
    const char* logText;
  };
  // POSIX rules count hours west of UTC as positive, so CST-8 is eight hours ahead and EST5 five
  // behind. 22:13:20 UTC thus becomes 06:13:20 on the next day in one case and 17:13:20 on the
  // same day in the other.
  const Case cases[] = {
      {"CST-8", "2023-11-15 06:13:20", "2023-11-15", "2023/11/15/06:13:20"},
      {"EST5", "2023-11-14 17:13:20", "2023-11-14", "2023/11/14/17:13:20"},
  };
  for (const auto& c : cases) {
    // Lives inside the loop body, so each zone is undone before the next one is set.
    ZoneScope zone(c.zone);
    EXPECT_EQ(Util::TimeStampFormat(t), c.stamp) << c.zone;
    EXPECT_EQ(Util::TimeStampFormatDate(t), c.date) << c.zone;
    EXPECT_EQ(Util::TimeLogStr(t), c.logText) << c.zone;
    // Zero is written as a bare 0 and not as a date in 1970.
    EXPECT_EQ(Util::TimeLogStr(0), "0");
    // UTC texts do not depend on the zone.
    EXPECT_EQ(Util::ConvertTimestampToDateTime(t), "2023/11/14 22:13:20");
    // A local date converts back to the same instant.
    DateTime local = Util::TimeStampToDate(t);
    EXPECT_EQ(local.kind, DateTime::Kind::Local);
    EXPECT_EQ(Util::DateToTimeStamp(local), t) << c.zone;
    // The civil fields hold whole seconds, so the milliseconds travel separately and are added
    // after the conversion.
    EXPECT_EQ(Util::DateToTimeStampMill(DateTime{local.civil, 250, DateTime::Kind::Local}), t * 1000 + 250);
  }
  // The kind decides how the fields are read: marked as UTC, they convert without any zone offset.
  EXPECT_EQ(Util::DateToTimeStamp(DateTime{{2023, 11, 14, 22, 13, 20}, 0, DateTime::Kind::Utc}), t);
}

TEST(UtilTime, StampsComeFromTheInjectedClock) {
  dd::platform::ManualWallClock clock(1'234'567);
  clock.AdvanceMillis(890);
  Util::SetClock(&clock);
  EXPECT_EQ(Util::localTimeStamp(), 1'234'567);
  EXPECT_EQ(Util::localTimeStampMill(), 1'234'567'890);
  // Util was given the address of a local clock, so it must be detached before that clock goes out
  // of scope.
  Util::SetClock(nullptr);
}

TEST(UtilNumbers, DecimalsAreCutNeverRounded) {
  struct Case {
    double value;
    int keep;
    bool trim;
    const char* text;
  };
  // Digits are cut toward zero, so -1.25 gives -1.2 and not -1.3, and a result of zero loses its
  // minus sign. 0.29 guards against multiplying and cutting: 0.29 × 100 is 28.999999999999996 as a
  // double, which would print 0.28.
  const Case cases[] = {
      {1.2399, 2, true, "1.23"},   {1.5, 2, true, "1.5"},       {1.5, 2, false, "1.50"},
      {2.0, 2, true, "2"},         {2.0, 2, false, "2.00"},     {-1.25, 1, true, "-1.2"},
      {-1.25, 1, false, "-1.2"},   {0.29, 2, true, "0.29"},     {-1.2, 1, true, "-1.2"},
      {3.99, 0, true, "3"},        {-3.99, 0, false, "-3"},     {-0.04, 1, true, "0"},
      {-0.04, 1, false, "0.0"},    {1.23456789, 6, true, "1.234567"},
      {5.5, -3, true, "5"},        // a negative count is taken as 0
      {0.1, 40, true, "0.1"},      // an excessive count is clamped
      {3e10, 2, true, "30000000000"},  // beyond 32 bits
      {-9.87654321e12, 3, false, "-9876543210000.000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Util::NumberToString(c.value, c.keep, c.trim), c.text) << c.value << " k=" << c.keep;
  // Widened to double, 0.29f is about 0.28999999, so the cut has to work from the shortest decimal
  // text of the float to keep 0.29.
  EXPECT_EQ(Util::NumberToString(0.29f, 2, true), "0.29");
  EXPECT_EQ(Util::NumberToString(std::nan(""), 2, true), "NaN");
  EXPECT_EQ(Util::NumberToString(-1.0 / 0.0, 2, true), "-Infinity");
}

TEST(UtilNumbers, ThousandsGroups) {
  struct Case {
    std::int64_t v;
    const char* text;
  };
  // Negative amounts show as 0 and carry no sign or groups.
  for (auto [v, text] : {Case{0, "0"}, Case{-5, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"},
                         Case{1234567, "1,234,567"}, Case{12345678901LL, "12,345,678,901"}})
    EXPECT_EQ(Util::ToThousandsString(v), text) << v;
}

TEST(UtilLongText, ChunksHoldAtMostAThousandUnitsAndNeverCutAPair) {
  MemorySettingsStore store;
  std::string long2500(2500, 'x');
  Util::SaveLongString(store, "K", long2500);
  // 2500 units split into 1000, 1000 and 500.
  EXPECT_EQ(store.GetInt("K_chunks"), 3);
  EXPECT_EQ(store.GetString("K_part0").size(), 1000u);
  EXPECT_EQ(store.GetString("K_part2").size(), 500u);
  auto read = Util::GetLongString(store, "K");
  EXPECT_EQ(read.state, LongTextState::Found);
  EXPECT_EQ(read.text, long2500);

  // A shorter text must also delete the parts left from the longer one, or K_part1 and K_part2
  // would stay in the store for good.
  Util::SaveLongString(store, "K", std::string(900, 'y'));
  EXPECT_EQ(store.GetInt("K_chunks"), 1);
  EXPECT_FALSE(store.HasKey("K_part1"));
  EXPECT_FALSE(store.HasKey("K_part2"));

  // 999 units then a pair: the pair moves whole into the second chunk.
  std::string withPair = Utf8Units(999, 1) + "tail";
  // 999 letters, 2 units for the pair and 4 for the tail.
  EXPECT_EQ(Util::Utf16Length(withPair), 1005u);
  Util::SaveLongString(store, "P", withPair);
  EXPECT_EQ(store.GetInt("P_chunks"), 2);
  EXPECT_EQ(Util::Utf16Length(store.GetString("P_part0")), 999u);
  EXPECT_EQ(store.GetString("P_part1"), "\xF0\x9F\x98\x80tail");
  EXPECT_EQ(Util::GetLongString(store, "P").text, withPair);
  // The single leading letter shifts the pairs off even positions: after 499 pairs a chunk holds
  // 999 units, and the next pair would make 1001. Chunks therefore have to stop short of the
  // limit.
  for (const auto& chunk : Util::SplitChunks(Utf8Units(1, 1500), Util::MaxChunkSize))
    EXPECT_LE(Util::Utf16Length(chunk), 1000u);
}

TEST(UtilLongText, AbsentEmptyAndMissingChunkReads) {
  MemorySettingsStore store;
  EXPECT_EQ(Util::GetLongString(store, "K").state, LongTextState::Absent);
  int saves = store.SaveCount();
  Util::SaveLongString(store, "K", "");
  EXPECT_EQ(store.SaveCount(), saves) << "an empty text leaves only a count and no save";
  // A stored empty text reads as Found, which keeps it apart from a key that was never written.
  auto empty = Util::GetLongString(store, "K");
  EXPECT_EQ(empty.state, LongTextState::Found);
  EXPECT_EQ(empty.text, "");

  Util::SaveLongString(store, "K", std::string(2100, 'z'));
  // Removes the middle one of three parts. The read then reports Missing with no text instead of
  // joining the first and last parts into a wrong one.
  store.DeleteKey("K_part1");
  auto broken = Util::GetLongString(store, "K");
  EXPECT_EQ(broken.state, LongTextState::Missing);
  EXPECT_EQ(broken.text, "");

  // Runs with one part already gone, and must still remove the count and the parts on either side
  // of the gap.
  Util::DeleteLongString(store, "K");
  EXPECT_TRUE(store.Keys().empty());
}

TEST(UtilLongText, ShopCacheAndVersionUseTheGameNamePrefix) {
  MemorySettingsStore store;
  // A static that prefixes the keys below; it is cleared at the end so that later tests do not
  // inherit it.
  Util::GameName = "Delve";
  // -1 means that no version was saved, which keeps 0 free as a real version.
  EXPECT_EQ(Util::GetLocalShopConfigVersion(store), -1);
  Util::SaveLocalShopConfigVersion(store, 3);
  EXPECT_EQ(store.GetInt("Delve_ShopVersion"), 3);
  Util::SaveLocalShopConfig(store, R"({"rows":[]})");
  EXPECT_EQ(store.GetString("Delve_Shop_part0"), R"({"rows":[]})");
  EXPECT_EQ(Util::GetLocalShopConfig(store).text, R"({"rows":[]})");

  // The stored value has the opposite sense: the guide is due while the key is absent, and storing
  // 1 turns the answer to false.
  EXPECT_TRUE(Util::GetLevelJumpToClose(store));
  Util::UpdateLevelJumpToClose(store);
  EXPECT_FALSE(Util::GetLevelJumpToClose(store));
  EXPECT_EQ(store.GetInt("Delve_LevelJumpToClose"), 1);
  EXPECT_TRUE(Util::GetGameDurationFirstGuide(store));
  Util::UpdateGameDurationFirstGuide(store);
  EXPECT_FALSE(Util::GetGameDurationFirstGuide(store));
  Util::GameName.clear();
}

TEST(CameraFit, ScalesTallScreensUpToTheCap) {
  // The scale is the screen's height over width divided by that of 1080 × 1920: 2.2222 / 1.7778 is
  // 1.25. Wider screens would fall below 1 and are held there. 1000 × 4000 gives 2.25 and is cut
  // to the cap, 1.5 unless the third argument sets another.
  EXPECT_FLOAT_EQ(SCameraAdjust::FitScale(1080, 2400), 1.25f);
  EXPECT_FLOAT_EQ(SCameraAdjust::FitScale(1080, 1920), 1.0f);
  EXPECT_FLOAT_EQ(SCameraAdjust::FitScale(1920, 1080), 1.0f);
  EXPECT_FLOAT_EQ(SCameraAdjust::FitScale(1000, 4000), 1.5f);
  EXPECT_FLOAT_EQ(SCameraAdjust::FitScale(1000, 4000, 1.8f), 1.8f);
}

/*
 * Checks that a game record survives the trip to JSON text and back, and that damaged or foreign
 * text does only limited harm. FreshDb and PopulatedDb supply the records, EditedFreshText spoils
 * the text of a new game in one chosen way, and ParseDbJson reads the result for comparison with
 * an expected record. The direct writer and the fast reader are each held against a slower path
 * through a general JSON tree, which serves as the reference. Throughout, a member that is absent
 * or unusable reads as its zero value, not as the new-game default.
 */
#include "game/save/db_json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace dd::game {
namespace {

using Json = nlohmann::ordered_json;

// Init fills in the new-game values and sizes the lists. A DB without it has zeros and empty
// lists, which is what parsing "{}" gives, so the two are not interchangeable here.
DB FreshDb() {
  DB db;
  db.Init(false);
  return db;
}

// Binary mode keeps line ends as stored, because the caller compares the text byte for byte. A
// file that cannot be opened gives an empty string rather than an error, so the caller has to
// check for that.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The text of a fresh game, changed by `edit`.
std::string EditedFreshText(const std::function<void(Json&)>& edit) {
  // The edit sees the keys as they are stored, such as "<Lv>k__BackingField", and may add, replace
  // or erase members. Dumping with indent 4 gives the same layout as the direct writer.
  Json tree = DbToJson(FreshDb());
  edit(tree);
  return tree.dump(4);
}

// Ties the stored sample to the code in both directions: the file must read as a new game, and a
// new game must be written as exactly this file. A changed default, member name or member order
// therefore needs the sample file changed as well.
TEST(SaveJson, FreshSampleFileMatchesNewGame) {
  const std::string text = ReadFile(std::string(DD_TEST_DATA_DIR) + "/game/save/data/fresh_save.json");
  ASSERT_FALSE(text.empty());
  const DbParseResult parsed = ParseDbJson(text);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.ignoredMembers, 0);
  EXPECT_EQ(parsed.db, FreshDb());
  EXPECT_EQ(DbToJsonText(parsed.db), text);
  EXPECT_EQ(DbToJsonText(FreshDb()), text);
}

// A record whose members differ widely from a new game, so that a member lost or swapped on the
// way shows up. Starting from FreshDb matters: the indexed writes below rely on lists that Init
// has already sized.
DB PopulatedDb() {
  DB db = FreshDb();
  db.rebornCnt = 12;
  db.bestTotalFloor = 345;
  db.bgmVolume = 0.73f;
  db.isShowedReview = true;
  // The largest value is 8 × 111,111,111 = 888,888,888, which still fits an int.
  for (int i = 0; i < 9; ++i) db.statusDB.rscArr[static_cast<std::size_t>(i)] = 111'111'111 * i;
  for (int i = 0; i < 8; ++i) {
    db.statusDB.matArr[static_cast<std::size_t>(i)] = 7 * i + 1;
    db.statusDB.msrArr[static_cast<std::size_t>(i)] = 13 * i;
  }
  db.statusDB.goldCoin = Enum::MAX_ITEM_CNT;
  db.statusDB.fameLv = -3;
  db.upgradeDB.upgAttackSpeed.Lv = 19;
  db.upgradeDB.upgAttackSpeed.Price = 36'300;
  // One third has no finite decimal form, so it comes back equal only if enough digits are
  // written.
  db.transcendDB.upgIncAutoOrePer.DefVal = 1.0f / 3.0f;
  db.mushDB.isUnlock = true;
  db.mushDB.ms4_UpgNextStageSkipPer.Lv = 999;
  // Each entry gets three abilities, matching abilityCnt, with floats of very different size: a
  // plain fraction, one small enough for an exponent, and one that uses nearly all the digits a
  // float has.
  for (auto& bless : db.oreBlessDB.saveDts) {
    bless.isUnlock = true;
    bless.abilityCnt = 3;
    bless.abilityList = {{Enum::OREBLESS_ABT::INC_ORE1_RWD_PER, Enum::GRADE::LEGEND, 0.15f},
                         {Enum::OREBLESS_ABT::ATKSPD_PER, Enum::GRADE::COMMON, 1e-7f},
                         {Enum::OREBLESS_ABT::INC_TIMER, Enum::GRADE::MYTH, 123456.79f}};
  }
  db.missionDB.saveDts[3].Exp = 999;
  db.autoMiningDB.saveDts[4] = {true, 17, 59, 4000};
  db.decoDB.IsBuyedArr[5] = true;
  db.stageDB.isUnlockArr.assign(8, true);
  db.timePieceDB.isAutoActiveTimePiece = true;
  db.shopDB.IsAcceptFameSupplyArr[14] = true;
  return db;
}

// Comparing the text of the parsed record as well as the record itself also covers differences
// that operator== would not see, such as the sign of a zero.
TEST(SaveJson, PopulatedRecordRoundTrips) {
  const DB db = PopulatedDb();
  const std::string text = DbToJsonText(db);
  const DbParseResult parsed = ParseDbJson(text);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.ignoredMembers, 0);
  EXPECT_EQ(parsed.db, db);
  EXPECT_EQ(DbToJsonText(parsed.db), text);
}

// A float widened to double would print as 0.05000000074505806; the writer must give the shortest
// form that still reads back. Whole numbers keep their ".0", so they stay floats in the text.
TEST(SaveJson, FloatsAreWrittenShort) {
  const std::pair<float, const char*> cases[] = {
      {0.05f, "0.05"}, {0.0f, "0.0"}, {1.2f, "1.2"}, {0.4f, "0.4"}, {1000.0f, "1000.0"}, {1e-7f, "1e-07"},
  };
  for (const auto& [value, written] : cases) {
    DB db;
    db.bgmVolume = value;
    // The key in front and the comma and line end behind make the search match the whole number,
    // not just its first digits. This needs bgmVolume to be followed by another member.
    EXPECT_NE(DbToJsonText(db).find(std::string("\"bgmVolume\": ") + written + ",\n"), std::string::npos) << written;
  }
}

// Every float reads back as itself, whatever its decimal form.
TEST(SaveJson, FloatsReadBackExactly) {
  DB db;
  // A DB without Init has no entries, so one is made to carry the long list of floats.
  db.oreBlessDB.saveDts.resize(1);
  auto& list = db.oreBlessDB.saveDts[0].abilityList;
  std::uint32_t bits = 0x3d4ccccd;  // walks a spread of bit patterns across the whole range
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the same sequence appears on every
    // run and platform.
    bits = bits * 1664525u + 1013904223u;
    const float f = std::bit_cast<float>(bits);
    // Patterns that are infinity or NaN are left out, because JSON has no number for them and they
    // could not read back.
    if (std::isfinite(f)) list.push_back({Enum::OREBLESS_ABT::ATK_PER, Enum::GRADE::RARE, f});
  }
  const DbParseResult parsed = ParseDbJson(DbToJsonText(db));
  ASSERT_TRUE(parsed.ok);
  ASSERT_EQ(parsed.db.oreBlessDB.saveDts.size(), 1u);
  const auto& back = parsed.db.oreBlessDB.saveDts[0].abilityList;
  ASSERT_EQ(back.size(), list.size());
  // The bits are compared, not the values, since 0.0f == -0.0f would hide a lost sign.
  for (std::size_t i = 0; i < list.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back[i].val), std::bit_cast<std::uint32_t>(list[i].val)) << list[i].val;
}

// The rule holds at both levels: a whole record that is missing and a single member missing from a
// record that is there. With only oreTicket given, treasureChest becomes 0 and the lists stay
// empty, so code that indexes them after a load must check their size first.
TEST(SaveJson, AbsentMembersReadAsZeroValues) {
  const DbParseResult empty = ParseDbJson("{}");
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.db, DB{});

  const DbParseResult partial = ParseDbJson(R"({"statusDB": {"oreTicket": 3}, "stageDB": {}})");
  ASSERT_TRUE(partial.ok);
  EXPECT_EQ(partial.db.statusDB.oreTicket, 3);
  EXPECT_EQ(partial.db.statusDB.treasureChest, 0);  // not the new-game 5
  EXPECT_EQ(partial.db.statusDB.fameLv, 0);
  EXPECT_TRUE(partial.db.statusDB.rscArr.empty());
  EXPECT_TRUE(partial.db.stageDB.bestFloorArr.empty());
  EXPECT_EQ(partial.db.bgmVolume, 0.0f);
}

// Parsing alone leaves both lists empty. CheckNewDataErr then brings them to their full lengths,
// 15 and 30, with nothing marked as accepted.
TEST(SaveJson, SaveWithoutShopRecordIsRepairedByTheShop) {
  const DbParseResult parsed = ParseDbJson(EditedFreshText([](Json& t) { t.erase("shopDB"); }));
  ASSERT_TRUE(parsed.ok);
  DB db = parsed.db;
  EXPECT_TRUE(db.shopDB.IsAcceptFameSupplyArr.empty());
  EXPECT_TRUE(db.shopDB.IsAcceptRebornSupplyArr.empty());
  EXPECT_EQ(db.shopDB.fameSupplyTime, 0);
  db.shopDB.CheckNewDataErr();
  EXPECT_EQ(db.shopDB.IsAcceptFameSupplyArr, std::vector<bool>(15, false));
  EXPECT_EQ(db.shopDB.IsAcceptRebornSupplyArr, std::vector<bool>(30, false));
}

// Extra members are tried at the root, inside a record and inside an upgrade. They must pass
// silently, so a save holding members this code does not know causes no flood of warnings. The
// upgrade's level is stored under "<Lv>k__BackingField", so a plain "Lv" of 99 must not change it.
TEST(SaveJson, UnknownMembersAreIgnored) {
  platform::LogCapture log(platform::LogLevel::Warning);
  const DbParseResult parsed = ParseDbJson(EditedFreshText([](Json& t) {
    t["futureFeatureDB"] = {{"level", 3}};
    t["statusDB"]["newCurrency"] = 10;
    t["upgradeDB"]["upgAttack"]["Lv"] = 99;  // the plain key is not the stored one
  }));
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.db, FreshDb());
  EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
}

// A member of the wrong type is skipped with a warning; the rest of the save still loads.
TEST(SaveJson, WrongTypedMembersAreIgnoredWithAWarning) {
  // The pointer names the member to spoil in JSON pointer form, with slashes. The logged path
  // names the same member as the warning writes it, with dots and with brackets around list
  // indexes.
  struct Case {
    const char* pointer;
    Json bad;
    const char* loggedPath;
    std::function<void(DB&)> expect;  // how the result differs from a new game
  };
  // Besides plain type mix-ups there are numbers outside the member's range: 3,000,000,000 is
  // above the int limit of 2,147,483,647, 1u << 31 is above it by exactly one, and 1e300 is far
  // beyond a float. Nothing is clamped or converted, so 1.5 is no int and 1 is no bool. A bad list
  // reads as empty, but a bad element keeps its place with a zero value, so the elements after it
  // do not shift.
  const Case cases[] = {
      {"/statusDB/oreTicket", "five", "statusDB.oreTicket", [](DB& d) { d.statusDB.oreTicket = 0; }},
      {"/statusDB/treasureChest", 3'000'000'000LL, "statusDB.treasureChest",
       [](DB& d) { d.statusDB.treasureChest = 0; }},
      {"/statusDB/oreTicket", -3'000'000'000LL, "statusDB.oreTicket", [](DB& d) { d.statusDB.oreTicket = 0; }},
      {"/statusDB/fameLv", 1.5, "statusDB.fameLv", [](DB& d) { d.statusDB.fameLv = 0; }},
      {"/bgmVolume", true, "bgmVolume", [](DB& d) { d.bgmVolume = 0.0f; }},
      {"/sfxVolume", 1e300, "sfxVolume", [](DB& d) { d.sfxVolume = 0.0f; }},
      {"/statusDB/rscArr", Json::object(), "statusDB.rscArr", [](DB& d) { d.statusDB.rscArr.clear(); }},
      {"/stageDB/isUnlockArr/0", 1, "stageDB.isUnlockArr[0]", [](DB& d) { d.stageDB.isUnlockArr[0] = false; }},
      {"/upgradeDB/upgAttack", nullptr, "upgradeDB.upgAttack", [](DB& d) { d.upgradeDB.upgAttack = {}; }},
      {"/missionDB/saveDts/2", "x", "missionDB.saveDts[2]", [](DB& d) { d.missionDB.saveDts[2] = {}; }},
      {"/decoDB/<IsBuyedArr>k__BackingField", "none", "decoDB.<IsBuyedArr>k__BackingField",
       [](DB& d) { d.decoDB.IsBuyedArr.clear(); }},
      {"/rebornDB/upgIncOrePer/<NeedRsc>k__BackingField", 1u << 31, "rebornDB.upgIncOrePer.<NeedRsc>k__BackingField",
       [](DB& d) { d.rebornDB.upgIncOrePer.NeedRsc = Enum::INV::ORE1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    platform::LogCapture log(platform::LogLevel::Warning);
    const DbParseResult parsed =
        ParseDbJson(EditedFreshText([&](Json& t) { t[Json::json_pointer(c.pointer)] = c.bad; }));
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.ignoredMembers, 1);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(c.loggedPath)) << log.AllText();
    // The expected record is a new game with just the one member zeroed, so the comparison also
    // proves that the neighbours of the bad member were still read.
    DB expected = FreshDb();
    c.expect(expected);
    EXPECT_EQ(parsed.db, expected);
  }
}

// Refused are broken JSON, a trailing comma, a string with an invalid UTF-8 byte, and valid JSON
// whose root is no object. Empty text is refused here too, although the data manager treats it as
// a first start.
TEST(SaveJson, TextThatIsNoSaveIsRefused) {
  const std::string cases[] = {"", "{", "not json", R"({"rebornCnt": 1,})", "[1, 2]", "42", "null",
                               R"("DB")", "{\"a\": \"\xff\"}"};
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    const DbParseResult parsed = ParseDbJson(text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_FALSE(parsed.error.empty());
  }
}

// The text is written straight from the records; the general tree dumped with an indent of 4
// is what it must equal, byte for byte, whatever the records hold.
TEST(SaveJson, DirectWriterGivesTheTreesText) {
  std::vector<std::pair<const char*, DB>> records;
  records.emplace_back("fresh", FreshDb());
  records.emplace_back("populated", PopulatedDb());
  records.emplace_back("constructed, every list empty", DB{});
  // The extreme record gathers values on which two number writers are most likely to differ, along
  // with lists that are empty, short or very long.
  DB extreme = PopulatedDb();
  extreme.rebornCnt = std::numeric_limits<int>::max();
  extreme.bestTotalFloor = std::numeric_limits<int>::min();
  extreme.statusDB.rscArr = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  extreme.statusDB.matArr.clear();
  // Negative zero must keep its sign in the text. NaN and the infinities have no JSON number and
  // the general tree dumps them as null, so the direct writer has to do the same.
  extreme.bgmVolume = -0.0f;
  extreme.sfxVolume = std::numeric_limits<float>::quiet_NaN();
  extreme.upgradeDB.upgAttackSpeed.DefVal = std::numeric_limits<float>::infinity();
  extreme.upgradeDB.upgAttackSpeed.Unit = -std::numeric_limits<float>::infinity();
  extreme.upgradeDB.upgBagStorage.DefVal = std::numeric_limits<float>::max();
  extreme.upgradeDB.upgBagStorage.Unit = std::numeric_limits<float>::denorm_min();
  extreme.upgradeDB.upgMoveSpeed.DefVal = std::numeric_limits<float>::min();
  extreme.upgradeDB.upgMoveSpeed.Unit = 1e15f;
  extreme.upgradeDB.upgNextStageSkip.DefVal = 1e16f;
  extreme.upgradeDB.upgNextStageSkip.Unit = 1e-4f;
  extreme.upgradeDB.upgIncCristal.Lv = -5;
  extreme.missionDB.saveDts.clear();
  // Of the two entries one keeps an empty list and the other is filled below, so both the empty
  // and the filled layout occur inside the same outer list.
  extreme.oreBlessDB.saveDts.resize(2);
  extreme.oreBlessDB.saveDts[0].abilityList.clear();
  extreme.oreBlessDB.saveDts[1].abilityList.clear();
  std::uint32_t bits = 0x12345678;  // a spread of bit patterns across the whole float range
  for (int i = 0; i < 3000; ++i) {
    // Non-finite patterns are not skipped here, unlike in the read-back test, because only the two
    // texts are compared and nothing is parsed. The ability kind runs from 0 - 3 = -3 to 96 - 3 =
    // 93, so numbers without a named enumerator must be written too.
    bits = bits * 1664525u + 1013904223u;
    extreme.oreBlessDB.saveDts[1].abilityList.push_back(
        {static_cast<Enum::OREBLESS_ABT>(static_cast<int>(bits % 97) - 3), Enum::GRADE::RARE, std::bit_cast<float>(bits)});
  }
  extreme.stageDB.isUnlockArr = {true};
  extreme.shopDB.IsAcceptRebornSupplyArr.clear();
  records.emplace_back("extreme", extreme);
  for (const auto& [name, db] : records) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DbToJsonText(db), DbToJson(db).dump(4));
  }
}

// The fast reader against the general tree: the same verdict, record, ignored count and warnings
// for texts at the edges of JSON and of the records' types.
TEST(SaveJson, FastReaderReadsAsTheGeneralTree) {
  const std::string fresh = DbToJsonText(FreshDb());
  // Puts the value into the text as it stands, so a string needs its own quotes and malformed
  // numbers are possible. The bgmVolume behind it shows whether reading goes on correctly after a
  // value that was skipped.
  const auto member = [&](const std::string& name, const std::string& value) {
    return "{\"statusDB\": {\"" + name + "\": " + value + "}, \"bgmVolume\": 0.25}";
  };
  // No verdict is written down for a case; the general tree decides. The integers step over the
  // limits of int, of signed 64 bits and of unsigned 64 bits. Among the floats,
  // 3.4028234663852886e38 is the largest float and 3.4028235677973366e38 lies half a step above
  // it, where rounding to float overflows. Repeated keys check which value wins and which warnings
  // appear. The text with a zero byte passes its length, 18, because a plain literal would end at
  // that byte.
  const std::vector<std::string> cases = {
      fresh,
      DbToJsonText(PopulatedDb()),
      "\xEF\xBB\xBF" + fresh,  // a byte order mark
      "\xEF\xBB" + fresh,
      std::string("{\"rebornCnt\": 1}\0 ", 18),
      "{}",
      " \t\r\n{ } \n",
      "{} x",
      R"({"rebornCnt": 1, "rebornCnt": 2, "statusDB": {"oreTicket": 3}, "statusDB": {"redTicket": 4}})",
      R"({"rebornCnt": 1, "rebornCnt": "two"})",
      R"({"rebornCnt": "two", "rebornCnt": 2})",
      member("oreTicket", "-0"),
      member("oreTicket", "-0.0"),
      member("oreTicket", "2147483647"),
      member("oreTicket", "2147483648"),
      member("oreTicket", "-2147483648"),
      member("oreTicket", "-2147483649"),
      member("oreTicket", "9223372036854775807"),
      member("oreTicket", "9223372036854775808"),
      member("oreTicket", "-9223372036854775808"),
      member("oreTicket", "-9223372036854775809"),
      member("oreTicket", "18446744073709551615"),
      member("oreTicket", "18446744073709551616"),
      member("oreTicket", "1e2"),
      member("oreTicket", "0e400"),
      member("oreTicket", "1E400"),
      member("oreTicket", "01"),
      member("oreTicket", "1."),
      member("oreTicket", "-"),
      member("oreTicket", "+1"),
      member("oreTicket", "NaN"),
      member("oreTicket", "Infinity"),
      member("oreTicket", "true"),
      member("oreTicket", "null"),
      member("oreTicket", R"("7")"),
      member("rscArr", "[1, -2, 3.5, \"x\", null, [], {}, 18446744073709551615]"),
      member("rscArr", "[]"),
      member("rscArr", "[1,]"),
      R"({"bgmVolume": 3.4028234663852886e38})",
      R"({"bgmVolume": 3.4028235677973366e38})",
      R"({"bgmVolume": -3.5e38})",
      R"({"bgmVolume": 1e-400})",
      R"({"bgmVolume": 1e-45})",
      R"({"bgmVolume": 0.1000000000000000055511151231257827021181583404541015625})",
      R"({"bgmVolume": 123456789012345678901234567890})",
      R"({"bgmVolume": 1e308})",
      R"({"bgmVolume": 1.8e308})",
      R"({"bgmVolume": 17976931348623157e292})",
      R"({"bgmVolume": 0.0000000000000000000000000000000000001e345})",
      R"({"isShowedReview": 1})",
      R"({"stageDB": {"isUnlockArr": [true, 0, false, "true"]}})",
      R"({"unknown": "\u00e9\ud83d\ude00\n\"\\\/\b\f\r\t\u0000"})",
      R"({"unknown": "\ud800"})",
      R"({"unknown": "\udc00"})",
      R"({"unknown": "\ud800\u0041"})",
      R"({"unknown": "\uZZZZ"})",
      "{\"unknown\": \"\xC3\xA9\xF0\x9F\x98\x80\"}",
      "{\"unknown\": \"\xC0\xAF\"}",           // an overlong form
      "{\"unknown\": \"\xED\xA0\x80\"}",       // a surrogate in UTF-8
      "{\"unknown\": \"\xF4\x90\x80\x80\"}",   // beyond U+10FFFF
      "{\"unknown\": \"\xE2\x82\"}",           // cut short
      "{\"unknown\": \"a\tb\"}",               // a raw control character
      "{\"\xff\": 1}",
      R"({"\u0000key": 1, "rebornCnt": 5})",
      R"({"unknown": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]], "rebornCnt": 5})",
      std::string(3000, '[') + std::string(3000, ']'),
      R"({"rebornCnt": 1 /* a comment */})",
      R"({'rebornCnt': 1})",
      R"({"upgradeDB": {"upgAttack": {"<Lv>k__BackingField": 4, "<Lv>k__BackingField": 1e3}}})",
      R"({"missionDB": {"saveDts": [{"<Lv>k__BackingField": 2}, 5, {"<Type>k__BackingField": -7}]}})",
      "[1, 2]",
      "\"DB\"",
      "42",
      "null",
      "",
      " ",
  };
  for (const std::string& text : cases) {
    // Some texts run to thousands of characters, so a failure message shows only the first 200.
    SCOPED_TRACE(text.size() > 200 ? text.substr(0, 200) + "..." : text);
    platform::LogCapture fastLog(platform::LogLevel::Warning);
    const DbParseResult fast = ParseDbJson(text);
    // The warnings are copied out before the second reader runs, so its own warnings cannot get
    // into the fast reader's text.
    const std::string fastWarnings = fastLog.AllText();
    platform::LogCapture treeLog(platform::LogLevel::Warning);
    const DbParseResult tree = ParseDbJsonWithTree(text);
    EXPECT_EQ(fast.ok, tree.ok);
    // The message must agree word for word, not just the verdict, so either reader can stand in
    // for the other without a visible change.
    EXPECT_EQ(fast.error, tree.error);
    EXPECT_EQ(fast.ignoredMembers, tree.ignoredMembers);
    EXPECT_EQ(fast.db, tree.db);
    EXPECT_EQ(fastWarnings, treeLog.AllText());
  }
}

// The shape check finds the same on either tree: a member RapidJSON refuses ("0e400", which the
// general tree reads as 0) sends the whole text to the general tree.
TEST(SaveJson, ShapeCheckFindsTheSameOnEitherTree) {
  const DB fresh = FreshDb();
  // The outer braces are left off so that a further member can be appended before the text is
  // closed.
  const std::string odd =
      R"("statusDB": {"rscArr": [1, -5, 1e300, "x", 18446744073709551615], "oreTicket": -2, "goldCoin": 1.5},)"
      R"( "stageDB": {"isUnlockArr": [], "bestFloorArr": {}}, "missionDB": {"saveDts": [{"<Lv>k__BackingField": -1}, 3]})";
  const std::vector<std::string> fast = UnusualShapes("{" + odd + "}", fresh);
  // Without this check, two empty lists would count as agreement and the comparisons below would
  // prove nothing.
  EXPECT_FALSE(fast.empty());
  // The appended member is unknown to the records and must add no finding of its own; its only
  // effect is to change which tree is used.
  EXPECT_EQ(UnusualShapes("{" + odd + R"(, "later": 0e400})", fresh), fast);

  // The load reads the record and checks its shape in one parse, on either tree, and finds the
  // same (twice: the new game's tree is kept between loads).
  for (const std::string& text : {"{" + odd + "}", "{" + odd + R"(, "later": 0e400})", "{" + odd + "}"}) {
    // A new list for each round, so findings from an earlier text cannot make up for ones missing
    // now.
    std::vector<std::string> once;
    const DbParseResult parsed = ParseDbJson(text, fresh, once);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(once, fast);
    // Checking the shape in the same parse must not change what is read, so the record is compared
    // with that of the plain overload.
    EXPECT_EQ(parsed.db, ParseDbJson(text).db);
  }
}

}  // namespace
}  // namespace dd::game

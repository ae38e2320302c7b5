// The save's export line and import: a good line round-trips, and every kind of wrong or damaged
// text is refused with its reason and changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "game/localization.h"
#include "game/save/db_json.h"
#include "game/save/save_backups.h"
#include "game/save/save_transfer.h"
#include "game/support/game_fixture.h"
#include "platform/base64.h"

using namespace dd;
using namespace dd::game;

namespace {

using Json = nlohmann::ordered_json;

// An export line around any text, with a right checksum.
std::string LineOf(const std::string& text, const std::string& prefix = "DDSAVE1") {
  // Sixteen hex digits and the terminating zero. The zero padding keeps the width fixed, so a hash
  // of 0x1f is written as fourteen zeros and then 1f.
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(TextHash(text)));
  // The checksum covers the plain text, not its Base64 form, so a caller can wrap any text and
  // still get past the checksum to the later checks.
  return prefix + ":" + platform::Base64Encode(text) + ":" + sum;
}

// The whole store as strings, so that two states compare with ==. The passed-time key holds an int
// and has to be read through GetInt.
std::map<std::string, std::string> Snapshot(const platform::SettingsStore& store) {
  std::map<std::string, std::string> out;
  for (const std::string& k : store.Keys())
    out[k] = k == kPassedTimeStoreKey ? std::to_string(store.GetInt(k)) : store.GetString(k);
  return out;
}

// The fault a line is refused for, whichever check finds it.
SaveTextFault FaultOf(const std::string& line) {
  // The line's own fault comes first. The save text is looked at only once the line has been read
  // without one.
  ImportedLine read = ReadExportLine(line);
  if (read.fault != SaveTextFault::None) return read.fault;
  return CheckSaveText(read.saveText, true).fault;
}

}  // namespace

TEST(SaveTransfer, AGoodLineRoundTripsAlsoWhenWrapped) {
  test::GameWorld g;
  g.Load();
  DM::_->DB()->rebornCnt = 7;
  DM::_->DB()->statusDB.SetRscArr(2, 1234, true);
  // A copy, so the comparison at the end does not depend on the live record.
  const DB played = *DM::_->DB();
  const std::string line = ExportLine(played);
  EXPECT_EQ(line.rfind("DDSAVE1:", 0), 0u);
  EXPECT_EQ(line.find_first_of(" \n\r\t"), std::string::npos) << "one line";

  std::string wrapped = "  ";
  // substr stops at the end of the text, so a line of 150 characters becomes pieces of 70, 70 and
  // 10, each followed by a line break. The breaks fall inside the Base64 part too, and the reader
  // has to skip them there.
  for (std::size_t i = 0; i < line.size(); i += 70) wrapped += line.substr(i, 70) + "\r\n";
  ImportedLine read = ReadExportLine(wrapped);
  ASSERT_EQ(read.fault, SaveTextFault::None) << read.detail;
  CheckedSave checked = CheckSaveText(read.saveText, true);
  ASSERT_TRUE(checked.ok()) << checked.detail;
  EXPECT_EQ(checked.db, played);
}

TEST(SaveTransfer, EveryWrongOrDamagedTextIsRefusedAndChangesNothing) {
  test::GameWorld g;
  g.Load();
  DM::_->DB()->rebornCnt = 2;
  // Saved first, so that the store holds a record which a wrongly accepted line would change.
  ASSERT_TRUE(DM::_->Save());
  const std::string good = ExportLine(*DM::_->DB());
  const std::string saveText = DbToJson(*DM::_->DB()).dump();
  // Each call edits a fresh parse of the same save, and LineOf computes the checksum anew. Such a
  // line is therefore refused for its content and not as damaged.
  auto edited = [&](const std::function<void(Json&)>& edit) {
    Json tree = Json::parse(saveText);
    edit(tree);
    return LineOf(tree.dump());
  };
  const std::size_t firstColon = good.find(':'), lastColon = good.rfind(':');
  std::string flipped = good;
  // The 40th character of the Base64 part. Swapping in A or B always gives a different but still
  // valid Base64 letter, so the decoding works and only the checksum can tell.
  flipped[firstColon + 40] = flipped[firstColon + 40] == 'A' ? 'B' : 'A';
  std::string badSum = good;
  badSum.back() = badSum.back() == '0' ? '1' : '0';

  const struct {
    const char* what;
    std::string line;
    SaveTextFault fault;
  } cases[] = {
      {"nothing", "", SaveTextFault::Empty},
      {"only blanks", " \n\t ", SaveTextFault::Empty},
      {"some other text", "hello, this is my save", SaveTextFault::NotASave},
      {"a save text itself, not a line", saveText, SaveTextFault::NotASave},
      {"no version", "DDSAVE:" + good.substr(firstColon + 1), SaveTextFault::NotASave},
      {"an older unknown version", LineOf(saveText, "DDSAVE0"), SaveTextFault::NotASave},
      {"a newer version", LineOf(saveText, "DDSAVE2"), SaveTextFault::NewerVersion},
      {"no checksum", good.substr(0, lastColon), SaveTextFault::Damaged},
      {"cut short", good.substr(0, good.size() / 2) + good.substr(lastColon), SaveTextFault::Damaged},
      {"one letter changed", flipped, SaveTextFault::Damaged},
      {"a wrong checksum", badSum, SaveTextFault::Damaged},
      {"not base64", "DDSAVE1:%%%%:" + good.substr(lastColon + 1), SaveTextFault::Damaged},
      {"no JSON inside", LineOf("just words"), SaveTextFault::Unreadable},
      {"a JSON list inside", LineOf("[1, 2]"), SaveTextFault::Unreadable},
      {"a record missing", edited([](Json& t) { t.erase("stageDB"); }), SaveTextFault::Unreadable},
      {"a member missing", edited([](Json& t) { t["statusDB"].erase("oreTicket"); }), SaveTextFault::Unreadable},
      {"a member of an array entry missing",
       edited([](Json& t) { t["autoMiningDB"]["saveDts"][4].erase("<IsUnlock>k__BackingField"); }), SaveTextFault::Unreadable},
      {"a member of the wrong type", edited([](Json& t) { t["rebornCnt"] = "many"; }), SaveTextFault::Unreadable},
      {"a number out of range", edited([](Json& t) { t["statusDB"]["goldCoin"] = 1'000'000'000'000LL; }), SaveTextFault::Unreadable},
      {"a negative count", edited([](Json& t) { t["statusDB"]["oreTicket"] = -4; }), SaveTextFault::OutOfRange},
      {"an array of another length", edited([](Json& t) { t["stageDB"]["bestFloorArr"] = Json::array({1, 2}); }),
       SaveTextFault::OutOfRange},
      {"a volume above 1", edited([](Json& t) { t["bgmVolume"] = 3.0; }), SaveTextFault::OutOfRange},
      {"negative rebirths", edited([](Json& t) { t["rebornCnt"] = -1; }), SaveTextFault::OutOfRange},
  };
  // Both are taken once, before the loop, so a change made by one case also shows in the cases
  // after it.
  const auto store = Snapshot(g.store);
  const DB game = *DM::_->DB();
  for (const auto& c : cases) {
    EXPECT_EQ(FaultOf(c.line), c.fault) << c.what;
    std::string why;
    bool announced = false;
    EXPECT_FALSE(ImportSaveLine(*DM::_, c.line, &why, [&] { announced = true; })) << c.what;
    EXPECT_EQ(why, EnglishTable().Get(SaveTextFaultKey(c.fault))) << c.what;
    // Needed beside the comparison above, which would also hold if the reason and the table entry
    // were both empty.
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_FALSE(announced) << c.what;
    EXPECT_EQ(Snapshot(g.store), store) << c.what << ": the store is unchanged";
    EXPECT_EQ(*DM::_->DB(), game) << c.what << ": the game is unchanged";
  }
  // Runs last because it replaces the game. It also shows that the refusals came from the lines
  // and not from an import that takes nothing here.
  std::string why;
  EXPECT_TRUE(ImportSaveLine(*DM::_, good, &why)) << "the good line itself is taken: " << why;
}

TEST(SaveTransfer, ValuesAtTheEndsOfTheirRangesAreTaken) {
  test::GameWorld g;
  g.Load();
  const std::string saveText = DbToJson(*DM::_->DB()).dump();
  const struct {
    const char* what;
    std::function<void(Json&)> edit;
  } cases[] = {
      {"full volumes", [](Json& t) { t["bgmVolume"] = 1.0; t["sfxVolume"] = 1.0; }},
      {"silent volumes", [](Json& t) { t["bgmVolume"] = 0.0; t["sfxVolume"] = 0.0; }},
      {"a level at its top", [](Json& t) { t["upgradeDB"]["upgAttack"]["<Lv>k__BackingField"] = 1000; }},
      {"a count at its cap", [](Json& t) { t["statusDB"]["rscArr"][8] = Enum::MAX_ITEM_CNT; }},
      {"nothing left", [](Json& t) { t["statusDB"]["oreTicket"] = 0; t["statusDB"]["treasureChest"] = 0; }},
  };
  for (const auto& c : cases) {
    // A fresh tree for each case, so the full volumes of the first do not carry over into the
    // others.
    Json tree = Json::parse(saveText);
    c.edit(tree);
    ImportedLine read = ReadExportLine(LineOf(tree.dump()));
    ASSERT_EQ(read.fault, SaveTextFault::None) << c.what;
    // The text is only checked and not imported, so the loaded game stays the same for all cases.
    CheckedSave checked = CheckSaveText(read.saveText, true);
    EXPECT_TRUE(checked.ok()) << c.what << ": " << checked.detail;
  }
}

// The data manager against faults: saves that cannot be written, save texts read only in part,
// "DB" rows of the wrong kind, backups within one second, and the last-save time past 2038.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>

#include "game/presentation_screens.h"
#include "game/save/db_json.h"
#include "game/save/records.h"
#include "game/save/save_warning.h"
#include "game/support/game_fixture.h"
#include "platform/log.h"
#include "platform/ui/widgets.h"

using namespace dd;
using namespace dd::game;

namespace {

std::vector<std::string> KeysWithPrefix(const platform::SettingsStore& store, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& k : store.Keys())
    if (k.rfind(prefix, 0) == 0) out.push_back(k);
  return out;
}

platform::GameObject* WarningBar(const test::GameWorld& g) {
  platform::GameObject* root = g.world.FindAny(kUiRootName);
  platform::GameObject* bar = root ? root->FindChild(kSaveWarningName) : nullptr;
  return bar && !bar->IsDestroyed() && bar->ActiveSelf() ? bar : nullptr;
}

std::string WarningText(const test::GameWorld& g) {
  platform::GameObject* bar = WarningBar(g);
  platform::GameObject* label = bar ? bar->FindChild("SaveWarningTxt") : nullptr;
  auto* text = label ? label->GetComponent<platform::ui::Text>() : nullptr;
  return text ? text->GetText() : std::string();
}

}  // namespace

TEST(SaveFaults, AFailingSaveIsShownRetriedAndNothingPendingIsDropped) {
  test::GameWorld g;
  g.Load();
  ASSERT_TRUE(DM::_->Save());
  const std::string before = g.store.GetString(kDbStoreKey);

  g.store.SetFailSaves(true, "the disk is full");
  DM::_->DB()->statusDB.SetOreTicket(77);
  platform::LogCapture log;
  EXPECT_FALSE(DM::_->Save()) << "a save that cannot be written is not reported as done";
  EXPECT_TRUE(DM::_->SaveFailing());
  EXPECT_EQ(DM::_->SaveError(), "the disk is full");
  EXPECT_TRUE(g.store.HasPendingChanges());
  ASSERT_NE(WarningBar(g), nullptr) << "the window says so";
  EXPECT_NE(WarningText(g).find("not being saved: the disk is full"), std::string::npos) << WarningText(g);
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);

  // Retries come every few seconds, not every 30, and stay quiet while the reason is the same.
  const int attempts = g.store.SaveCount();
  g.RealSeconds(DM::kRetrySeconds * 3);
  EXPECT_GE(DM::_->FailedSaveCount(), 3);
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
  EXPECT_EQ(g.store.SaveCount(), attempts) << "nothing was written";
  EXPECT_NE(WarningBar(g), nullptr) << "the warning stays while saves fail";

  // Room again: the next retry writes the latest record and the warning goes.
  g.store.SetFailSaves(false);
  g.RealSeconds(DM::kRetrySeconds);
  EXPECT_FALSE(DM::_->SaveFailing());
  EXPECT_FALSE(g.store.HasPendingChanges());
  EXPECT_EQ(WarningBar(g), nullptr);
  DbParseResult saved = ParseDbJson(g.store.GetString(kDbStoreKey));
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.db.statusDB.OreTicket(), 77);
  EXPECT_NE(g.store.GetString(kDbStoreKey), before);
}

TEST(SaveFaults, MembersIgnoredAtLoadAreKeptBeforeTheNextSaveReplacesThem) {
  struct Case {
    const char* text;
    const char* member;
  };
  for (const Case& c : {Case{R"({"bestTotalFloor": 2147483648, "rebornCnt": 4})", "bestTotalFloor"},
                        Case{R"({"statusDB": {"oreTicket": 12.5}, "rebornCnt": 4})", "oreTicket"},
                        Case{R"({"statusDB": [], "rebornCnt": 4})", "statusDB"},
                        Case{R"({"stageDB": {"bestFloorArr": [1, -5, 1e300, "x"]}, "rebornCnt": 4})", "bestFloorArr"},
                        Case{R"({"statusDB": {"rscArr": 7}, "rebornCnt": -2147483649})", "rscArr"}}) {
    test::GameWorld g;
    g.store.SetString(kDbStoreKey, c.text);
    platform::LogCapture log;
    g.Load();
    ASSERT_NE(DM::_->DB(), nullptr) << c.text;
    std::vector<std::string> kept = KeysWithPrefix(g.store, DM::kPartlyReadBackupPrefix);
    ASSERT_EQ(kept.size(), 1u) << c.text;
    EXPECT_EQ(g.store.GetString(kept[0]), c.text) << "the text as it was, word for word";
    EXPECT_TRUE(log.Contains(c.member)) << c.text;
    DM::_->Save();
    EXPECT_NE(g.store.GetString(kDbStoreKey), c.text);
    EXPECT_EQ(g.store.GetString(kept[0]), c.text) << "the save leaves the backup alone";
  }
  // A save that reads whole keeps no copy.
  test::GameWorld clean;
  clean.store.SetString(kDbStoreKey, R"({"rebornCnt": 4, "unknownMember": [1, 2]})");
  clean.Load();
  EXPECT_TRUE(KeysWithPrefix(clean.store, DM::kPartlyReadBackupPrefix).empty());
}

TEST(SaveFaults, SavesOfAnotherShapeOrWithAbsurdValuesAreNamedAndKept) {
  // A whole new-game save, then one member changed as a hand edit or a damaged disk might.
  nlohmann::ordered_json good;
  {
    test::GameWorld base;  // one game world at a time: the data manager is a single instance
    base.Load();
    good = DbToJson(*DM::_->DB());
  }
  struct Case {
    std::function<void(nlohmann::ordered_json&)> change;
    const char* logged;
  };
  const Case cases[] = {
      {[](auto& j) { j["stageDB"]["isUnlockArr"] = nlohmann::ordered_json::array(); }, "stageDB.isUnlockArr has 0 entries, a game has 8"},
      {[](auto& j) { j["statusDB"]["rscArr"] = std::vector<int>(100'000, 1); }, "statusDB.rscArr has 100000 entries, a game has 9"},
      {[](auto& j) { j["statusDB"]["oreTicket"] = -5; }, "statusDB.oreTicket is a negative count"},
      {[](auto& j) { j["statusDB"]["rscArr"][2] = -7; }, "statusDB.rscArr[2] is a negative count"},
      {[](auto& j) { j["autoMiningDB"]["saveDts"].erase(0); }, "autoMiningDB.saveDts has 8 entries, a game has 9"},
      {[](auto& j) { j["statusDB"]["goldCoin"] = 1e300; }, "statusDB.goldCoin"},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json changed = good;
    c.change(changed);
    const std::string text = changed.dump();
    test::GameWorld g;
    g.store.SetString(kDbStoreKey, text);
    platform::LogCapture log;
    g.Load();
    ASSERT_NE(DM::_->DB(), nullptr) << c.logged;
    EXPECT_TRUE(log.Contains(c.logged)) << log.AllText().substr(0, 2000);
    std::vector<std::string> kept = KeysWithPrefix(g.store, DM::kPartlyReadBackupPrefix);
    ASSERT_EQ(kept.size(), 1u) << c.logged;
    EXPECT_EQ(g.store.GetString(kept[0]), text);
    EXPECT_TRUE(KeysWithPrefix(g.store, DM::kCorruptBackupPrefix).empty()) << "it is read, not thrown away";
  }
  {
    // Played and saved as it is: later starts keep no more copies.
    nlohmann::ordered_json changed = good;
    changed["stageDB"]["isUnlockArr"] = nlohmann::ordered_json::array();
    test::GameWorld g;
    g.store.SetString(kDbStoreKey, changed.dump());
    g.Load();
    DM::_->Save();
    g.wall.Advance(60);
    platform::LogCapture log;
    EXPECT_NE(DM::_->Load(), nullptr);
    EXPECT_FALSE(log.Contains("stageDB.isUnlockArr")) << "brought to its length at the first start, and saved so";
    EXPECT_EQ(KeysWithPrefix(g.store, DM::kPartlyReadBackupPrefix).size(), 1u);
  }
  // A save as the game writes it is left alone.
  test::GameWorld same;
  same.store.SetString(kDbStoreKey, good.dump());
  same.Load();
  EXPECT_TRUE(KeysWithPrefix(same.store, DM::kPartlyReadBackupPrefix).empty());
}

TEST(SaveFaults, ADbRowOfTheWrongKindIsKeptBeforeANewGameWritesOverIt) {
  test::GameWorld g;
  // What the SQLite store makes of a row whose kind it cannot read.
  g.store.PreloadUnreadable(kDbStoreKey, R"({"rebornCnt": 9})");
  g.Load();
  ASSERT_NE(DM::_->DB(), nullptr);
  EXPECT_EQ(DM::_->DB()->rebornCnt, 0) << "a new game";
  std::vector<std::string> kept = KeysWithPrefix(g.store, DM::kCorruptBackupPrefix);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(g.store.GetString(kept[0]), R"({"rebornCnt": 9})");
  DM::_->Save();
  EXPECT_EQ(g.store.GetString(kept[0]), R"({"rebornCnt": 9})");
}

TEST(SaveFaults, BackupsWithinOneSecondEachGetTheirOwnKey) {
  test::GameWorld g;
  g.store.SetString(kDbStoreKey, "{first");
  g.Load();
  // A second unreadable text in the same second (another start, or a reload).
  g.store.SetString(kDbStoreKey, "{second");
  EXPECT_EQ(DM::_->Load(), nullptr);
  g.store.SetString(kDbStoreKey, "{third");
  EXPECT_EQ(DM::_->Load(), nullptr);
  std::vector<std::string> kept = KeysWithPrefix(g.store, DM::kCorruptBackupPrefix);
  ASSERT_EQ(kept.size(), 3u);
  std::set<std::string> texts;
  for (const auto& k : kept) texts.insert(g.store.GetString(k));
  EXPECT_EQ(texts, (std::set<std::string>{"{first", "{second", "{third"}));
}

TEST(SaveFaults, TheLastSaveTimeStaysWholePast2038) {
  constexpr std::int64_t k2040 = 2'208'988'800;  // 2040-01-01
  test::GameWorld g;
  g.wall.Set(k2040);
  g.Load();
  DM::_->Save();
  EXPECT_EQ(g.store.GetInt(kPassedTimeStoreKey), std::numeric_limits<std::int32_t>::max()) << "the int key saturates";
  EXPECT_EQ(g.store.GetString(kPassedTime64StoreKey), std::to_string(k2040));
  EXPECT_EQ(AutoMiningDB::GetPassedSecData(g.store, k2040 + 3600), 3600) << "away time counts from the save";

  // An int key that says another time was written by a version without the companion.
  g.store.SetInt(kPassedTimeStoreKey, 1'750'000'000);
  EXPECT_EQ(AutoMiningDB::GetPassedSecData(g.store, 1'750'000'060), 60);
  // A companion that cannot be read leaves the int key.
  g.store.SetInt(kPassedTimeStoreKey, 1'750'000'000);
  g.store.SetString(kPassedTime64StoreKey, "soon");
  EXPECT_EQ(AutoMiningDB::GetPassedSecData(g.store, 1'750'000'010), 10);
  DM::_->Reset();
  EXPECT_FALSE(g.store.HasKey(kPassedTime64StoreKey));
}

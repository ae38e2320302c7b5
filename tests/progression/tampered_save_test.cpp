// Saves edited from outside: levels above their top, negative levels, counts past their caps,
// int extremes and arrays of other lengths. Read from the store they load brought into range,
// the text as it was kept as a backup, and the whole game then plays and spends without a
// negative price; as an export line they are refused with the reason and change nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "game/autoplay.h"
#include "game/localization.h"
#include "game/save/db_json.h"
#include "game/save/save_backups.h"
#include "game/save/save_ranges.h"
#include "game/save/save_transfer.h"
#include "progression/autoplay_strategy.h"
#include "platform/base64.h"
#include "progression/support/progression_fixture.h"

using namespace dd;
using namespace dd::game;

namespace {

using Json = nlohmann::ordered_json;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

std::string Lv(const char* name) { return std::string("<") + name + ">k__BackingField"; }

// A save a while into the game: some ore, some levels, the reborn discount bought.
std::string PlayedSave() {
  DB db;
  db.Init(true);
  db.statusDB.rscArr[0] = 1611;
  db.statusDB.rscArr[1] = 300;
  db.statusDB.rscArr[2] = 200;
  db.statusDB.lightStone = 40;
  db.upgradeDB.upgAttack.Lv = 12;
  db.rebornDB.upgDecUpgradePricePer.Lv = 5;
  db.rebornCnt = 1;
  return DbToJsonText(db);
}

std::map<std::string, std::string> Snapshot(const platform::SettingsStore& store) {
  std::map<std::string, std::string> out;
  for (const std::string& k : store.Keys()) out[k] = k == kPassedTimeStoreKey ? std::to_string(store.GetInt(k)) : store.GetString(k);
  return out;
}

std::vector<std::string> KeysWithPrefix(const platform::SettingsStore& store, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& k : store.Keys())
    if (k.rfind(prefix, 0) == 0) out.push_back(k);
  return out;
}

struct Case {
  const char* what;
  std::function<void(Json&)> edit;
  // How an export line of it is refused.
  SaveTextFault fault;
  // What the loaded game holds instead.
  std::function<void(const DB&)> loaded;
};

std::vector<Case> Cases() {
  return {
      {"a discount level above its top",
       [](Json& t) { t["rebornDB"]["upgDecUpgradePricePer"][Lv("Lv")] = 150; }, SaveTextFault::OutOfRange,
       [](const DB& db) { EXPECT_EQ(db.rebornDB.upgDecUpgradePricePer.Lv, 99); }},
      {"a discount level at the int top",
       [](Json& t) { t["rebornDB"]["upgDecUpgradePricePer"][Lv("Lv")] = kMax; }, SaveTextFault::OutOfRange,
       [](const DB& db) { EXPECT_EQ(db.rebornDB.upgDecUpgradePricePer.Lv, 99); }},
      {"a negative level",
       [](Json& t) { t["upgradeDB"]["upgAttack"][Lv("Lv")] = -5; }, SaveTextFault::OutOfRange,
       [](const DB& db) { EXPECT_EQ(db.upgradeDB.upgAttack.Lv, 0); }},
      {"a level and its top at the int extremes",
       [](Json& t) {
         t["upgradeDB"]["upgAttack"][Lv("Lv")] = kMax;
         t["upgradeDB"]["upgAttack"][Lv("MaxLv")] = kMax;
         t["transcendDB"]["upgIncStartFloor"][Lv("Lv")] = kMin;
         t["timePieceDB"]["upgIncTimeScale"][Lv("Lv")] = kMax;
         t["mushDB"]["ms8_IncPopulation"][Lv("Lv")] = 35;
       },
       SaveTextFault::OutOfRange,
       [](const DB& db) {
         EXPECT_EQ(db.upgradeDB.upgAttack.MaxLv, 1000);
         EXPECT_EQ(db.upgradeDB.upgAttack.Lv, 1000);
         EXPECT_EQ(db.transcendDB.upgIncStartFloor.Lv, 0);
         EXPECT_EQ(db.timePieceDB.upgIncTimeScale.Lv, 28);
         EXPECT_EQ(db.mushDB.ms8_IncPopulation.Lv, 20);
       }},
      {"a negative base price",
       [](Json& t) { t["upgradeDB"]["upgAttack"][Lv("PriceDef")] = kMin; }, SaveTextFault::OutOfRange,
       [](const DB& db) { EXPECT_EQ(db.upgradeDB.upgAttack.PriceDef, 200); }},
      {"counts past their caps and below 0",
       [](Json& t) {
         t["statusDB"]["rscArr"][0] = kMax;
         t["statusDB"]["matArr"][3] = kMin;
         t["statusDB"]["oreTicket"] = kMax;
         t["statusDB"]["lightStone"] = kMin;
         t["statusDB"]["fame"] = kMax;
         t["timePieceDB"]["curStorage"] = kMin;
         t["autoMiningDB"]["saveDts"][0][Lv("CurStorage")] = kMin;
         t["missionDB"]["saveDts"][0][Lv("Exp")] = kMin;
       },
       SaveTextFault::OutOfRange,
       [](const DB& db) {
         EXPECT_EQ(db.statusDB.rscArr[0], Enum::MAX_ITEM_CNT);
         EXPECT_EQ(db.statusDB.matArr[3], 0);
         EXPECT_GE(db.statusDB.lightStone, 0);
       }},
      {"a volume beyond 1 and best floors below 1",
       [](Json& t) {
         t["bgmVolume"] = 7.5;
         t["stageDB"]["bestFloorArr"][2] = kMin;
         t["rebornCnt"] = kMin;
       },
       SaveTextFault::OutOfRange,
       [](const DB& db) {
         EXPECT_EQ(db.bgmVolume, 1.0f);
         EXPECT_EQ(db.stageDB.bestFloorArr[2], 1);
         EXPECT_EQ(db.rebornCnt, 0);
       }},
      {"arrays of other lengths",
       [](Json& t) {
         t["stageDB"]["bestFloorArr"] = Json::array({5, 7});
         t["statusDB"]["rscArr"] = Json::array();
         for (int i = 0; i < 30; ++i) t["statusDB"]["rscArr"].push_back(kMax);
         while (t["autoMiningDB"]["saveDts"].size() > 3) t["autoMiningDB"]["saveDts"].erase(3);
       },
       SaveTextFault::OutOfRange,
       [](const DB& db) {
         ASSERT_EQ(db.stageDB.bestFloorArr.size(), 9u);
         EXPECT_EQ(db.stageDB.bestFloorArr[1], 7) << "what there is stays";
         EXPECT_EQ(db.stageDB.bestFloorArr[8], 1) << "the rest comes from a new game";
         EXPECT_EQ(db.statusDB.rscArr.size(), 9u);
         EXPECT_EQ(db.autoMiningDB.saveDts.size(), 9u);
       }},
  };
}

// An export line around a save text, with a right checksum.
std::string LineOf(const std::string& text) {
  const std::string compact = Json::parse(text).dump();
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(TextHash(compact)));
  return std::string("DDSAVE1:") + platform::Base64Encode(compact) + ":" + sum;
}

}  // namespace

TEST(TamperedSave, LoadsInRangeWithTheOriginalKeptAndPlaysWithoutANegativePrice) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Json tree = Json::parse(PlayedSave());
    c.edit(tree);
    const std::string text = tree.dump(4);

    std::string saved;
    {
    test::ProgressionWorld g(/*loaded=*/false);
    g.store.SetString(kDbStoreKey, text);
    g.store.SetInt(kPassedTimeStoreKey, static_cast<int>(g.wall.UnixSeconds()));
    g.StartAndSettle();
    ASSERT_NE(DM::_->DB(), nullptr);
    const DB& db = g.db();
    c.loaded(db);
    DB fresh;
    fresh.Init(true);
    EXPECT_EQ(FirstOutOfRange(db, fresh), "") << "everything is in range";
    // Under the out-of-range key, or the partly-read one when its shape was kept first.
    const auto kept = KeysWithPrefix(g.store, "DB.");
    ASSERT_EQ(kept.size(), 1u) << "one copy";
    EXPECT_EQ(g.store.GetString(kept.front()), text) << "the text as it was is kept";

    // The greedy player spends what it holds in every system, then plays a run.
    const std::array<int, 3> before{db.statusDB.rscArr[0], db.statusDB.rscArr[1], db.statusDB.rscArr[2]};
    AutoplayStrategy spender;
    spender.Spend();
    for (int i = 0; i < 3; ++i)
      EXPECT_LE(db.statusDB.rscArr[static_cast<std::size_t>(i)], std::max(before[static_cast<std::size_t>(i)], 1'000'000))
          << "ore " << i + 1 << ": spending never pays the player";
    DB after = db;
    EXPECT_EQ(FirstOutOfRange(after, fresh), "") << "no price the screens computed is negative";
    AutoplayOptions run;
    run.runs = 1;
    AutoplaySummary summary = RunAutoplay(g.world, g.loop, run);
    EXPECT_EQ(summary.stuck, "");

    // A second launch reads the repaired save: nothing is out of range, no second backup.
    ASSERT_TRUE(DM::_->Save());
    saved = g.store.GetString(kDbStoreKey);
    }
    test::ProgressionWorld again(/*loaded=*/false);
    again.store.SetString(kDbStoreKey, saved);
    again.Start();
    EXPECT_TRUE(KeysWithPrefix(again.store, "DB.").empty());
  }
}

TEST(TamperedSave, AnExportLineOutOfRangeIsRefusedWithTheReason) {
  test::ProgressionWorld g;
  ASSERT_TRUE(DM::_->Save());
  const auto store = Snapshot(g.store);
  const DB game = g.db();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Json tree = Json::parse(PlayedSave());
    c.edit(tree);
    std::string why;
    EXPECT_FALSE(ImportSaveLine(*DM::_, LineOf(tree.dump()), &why));
    EXPECT_EQ(why, EnglishTable().Get(SaveTextFaultKey(c.fault)));
    EXPECT_EQ(Snapshot(g.store), store) << "the store is unchanged";
    EXPECT_EQ(g.db(), game) << "the game is unchanged";
  }
  EXPECT_NE(EnglishTable().Get(SaveTextFaultKey(SaveTextFault::OutOfRange)), "");
  // The same save within its ranges is taken.
  std::string why;
  EXPECT_TRUE(ImportSaveLine(*DM::_, LineOf(Json::parse(PlayedSave()).dump()), &why)) << why;
}

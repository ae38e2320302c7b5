// The run's data files: the shipped tables hold together, and a bad file is refused with the
// file and the value at fault named.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"

using namespace dd::game;
using nlohmann::json;

namespace {
std::string Shipped(const char* file) { return *ReadTextFile(AssetDir() / "data" / file); }
}  // namespace

TEST(GameData, ShippedTablesHoldTogether) {
  GameData d = GameData::LoadFromDir(AssetDir());
  ASSERT_EQ(d.miners.size(), 17u);

  // Each grade mines clearly more than the one below: damage per second and bag both grow.
  double prevDps = 0, prevBag = 0;
  for (int g = 0; g < kGradeCnt; ++g) {
    // The range is half open: end is one past the grade's last miner, so end - first is the number
    // of miners to average over.
    auto [first, end] = d.KindRange(static_cast<Enum::GRADE>(g));
    double dps = 0, bag = 0;
    for (int k = first; k < end; ++k) {
      const MinerTemplate& t = d.miners[static_cast<std::size_t>(k)];
      // The divisor is the same for every miner, so it cancels out when one grade is compared with
      // another.
      dps += t.attackVal * t.attackSpeed / 1.5;
      bag += t.bagStorageSize;
    }
    dps /= end - first;
    bag /= end - first;
    // The averages start from 0, so the first grade only has to be positive. After that, a grade
    // averaging 10 needs a next one above 14 here and a bag above 12 below.
    EXPECT_GT(dps, prevDps * 1.4) << "grade " << g;
    EXPECT_GT(bag, prevBag * 1.2) << "grade " << g;
    prevDps = dps;
    prevBag = bag;
  }

  // Each mine costs clearly more than the one before (in the ore of the mine before it).
  for (int i = 2; i < StageData::kMineCnt; ++i)
    EXPECT_GE(2 * d.stage.unlockPrices[i], 3 * d.stage.unlockPrices[i - 1]) << "mine " << i + 1;
}

// Each case makes one change to otherwise good data, so the refusal can only come from that
// change. The message must contain both the file's name and the given fragment.
TEST(GameData, BadFilesAreRefusedByName) {
  struct Case {
    const char* what;
    bool inMiners;
    std::function<void(json&)> spoil;
    const char* message;
  };
  // Indexes count from 0: miners[16] is the last of the 17 entries, and erasing it leaves the MYTH
  // grade without a miner.
  const Case cases[] = {
      {"a grade out of order", true, [](json& j) { j["miners"][5]["grade"] = "COMMON"; }, ".miners[5].grade"},
      {"no attack speed", true, [](json& j) { j["miners"][0]["attackSpeed"] = 0; }, ".miners[0].attackSpeed"},
      {"an unknown grade", true, [](json& j) { j["miners"][0]["grade"] = "EPIC"; }, "must be one of"},
      {"five card backgrounds", true, [](json& j) { j["cardGradeBgSprites"].erase(0); }, ".cardGradeBgSprites"},
      {"no myth miner", true, [](json& j) { j["miners"].erase(16); }, "grade MYTH"},
      {"seven prices", false, [](json& j) { j["unlockPrices"].erase(0); }, ".unlockPrices"},
      {"a renamed chest", false, [](json& j) { j["treasureChest"]["objectName"] = "Chest"; }, ".treasureChest.objectName"},
      {"ores out of order", false, [](json& j) { std::swap(j["oreBlocks"][0], j["oreBlocks"][1]); }, ".oreBlocks[0].oreType"},
      {"a zero grid spacing", false, [](json& j) { j["oreAreaInterval"] = 0; }, ".oreAreaInterval"},
      {"a missing area", false, [](json& j) { j.erase("area"); }, ".area is missing"},
  };
  for (const Case& c : cases) {
    // Both files are parsed afresh for each case, so one case's damage does not carry over into
    // the next.
    json miners = json::parse(Shipped("miners.json"));
    json stages = json::parse(Shipped("stages.json"));
    c.spoil(c.inMiners ? miners : stages);
    try {
      GameData::Parse(miners.dump(), stages.dump(), "miners.json", "stages.json");
      // Reached only when Parse returns normally. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const GameDataError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(c.inMiners ? "miners.json" : "stages.json"), std::string::npos) << c.what << ": " << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
    }
  }

  // Text that is not JSON must also arrive as a GameDataError, so callers have one type to catch.
  EXPECT_THROW(GameData::Parse("{ not json", Shipped("stages.json")), GameDataError);
  std::filesystem::path empty = std::filesystem::temp_directory_path() / "dd_no_game_data";
  // Creating a folder that already exists is no error, so the test can run repeatedly. The folder
  // must exist but hold no data, which makes reading the files the step that fails.
  std::filesystem::create_directories(empty);
  try {
    GameData::LoadFromDir(empty);
    ADD_FAILURE() << "a folder without data was accepted";
  } catch (const GameDataError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot read"), std::string::npos) << e.what();
  }
}

// The run's tuning data: the miner templates, and the mine field (unlock
// prices, chest chance, grid, block templates, home point). Read from assets/data at start; a
// missing or malformed file is an error that names the file and the value at fault.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/sprite.h"

namespace dd::game {

class GameDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kGradeCnt = ToInt(Enum::GRADE::CNT);

// Base values of one miner kind; the status totals raise them in a run.
struct MinerTemplate {
  int kind = 0;
  std::string nameKey;  // localisation key of the display name
  Enum::GRADE grade = Enum::GRADE::COMMON;
  int attackVal = 0;
  float attackSpeed = 0.0f;  // strikes per 1.5 s
  float moveSpeed = 0.0f;
  int bagStorageSize = 0;
  std::string sprite;    // the body on the field
  std::string portrait;  // the card and detail picture
};

// One block kind of the ore field.
struct OreTemplate {
  Enum::RSC oreType = Enum::RSC::ORE1;
  std::string objectName;               // name of the block's scene object
  std::array<std::string, 3> sprites;   // large, medium, small (more damaged)
  platform::Vec2 size;                  // drawn and hit size, in world units
};

struct StageData {
  static constexpr int kMineCnt = 8;

  std::array<int, kMineCnt> unlockPrices{};  // in the previous mine's ore; mine 1 is open from the start
  int treasureChestSpawnDefPer = 0;          // base chest chance per block, in thousandths
  int oreAreaInterval = 1;                   // grid spacing, in world units
  platform::Vec2 outerTopLeft, outerBottomRight;  // the area blocks are laid out in
  platform::Vec2 innerTopLeft, innerBottomRight;  // kept free around the home point
  platform::Vec3 homePoint;
  std::vector<OreTemplate> oreBlocks;  // by RSC: ores 1-8, then the crystal block
  OreTemplate treasureChest;
  std::array<std::string, Enum::RSC_CNT> backdrops;  // floor backdrop per mine (the challenge mine last)
};

struct GameData {
  std::vector<MinerTemplate> miners;  // by kind
  std::array<std::string, kGradeCnt> cardGradeBgSprites;
  StageData stage;

  // The kinds of a grade as [first, end); empty when the grade has none.
  std::pair<int, int> KindRange(Enum::GRADE grade) const;

  // Parses the two files' texts; `minersSource` and `stagesSource` name them in errors.
  static GameData Parse(const std::string& minersText, const std::string& stagesText,
                        const std::string& minersSource = "miners.json", const std::string& stagesSource = "stages.json");
  // Reads data/miners.json and data/stages.json under `assetDir`.
  static GameData LoadFromDir(const std::filesystem::path& assetDir);

  // The data of the asset folder, read on first use and kept for the process. Throws
  // GameDataError when the files are missing or malformed.
  static const GameData& Get();
};

}  // namespace dd::game

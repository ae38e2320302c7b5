// The fame tuning: the experience curve of the fame levels, the bundle each level-up pays, the
// six missions' curves and rewards, and the hiring odds of every fame level. Read from
// assets/data/fame.json; a malformed file is refused with the value at fault named.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/enums.h"
#include "game/game_data.h"

namespace dd::game {

inline constexpr int kMissionCnt = ToInt(Enum::MISSION::NULL_);
inline constexpr const char* kFameDataFile = "data/fame.json";

// L × (L − 1) × quadratic / 2 + linear × L + constant, in integers, kept inside the int range.
struct FameCurve {
  int quadratic = 0;
  int linear = 0;
  int constant = 0;
  int At(int lv) const;
  bool operator==(const FameCurve&) const = default;
};

// perLevel × L + base of one reward, never below 0 nor above MAX_ITEM_CNT.
struct FameRewardRule {
  Enum::RWD reward = Enum::RWD::NONE;
  int perLevel = 0;
  int base = 0;
  int CountAt(int lv) const;
  bool operator==(const FameRewardRule&) const = default;
};

struct MissionRule {
  Enum::MISSION mission = Enum::MISSION::MINING_ORE_CNT;
  std::string titleKey;
  FameCurve exp;                        // the experience total that completes level L
  std::vector<FameRewardRule> rewards;  // what completing level L pays, fame first
};

struct FameData {
  int maxLevel = 30;
  FameCurve levelExp;  // experience needed at level L for the next one
  std::vector<FameRewardRule> levelUpBundle;
  std::array<MissionRule, kMissionCnt> missions;
  std::vector<std::array<int, kGradeCnt>> hiringOddsByFameLevel;  // level 1 first

  // Throws GameDataError naming `source` and the value at fault.
  static FameData Parse(const std::string& text, const std::string& source = "fame.json");
  // The file of the asset folder, read on first use and kept for the process.
  static const FameData& Get();
};

}  // namespace dd::game

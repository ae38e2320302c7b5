// The tuning of the ore blessings and the rules of a roll: the ability tables (a value range per
// grade for each of the seventeen ability types), the floor that unlocks each mine's slot, what a
// reroll costs, and how a roll draws its count, grades, types and values.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/enums.h"
#include "game/save/records.h"
#include "platform/random.h"

namespace dd::game {

inline constexpr int kGradeKinds = ToInt(Enum::GRADE::CNT);
inline constexpr int kOreBlessSlotCnt = 8;
inline constexpr int kOreBlessIntTypeCnt = 3;     // INC_TIMER, INC_CRISTAL, INC_POPULATION
inline constexpr int kOreBlessFloatTypeCnt = 14;  // ATK_PER .. INC_ORE8_RWD_PER
inline constexpr int kOreBlessMaxAbilityCnt = 3;

// An integer ability: values drawn from [minArr[g], maxArr[g]) for grade g.
struct OreBlessAbilityDBInt {
  Enum::OREBLESS_ABT type = Enum::OREBLESS_ABT::INC_TIMER;
  std::string abtName;  // localisation key of the ability's name
  std::array<int, kGradeKinds> minArr{};
  std::array<int, kGradeKinds> maxArr{};
};

// A fractional ability: values drawn between minArr[g] and maxArr[g] for grade g.
struct OreBlessAbilityDBFloat {
  Enum::OREBLESS_ABT type = Enum::OREBLESS_ABT::ATK_PER;
  std::string abtName;
  std::array<float, kGradeKinds> minArr{};
  std::array<float, kGradeKinds> maxArr{};
};

// The item and amount one reroll of a slot costs.
struct ResetNeedItem {
  Enum::INV type = Enum::INV::ORE1;
  int val = 0;
  bool operator==(const ResetNeedItem&) const = default;
};

struct OreBlessData {
  std::array<int, kOreBlessSlotCnt> UnlockFloorArr{};   // best floor of mine i that opens slot i
  std::array<ResetNeedItem, kOreBlessSlotCnt> resetNeedItems{};
  std::array<OreBlessAbilityDBInt, kOreBlessIntTypeCnt> Int_Abilities{};      // index = type
  std::array<OreBlessAbilityDBFloat, kOreBlessFloatTypeCnt> Float_Abilities{};  // index = type - 3

  // The localisation key of a type's name ("" for a number outside the types).
  const std::string& AbilityName(Enum::OREBLESS_ABT type) const;
};

inline constexpr const char* kOreBlessDataFile = "data/ore_bless.json";

// Parses the tuning; throws GameDataError naming `source` and the value at fault when the text is
// malformed, a table is missing or out of order, a range is empty or negative, an item is unknown
// or a cost is not positive.
OreBlessData ParseOreBlessData(const std::string& text, const std::string& source = "ore_bless.json");
// The tuning of the asset folder, read on first use and kept for the process.
const OreBlessData& OreBlessTable();

// ---- the rules of a roll ----

// The grade of a draw r in [0, 100): common below 40, uncommon below 70, rare below 85, unique
// below 95, legend below 99, myth at 99 (40, 30, 15, 10, 4 and 1 %).
Enum::GRADE GradeOfDraw(int r);

// The number of abilities a roll gives: uniform from `minCnt` (kept within 1..3) to 3.
int DrawAbilityCnt(platform::Random& rnd, int minCnt);

// One ability of grade `grade`: an integer one (dataType 0: one of the three int tables, a value
// in [min, max)) or a fractional one (dataType 1: one of the fourteen float tables, a value
// between min and max rounded to three decimals, halves to even).
OreBlessAbilityData DrawAbility(platform::Random& rnd, const OreBlessData& data, int dataType, Enum::GRADE grade);

// A whole roll: the count, then for each ability its kind (integer or fractional, evenly) and
// its grade, then the ability itself.
std::vector<OreBlessAbilityData> RollAbilities(platform::Random& rnd, const OreBlessData& data, int minCnt);

// `v` rounded to three decimals, halves to even (0.0355 stays 0.036, 0.0345 gives 0.034 as far
// as single precision holds them).
float RoundToThousandths(float v);

// The value as the screen writes it: "12" for integer types, value × 100 with at most three
// decimals for fractional ones ("2.1", "3.5").
std::string AbilityValueText(const OreBlessAbilityData& a);
// The unit after the value: "sec" for INC_TIMER, "%" for fractional types, nothing otherwise.
const char* AbilityUnit(Enum::OREBLESS_ABT type);
// One line of a slot's ability text, with `name` the localised ability name:
// "<color=green>Attack +2.1%</color>\n".
std::string AbilityLine(const OreBlessAbilityData& a, const std::string& name);

// Whether a type is one of the three integer types.
constexpr bool IsIntAbility(Enum::OREBLESS_ABT t) { return ToInt(t) >= 0 && ToInt(t) < kOreBlessIntTypeCnt; }

}  // namespace dd::game

// Helpers of the enumeration holder: grade colours, reward names and value lists.
#include "game/enums.h"

#include "game/item_catalogue.h"
#include "game/localize_hook.h"

namespace dd::game {

std::string Enum::GetGradeTagColor(GRADE grade) {
  switch (grade) {
    case GRADE::COMMON: return "white";
    case GRADE::UNCOMMON: return "green";
    case GRADE::RARE: return "blue";
    case GRADE::UNIQUE: return "purple";
    case GRADE::LEGEND: return "yellow";
    default: return "red";  // MYTH, and anything past it
  }
}

std::string Enum::GetRewardItemName(RWD reward) {
  std::string_view key = RewardNameKey(reward);
  // Rewards without a name show the placeholder as it is; it is not a localisation key.
  if (key.empty()) return "???";
  return Localize(std::string(key));
}

std::array<Enum::RWD, Enum::RWD_CNT> Enum::GetEnumRWDArr() {
  // Ascending by unsigned number: 0..37, then NONE (-1 reads as the largest unsigned value).
  std::array<RWD, RWD_CNT> values{};
  for (int i = 0; i < RWD_CNT - 1; ++i) values[static_cast<std::size_t>(i)] = static_cast<RWD>(i);
  values[RWD_CNT - 1] = RWD::NONE;
  return values;
}

std::array<Enum::INV, Enum::INV_CNT> Enum::GetEnumINVArr() {
  std::array<INV, INV_CNT> values{};
  for (int i = 0; i < INV_CNT; ++i) values[static_cast<std::size_t>(i)] = static_cast<INV>(i);
  return values;
}

}  // namespace dd::game

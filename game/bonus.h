// The bonus providers behind the status totals: each progression system registers, for the
// totals it raises, a function that reads its live value; the status manager adds them to what
// the core's own records give. A total without a provider gains nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/event.h"

namespace dd::game {

// The totals a system may raise. The numbers only index the registry; nothing stores them.
enum class Bonus : std::uint8_t {
  Attack = 0,            // flat attack (int)
  AttackPer = 1,         // fractions, 0.05 = 5 %
  AttackSpeedPer = 2,
  MoveSpeedPer = 3,
  BagStoragePer = 4,
  RunTime = 5,           // seconds (int)
  NextSkipPer = 6,
  CrystalGain = 7,       // crystals per delivery (int)
  Population = 8,        // crew size (int)
  StartFloor = 9,        // floors (int)
  ChestSpawnPer = 10,
  Fame = 11,             // fame per gain (int)
  AutoOrePer = 12,
  AutoCristalPer = 13,
  AlchemyMaterialDiscountPer = 14,
  TreasureChest = 15,    // chests per treasure block (int)
  AutoOreStoragePer = 16,
  AutoCristalStoragePer = 17,
  OreGain1 = 18,         // gain of ore 1..8, fractions; OreGain(i) names them by index
  OreGain8 = 25,
};
inline constexpr std::size_t kBonusCnt = 26;

// The gain bonus of ore `oreIdx` (0..7).
constexpr Bonus OreGain(int oreIdx) {
  return static_cast<Bonus>(static_cast<int>(Bonus::OreGain1) + oreIdx);
}

class BonusRegistry {
 public:
  using Provider = std::function<float()>;

  // Registers `read` for `bonus` for as long as `owner` lives.
  void Add(platform::Component& owner, Bonus bonus, Provider read) { List(bonus).Add(owner, std::move(read)); }
  // Registers `read` for `bonus` until the returned token is dropped.
  [[nodiscard]] platform::Subscription Add(Bonus bonus, Provider read) { return List(bonus).Add(std::move(read)); }

  // The providers' values added in the order they registered (0 without any).
  float Sum(Bonus bonus) const;
  // For int totals: each provider's value truncated toward zero, added wide and saturated, so
  // a system that truncates several parts separately registers one provider per part.
  int SumTruncated(Bonus bonus) const;
  // Live providers of `bonus`.
  std::size_t Providers(Bonus bonus) const { return lists_[Index(bonus)].Size(); }

 private:
  static std::size_t Index(Bonus b) { return static_cast<std::size_t>(b); }
  platform::OwnedList<Provider>& List(Bonus b) { return lists_[Index(b)]; }
  std::array<platform::OwnedList<Provider>, kBonusCnt> lists_{};
};

}  // namespace dd::game

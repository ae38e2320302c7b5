// Price rules of leveled upgrades.
#include "progression/upgrade_price.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/numeric.h"
#include "game/save/data_manager.h"

namespace dd::game {

namespace {

// Turns an upgrade's level and base price into the price stored in its record, and checks that
// price against the player's holdings. The level rules compute in 64 bits and clamp to the range
// from 0 to the int maximum before any discount from the rebirth record is applied.
// CheckPossibleUpgrade compares the stored Price only, so an update function has to run after a
// change of level or discount.
const RebornDB* LiveReborn() {
  const DB* db = DM::_ ? DM::_->DB() : nullptr;
  return db ? &db->rebornDB : nullptr;
}

float DiscountOf(const RebornDB* reborn, Enum::DEC_UPG_TYPE type) {
  // A null record means the live save's; with neither, the price stays undiscounted.
  if (reborn == nullptr) reborn = LiveReborn();
  return reborn ? PriceDiscount(*reborn, type) : 0.0f;
}

}  // namespace

float PriceDiscount(const RebornDB& reborn, Enum::DEC_UPG_TYPE type) {
  switch (type) {
    case Enum::DEC_UPG_TYPE::UPGRADE:
      return reborn.upgDecUpgradePricePer.Lv >= 1 ? reborn.upgDecUpgradePricePer.Val() : 0.0f;
    case Enum::DEC_UPG_TYPE::TRANSCEND:
      return reborn.upgDecTranscendPircePer.Lv >= 1 ? reborn.upgDecTranscendPircePer.Val() : 0.0f;
    case Enum::DEC_UPG_TYPE::NONE: break;
  }
  return 0.0f;
}

float PriceDiscount(Enum::DEC_UPG_TYPE type) { return DiscountOf(nullptr, type); }

int Discounted(int price, float discount) { return DiscountedPrice(price, discount); }

// Base 10 at level 3 gives 10 + 9 × 10 / 2 = 55.
int QuadraticPrice(int lv, int priceDef) { return BalancePrice(lv, priceDef, priceDef); }

// Level 0 costs the base price and each level adds it once more: base 10 at level 3 gives 40.
int ArithmeticPrice(int lv, int priceDef) {
  // A price is never below 0, whatever level or base price a save holds.
  return std::max(0, SaturateToInt(std::int64_t{priceDef} + std::int64_t{lv} * priceDef));
}

// Base 10 with slope 5 at level 3 gives 10 + 45 / 2 = 32, as the integer division drops the half.
int BalancePrice(int lv, int priceDef, int balanceVal) {
  const std::int64_t l = lv;
  const std::int64_t lvSq = l * l;  // below 2^62 for any int level
  // Lv² × slope may pass 64 bits only far beyond the int range, where the price saturates.
  const double approx = static_cast<double>(lvSq) * static_cast<double>(balanceVal);
  // The bound lies below the 64-bit limit of about 9.2e18, so the exact product further down
  // cannot overflow.
  if (approx > 4e18) return std::numeric_limits<int>::max();
  if (approx < -4e18) return 0;
  return std::max(0, SaturateToInt(std::int64_t{priceDef} + (lvSq * balanceVal) / 2));
}

void UpdatePrice(UpgradeFormat& upg, Enum::DEC_UPG_TYPE type, const RebornDB* reborn) {
  upg.Price = Discounted(QuadraticPrice(upg.Lv, upg.PriceDef), DiscountOf(reborn, type));
}

void UpdatePriceArithmetic(UpgradeFormat& upg, Enum::DEC_UPG_TYPE type, const RebornDB* reborn) {
  // Only the upgrade discount reaches the linear rule.
  const float d = type == Enum::DEC_UPG_TYPE::UPGRADE ? DiscountOf(reborn, type) : 0.0f;
  upg.Price = Discounted(ArithmeticPrice(upg.Lv, upg.PriceDef), d);
}

// No discount applies here. With three prices, level 2 takes the last one and level 3 gets
// kFreeSetPriceAfterList, as does a negative level.
void UpdatePriceFreeSet(UpgradeFormat& upg, std::span<const int> priceArr) {
  const bool inList = upg.Lv >= 0 && static_cast<std::size_t>(upg.Lv) < priceArr.size();
  upg.Price = inList ? priceArr[static_cast<std::size_t>(upg.Lv)] : kFreeSetPriceAfterList;
}

void UpdatePriceBalance(UpgradeFormat& upg, int balanceVal) { upg.Price = BalancePrice(upg.Lv, upg.PriceDef, balanceVal); }

bool CheckPossibleUpgrade(const UpgradeFormat& upg, const StatusDB& stt) {
  return stt.GetInventoryItemVal(upg.NeedRsc) >= upg.Price;
}

// Without a loaded save nothing counts as affordable.
bool CheckPossibleUpgrade(const UpgradeFormat& upg) {
  const DB* db = DM::_ ? DM::_->DB() : nullptr;
  return db != nullptr && CheckPossibleUpgrade(upg, db->statusDB);
}

}  // namespace dd::game

// The price rules of leveled upgrades and the rebirth discounts that lower them. A price is
// computed wide and saturates at the int range, so no level wraps it negative.
#pragma once

#include <span>

#include "game/enums.h"
#include "game/save/records.h"
#include "game/save/status_db.h"
#include "game/save/upgrade_format.h"

namespace dd::game {

// Price of every level past the end of a price list.
inline constexpr int kFreeSetPriceAfterList = 9999;

// The discount fraction for prices of `type`: the value of the rebirth upgrade
// upgDecUpgradePricePer (UPGRADE) or upgDecTranscendPircePer (TRANSCEND) once it has a level,
// else 0. NONE never discounts.
float PriceDiscount(const RebornDB& reborn, Enum::DEC_UPG_TYPE type);
// The same from the live save; 0 while none is loaded.
float PriceDiscount(Enum::DEC_UPG_TYPE type);

// `price` lowered by the fraction `discount`: the single-precision product (1 - d) × price,
// rounded half to even, the fraction taken within 0..1 (see DiscountedPrice). A zero discount
// leaves the price exact.
int Discounted(int price, float discount);

// The rules never answer below 0, whatever level or base price a save holds.
// Quadratic rule: PriceDef + (Lv × PriceDef × Lv) / 2, the division truncating.
int QuadraticPrice(int lv, int priceDef);
// Linear rule: PriceDef + Lv × PriceDef.
int ArithmeticPrice(int lv, int priceDef);
// Quadratic rule with its own slope: PriceDef + (Lv × balanceVal × Lv) / 2.
int BalancePrice(int lv, int priceDef, int balanceVal);

// The four rules, each writing `Price` of `upg`. The first two apply the discount of `type`,
// read from `reborn` (or from the live save when it is null); the linear rule takes only the
// UPGRADE discount.
void UpdatePrice(UpgradeFormat& upg, Enum::DEC_UPG_TYPE type, const RebornDB* reborn = nullptr);
void UpdatePriceArithmetic(UpgradeFormat& upg, Enum::DEC_UPG_TYPE type, const RebornDB* reborn = nullptr);
// Element Lv of the list while Lv is inside it, else kFreeSetPriceAfterList.
void UpdatePriceFreeSet(UpgradeFormat& upg, std::span<const int> priceArr);
void UpdatePriceBalance(UpgradeFormat& upg, int balanceVal);

// The player holds at least `Price` of what pays for the upgrade (the level is not looked at:
// a maxed upgrade whose price is affordable answers true).
bool CheckPossibleUpgrade(const UpgradeFormat& upg, const StatusDB& stt);
// The same against the live save; false while none is loaded.
bool CheckPossibleUpgrade(const UpgradeFormat& upg);

}  // namespace dd::game

// The price rules of leveled upgrades and the rebirth discounts.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "game/save/db.h"
#include "progression/upgrade_price.h"

using namespace dd::game;
using DEC = Enum::DEC_UPG_TYPE;

namespace {

// Checks the price functions as plain calculations, without a game world. RebornWith supplies a
// record with the two discount levels and At an upgrade at a chosen level; a rule then works out
// the price from the base price, the level and, where it takes one, the discount. Later tests push
// levels, base prices and fractions out of range, where a price must neither wrap nor turn
// negative. The last one holds a price against an item count.
RebornDB RebornWith(int upgradeDiscountLv, int transcendDiscountLv) {
  RebornDB r;
  r.Init();
  r.upgDecUpgradePricePer.Lv = upgradeDiscountLv;
  r.upgDecTranscendPircePer.Lv = transcendDiscountLv;
  return r;
}

// No rule runs here, so a test calls one or writes Price itself before it reads the price.
UpgradeFormatInt At(int lv, int priceDef = 200) {
  UpgradeFormatInt u = UpgradeFormatInt::Make(10000, Enum::INV::ORE1, priceDef, 0, 1);
  u.Lv = lv;
  return u;
}

}  // namespace

TEST(UpgradePrice, QuadraticRuleMatchesTheWorkedValues) {
  const RebornDB none = RebornWith(0, 0);
  const RebornDB fivePercent = RebornWith(5, 0);  // upgDecUpgradePricePer at level 5: d = 0.05
  struct Case {
    int lv;
    int plain;
    int discounted;
  };
  // The plain price is 200 + 100 x lv x lv: level 3 gives 200 + 900 = 1100, and 5 % off makes
  // 1045.
  for (const Case& c : std::vector<Case>{{0, 200, 190}, {1, 300, 285}, {2, 600, 570}, {3, 1100, 1045}, {10, 10200, 9690}}) {
    // The same upgrade goes through all three calls, so each call has to start again from the base
    // price. If a rule worked on the previous Price, the discount would still be in the NONE
    // result.
    UpgradeFormatInt u = At(c.lv);
    UpdatePrice(u, DEC::UPGRADE, &none);
    EXPECT_EQ(u.Price, c.plain) << "level " << c.lv;
    UpdatePrice(u, DEC::UPGRADE, &fivePercent);
    EXPECT_EQ(u.Price, c.discounted) << "level " << c.lv;
    UpdatePrice(u, DEC::NONE, &fivePercent);
    EXPECT_EQ(u.Price, c.plain) << "NONE never discounts, level " << c.lv;
  }
}

TEST(UpgradePrice, EachRuleTakesOnlyItsOwnDiscount) {
  // Upgrade discount 10 % (level 10), transcend discount 20 % (level 2).
  const RebornDB r = RebornWith(10, 2);
  struct Case {
    const char* what;
    void (*rule)(UpgradeFormat&, DEC, const RebornDB*);
    DEC type;
    int lv;
    int want;
  };
  // At level 3 the quadratic price is 1100 and the linear one 200 x (3 + 1) = 800.
  const std::vector<Case> cases{
      {"quadratic, upgrade", UpdatePrice, DEC::UPGRADE, 3, 990},            // 0.9 × 1100
      {"quadratic, transcend", UpdatePrice, DEC::TRANSCEND, 3, 880},        // 0.8 × 1100
      {"linear, upgrade", UpdatePriceArithmetic, DEC::UPGRADE, 3, 720},     // 0.9 × 800
      {"linear, transcend", UpdatePriceArithmetic, DEC::TRANSCEND, 3, 800}, // never for the linear rule
      {"linear, none", UpdatePriceArithmetic, DEC::NONE, 0, 200},
  };
  for (const Case& c : cases) {
    UpgradeFormatInt u = At(c.lv);
    c.rule(u, c.type, &r);
    EXPECT_EQ(u.Price, c.want) << c.what;
  }
  // A discount upgrade at level 0 gives nothing, whatever its value would be.
  RebornDB zero = RebornWith(0, 0);
  // A base value of 0.5 would halve every price if the level were not looked at first.
  zero.upgDecUpgradePricePer.DefVal = 0.5f;
  EXPECT_EQ(PriceDiscount(zero, DEC::UPGRADE), 0.0f);
}

TEST(UpgradePrice, DiscountedHalvesRoundToEven) {
  struct Case {
    int price;
    float d;
    int want;
  };
  // 2.5 goes to 2, 3.5 to 4 and 4.5 to 4. Rounding halves up would give 3 and 5 for the first and
  // third, and cutting off would give 3 for the second.
  for (const Case& c : std::vector<Case>{{5, 0.5f, 2}, {7, 0.5f, 4}, {9, 0.5f, 4}, {1100, 0.05f, 1045}, {123, 0.0f, 123}})
    EXPECT_EQ(Discounted(c.price, c.d), c.want) << c.price << " less " << c.d;
  // No discount keeps a price exact even where single precision could not hold it.
  EXPECT_EQ(Discounted(16777217, 0.0f), 16777217);
}

TEST(UpgradePrice, FreeSetListThenItsFallback) {
  constexpr std::array<int, 2> list{500, 1000};
  // Levels 0 and 1 index the list. Level 2 is one past its end and -1 lies before its start, so
  // neither may be used as an index.
  for (const auto& [lv, want] : std::vector<std::pair<int, int>>{{0, 500}, {1, 1000}, {2, 9999}, {7, 9999}, {-1, 9999}}) {
    UpgradeFormatInt u = At(lv);
    UpdatePriceFreeSet(u, list);
    EXPECT_EQ(u.Price, want) << "level " << lv;
  }
}

TEST(UpgradePrice, RulesSaturateInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // 200 + 100 x 9,000,000 = 900,000,200, below the int maximum of 2,147,483,647.
  EXPECT_EQ(QuadraticPrice(3000, 200), 900000200) << "the costliest default still fits";
  EXPECT_EQ(QuadraticPrice(kMax, 200), kMax);
  EXPECT_EQ(ArithmeticPrice(kMax, 1000), kMax);
  EXPECT_EQ(BalancePrice(kMax, 10, kMax), kMax);
  EXPECT_EQ(BalancePrice(4, 10, 30), 10 + 4 * 30 * 4 / 2);
  UpgradeFormatInt u = At(3);
  UpdatePriceBalance(u, 50);
  EXPECT_EQ(u.Price, 200 + 3 * 50 * 3 / 2) << "the slope rule takes no discount";
}

TEST(UpgradePrice, NoStoredValueMakesAPriceNegative) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // Levels and base prices a tampered save may hold.
  for (const auto& [lv, def] : std::vector<std::pair<int, int>>{{-5, 200}, {kMin, 200}, {3, -200}, {kMax, kMin}, {kMin, kMin}}) {
    EXPECT_GE(QuadraticPrice(lv, def), 0) << lv << ", " << def;
    EXPECT_GE(ArithmeticPrice(lv, def), 0) << lv << ", " << def;
    EXPECT_GE(BalancePrice(lv, def, kMin), 0) << lv << ", " << def;
  }
  // Discount fractions beyond 0..1 (a discount level far past its top) and NaN.
  for (float d : {1.0f, 1.5f, 2.1e7f, -3.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_GE(Discounted(1000, d), 0) << d;
    EXPECT_LE(Discounted(1000, d), 1000) << d << ": a discount never raises a price";
    EXPECT_GE(DiscountedPrice(kMax, d), 0) << d;
  }
  RebornDB r = RebornWith(kMax, 0);
  UpgradeFormatInt u = At(3);
  UpdatePrice(u, DEC::UPGRADE, &r);
  EXPECT_EQ(u.Price, 0) << "a discount level at the int top makes the upgrade free, not negative";
}

TEST(UpgradePrice, AffordabilityLooksAtThePriceOnly) {
  StatusDB stt;
  stt.Init();
  stt.rscArr[0] = 300;
  UpgradeFormatInt u = At(1);
  u.Price = 300;
  EXPECT_TRUE(CheckPossibleUpgrade(u, stt));
  u.Lv = u.MaxLv;  // maxed, still affordable
  EXPECT_TRUE(CheckPossibleUpgrade(u, stt));
  u.Price = 301;
  EXPECT_FALSE(CheckPossibleUpgrade(u, stt));
  // An item kind without a count reads far below any price.
  u.NeedRsc = static_cast<Enum::INV>(99);
  // A count of 0 would be enough for a price of 0, so the refusal shows that the missing count
  // reads as less than zero.
  u.Price = 0;
  EXPECT_FALSE(CheckPossibleUpgrade(u, stt));
}

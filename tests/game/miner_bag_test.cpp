// The miners' bags against their attack: the ore one trip brings home never drops when a level
// of attack or of bag storage is bought, for every miner template.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/game_data.h"
#include "game/numeric.h"
#include "game/save/records.h"

using namespace dd::game;

namespace {

// The bag fills by whole strikes until it holds at least its size, so a trip brings home the
// strikes it took times the attack.
std::int64_t OrePerTrip(int attack, int bagSize) {
  if (attack <= 0 || bagSize <= 0) return 0;
  const std::int64_t strikes = (static_cast<std::int64_t>(bagSize) + attack - 1) / attack;
  return strikes * attack;
}

struct Levels {
  int attack = 0;
  int bag = 0;
};

// A template's attack and bag with these upgrade levels, as the miner rounds them.
std::int64_t Trip(const MinerTemplate& m, UpgradeDB u, Levels lv) {
  u.upgAttack.Lv = lv.attack;
  u.upgBagStorage.Lv = lv.bag;
  const int attack = RoundProduct(1.0f, static_cast<float>(SaturatingAdd(m.attackVal, u.upgAttack.Val())));
  const int bag = RoundProduct(u.upgBagStorage.Val() + 1.0f, static_cast<float>(m.bagStorageSize));
  return OrePerTrip(attack, bag);
}

}  // namespace

TEST(MinerBag, TheFillRuleRoundsATripUpToWholeStrikes) {
  // The fault the bag sizes avoid: a bag twice the attack holds 38 ore at attack 19 and 20 at 20.
  EXPECT_EQ(OrePerTrip(19, 20), 38);
  EXPECT_EQ(OrePerTrip(20, 20), 20);
  EXPECT_EQ(OrePerTrip(10, 10), 10);
  EXPECT_EQ(OrePerTrip(10, 11), 20);
}

TEST(MinerBag, NoAttackOrBagLevelLowersTheOreOfATrip) {
  const GameData& data = GameData::Get();
  UpgradeDB u;
  u.Init();
  ASSERT_EQ(data.miners.size(), 17u);
  for (std::size_t kind = 0; kind < data.miners.size(); ++kind) {
    const MinerTemplate& m = data.miners[kind];
    SCOPED_TRACE("miner kind " + std::to_string(kind));
    // A fresh miner fills its bag with one strike.
    EXPECT_LE(m.bagStorageSize, m.attackVal);
    EXPECT_GT(m.bagStorageSize, 0);
    for (int a = 0; a <= u.upgAttack.MaxLv; ++a) {
      // Every attack level bought with the bag at its base size.
      if (a < u.upgAttack.MaxLv) {
        ASSERT_LE(Trip(m, u, {a, 0}), Trip(m, u, {a + 1, 0})) << "attack level " << a << " to " << a + 1;
      }
      // Every bag level bought, at every attack level.
      for (int b = 0; b < u.upgBagStorage.MaxLv; ++b)
        ASSERT_LE(Trip(m, u, {a, b}), Trip(m, u, {a, b + 1})) << "attack level " << a << ", bag level " << b;
    }
  }
}

// The alchemy recipes (data/alchemy.json): materials, consumables, ore exchanges and the eight
// decorations, each a list of ingredients; and the rules that turn an ingredient's amount into
// what one unit costs under the rebirth and transcend discounts.
#pragma once

#include <string>
#include <vector>

#include "game/bonus.h"
#include "game/enums.h"

namespace dd::game {

struct DB;

inline constexpr const char* kAlchemyRecipesFile = "data/alchemy.json";

// One ingredient: the item and its amount for one unit.
struct NeedItemData {
  Enum::INV type = Enum::INV::ORE1;
  int val = 1;
};

struct AlchemyDataSO {
  std::vector<NeedItemData> needItemDataArr;
};

// Material recipe i makes MAT(i + 1).
struct AlchemyDataSO_Material : AlchemyDataSO {
  Enum::MATE type = Enum::MATE::MAT1;
  std::string sprite;
};

// Makes the item CONSUME + 25 (a ticket, a mushroom box or a chest).
struct AlchemyDataSO_Consume : AlchemyDataSO {
  Enum::CONSUME type = Enum::CONSUME::ORE_TICKET;
  std::string sprite;
};

// One unit makes 100 of the ore.
struct AlchemyDataSO_Exchange : AlchemyDataSO {
  static constexpr int kOrePerUnit = 100;
  Enum::EXCHANGE type = Enum::EXCHANGE::ORE1;
  std::string sprite;
};

// A one-off decoration with a lasting bonus; `id` indexes DecoDB and the home scene.
struct AlchemyDataSO_Deco : AlchemyDataSO {
  int id = 0;
  std::string sprite;
  Enum::DECO type = Enum::DECO::PURPLE_ORE_PILE_1;
  Enum::DECO_ABT abilityType = Enum::DECO_ABT::ATK_PER;
  // A fraction for the three percentage kinds, a count for crew size and fame.
  float abilityVal = 0.0f;

  bool IsBuyed(const DB& db) const;
  void SetIsBuyed(DB& db, bool v) const;
  // abilityVal once bought, else 0.
  float AbilityVal(const DB& db) const;
};

struct AlchemyRecipes {
  std::vector<AlchemyDataSO_Material> materialData;
  std::vector<AlchemyDataSO_Consume> consumeItemData;
  std::vector<AlchemyDataSO_Exchange> exchangeItemData;
  std::vector<AlchemyDataSO_Deco> decoItemData;

  int Count(Enum::ALCHEMY_CATE cate) const;
  // Recipe `idx` of `cate`, or null.
  const AlchemyDataSO* Recipe(Enum::ALCHEMY_CATE cate, int idx) const;
};

// The decoration of DECO position `id` raises one total, fixed by position: 0 attack,
// 1 move speed, 4 attack speed (fractions), 2, 5 and 7 crew size, 3 and 6 fame.
Bonus DecoBonus(int id);
Enum::DECO_ABT DecoAbilityAt(int id);
// The DECO value's name ("GORILLA_4"), and the name of its home-scene picture ("DECO_GORILLA_4").
std::string DecoName(int id);
std::string DecoSprite(int id);

// Reads the recipes; throws GameDataError naming `source` and the value at fault. Every list
// holds one recipe per kind in kind order, every ingredient amount is at least 1, and each
// decoration's ability is the one its position is read as.
AlchemyRecipes ParseAlchemyRecipes(const std::string& text, const std::string& source = "alchemy.json");
// The shipped recipes, read once.
const AlchemyRecipes& AlchemyRecipeTable();

// The discount fractions of the three discounted categories (exchanges have none).
struct AlchemyDiscounts {
  float material = 0.0f;
  float consume = 0.0f;
  float deco = 0.0f;
};
// The discounts of the live save: the alchemy-material total of the status (transcend) and the
// rebirth upgrades for consumables and decorations.
AlchemyDiscounts LiveAlchemyDiscounts();

// What one unit's ingredient of amount `needItemVal` costs in `cate`: an amount of 1 is never
// discounted; otherwise rounded((1 − d) × amount), halves to even, and never below 1, so that a
// deep discount cannot make an ingredient free.
int ApplyDecValPer(Enum::ALCHEMY_CATE cate, int needItemVal, const AlchemyDiscounts& d);
// Units `held` allows at `need` each (0 when need is not positive).
int UnitsAllowed(int held, int need);

}  // namespace dd::game

// Keys of the item catalogue: the name and description key of every inventory item, the name
// key of every reward, and the save field that counts each of them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/enums.h"
#include "game/localize_hook.h"

namespace dd::game {

// The save field that holds an item's count. Array fields come with a cell index.
enum class ItemField : int {
  NONE = 0,       // nothing is counted (RWD::NONE)
  RSC_ARR,        // StatusDB::rscArr[index]: ores 1-8, crystal
  MAT_ARR,        // StatusDB::matArr[index]
  MSR_ARR,        // StatusDB::msrArr[index]
  ORE_TICKET,     // StatusDB::oreTicket
  RED_TICKET,     // StatusDB::redTicket
  MUSH_BOX1,      // StatusDB::mushBox1
  MUSH_BOX2,      // StatusDB::mushBox2
  MUSH_BOX3,      // StatusDB::mushBox3
  ORE_CHEST,      // StatusDB::oreChest
  TREASURE_CHEST, // StatusDB::treasureChest
  SKILL_POTION,   // StatusDB::skillPotion
  LIGHT_STONE,    // StatusDB::lightStone
  TIME_POTION,    // StatusDB::timePotion
  GOLD_COIN,      // StatusDB::goldCoin (gems)
  FAME,           // StatusDB::fame
  REMOVE_ADS,     // ShopDB::isRemoveAds
};

struct ItemHolding {
  ItemField field = ItemField::NONE;
  int index = -1;  // cell of an array field, -1 for the others

  friend bool operator==(const ItemHolding&, const ItemHolding&) = default;
};

// Field name as the save JSON spells it ("rscArr", "oreTicket", "isRemoveAds", ...), "" for NONE.
std::string_view ItemFieldName(ItemField field);

// Catalogue keys of an inventory item; "" for a value outside INV.
std::string_view InvNameKey(Enum::INV item);
std::string_view InvDescriptionKey(Enum::INV item);

// Name key of a reward, or "" when the reward has no name (shown as "???").
std::string_view RewardNameKey(Enum::RWD reward);

// Where the count of a reward is kept; NONE (and values outside RWD) are held nowhere.
ItemHolding RewardHolding(Enum::RWD reward);

// Catalogue entry: localised item name and description.
struct InvItem_Info {
  std::string name;
  std::string content;
};

using InvItemCatalogue = std::array<InvItem_Info, Enum::INV_CNT>;

// Builds the catalogue in INV order, looking every key up through `localize`
// (nullptr: through the installed lookup, see localize_hook.h).
InvItemCatalogue BuildInvItemCatalogue(LocalizeFn localize = nullptr);

}  // namespace dd::game

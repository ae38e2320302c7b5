// The catalogue tables, indexed by the shared INV/RWD number.
#include "game/item_catalogue.h"

namespace dd::game {

namespace {

// Keeps the name keys, description keys and save locations of items and rewards in one constant
// table whose row position is the shared item number. The public functions turn an enum value into
// a row through RowOf, or InvRow for inventory items, and answer with an empty key or holding when
// there is none. BuildInvItemCatalogue passes the inventory keys through a lookup to get the
// texts. Row order is part of the data: moving a row gives its number another item's keys and save
// field.
struct Row {
  std::string_view nameKey;
  std::string_view descriptionKey;
  std::string_view rewardKey;  // "" when the reward has no name
  ItemHolding holding;
};

// An ore uses one key for both its item and its reward name. `cell` is zero-based, so ORE3 counts
// in rscArr[2]; cell 8 of that array belongs to CRISTAL.
constexpr Row Ore(std::string_view key, int cell) { return {key, "Detail_Ore", key, {ItemField::RSC_ARR, cell}}; }
// The reward key is empty, so RewardNameKey gives "" for a material although InvNameKey has its
// name; Mush does the same.
constexpr Row Mat(std::string_view key, int cell) { return {key, "Detail_Mat", "", {ItemField::MAT_ARR, cell}}; }
constexpr Row Mush(std::string_view key, int cell) { return {key, "Detail_Mush", "", {ItemField::MSR_ARR, cell}}; }

// Rows 0-35 are the inventory items; 36 and 37 are reward-only and have no catalogue keys.
constexpr std::array<Row, Enum::RWD_CNT - 1> kRows{{
    Ore("ORE1", 0), Ore("ORE2", 1), Ore("ORE3", 2), Ore("ORE4", 3),
    Ore("ORE5", 4), Ore("ORE6", 5), Ore("ORE7", 6), Ore("ORE8", 7),
    {"CRISTAL", "Detail_Cristal", "CRISTAL", {ItemField::RSC_ARR, 8}},
    Mat("MAT1", 0), Mat("MAT2", 1), Mat("MAT3", 2), Mat("MAT4", 3),
    Mat("MAT5", 4), Mat("MAT6", 5), Mat("MAT7", 6), Mat("MAT8", 7),
    Mush("MUSH1", 0), Mush("MUSH2", 1), Mush("MUSH3", 2), Mush("MUSH4", 3),
    Mush("MUSH5", 4), Mush("MUSH6", 5), Mush("MUSH7", 6), Mush("MUSH8", 7),
    {"UI_OreTicket", "Detail_OreTicket", "UI_OreTicket", {ItemField::ORE_TICKET}},
    {"UI_RedTicket", "Detail_RedTicket", "UI_RedTicket", {ItemField::RED_TICKET}},
    {"UI_MushBox1", "Detail_MushBox1", "", {ItemField::MUSH_BOX1}},
    {"UI_MushBox2", "Detail_MushBox2", "", {ItemField::MUSH_BOX2}},
    {"UI_MushBox3", "Detail_MushBox3", "", {ItemField::MUSH_BOX3}},
    {"UI_OreChest", "Detail_OreChest", "", {ItemField::ORE_CHEST}},
    {"UI_TreasureChest", "Detail_TreasureChest", "UI_TreasureChest", {ItemField::TREASURE_CHEST}},
    {"UI_SkillPotion", "Detail_SkillPotion", "UI_SkillPotion", {ItemField::SKILL_POTION}},
    {"UI_LightStone", "Detail_LightStone", "UI_LightStone", {ItemField::LIGHT_STONE}},
    {"UI_TimePotion", "Detail_TimePotion", "UI_TimePotion", {ItemField::TIME_POTION}},
    {"GOLDCOIN", "Detail_GoldCoin", "GOLDCOIN", {ItemField::GOLD_COIN}},
    {"", "", "UI_Fame", {ItemField::FAME}},
    {"", "", "", {ItemField::REMOVE_ADS}},
}};

// Stops the build when a row is inserted or dropped above GOLDCOIN, since every later number would
// then point at the wrong row. Two earlier rows swapped with each other still pass.
static_assert(kRows[ToInt(Enum::RWD::GOLDCOIN)].holding.field == ItemField::GOLD_COIN);
static_assert(kRows[ToInt(Enum::RWD::REMOVE_ADS)].holding.field == ItemField::REMOVE_ADS);

// The row of a number, or null outside 0..37.
const Row* RowOf(int value) {
  return value >= 0 && value < static_cast<int>(kRows.size()) ? &kRows[static_cast<std::size_t>(value)] : nullptr;
}

const Row* InvRow(Enum::INV item) {
  int v = ToInt(item);
  // Number 36 has a row, but it is the reward-only Fame, so INV values must stop at INV_CNT. RowOf
  // rejects negative ones.
  return v < Enum::INV_CNT ? RowOf(v) : nullptr;
}

}  // namespace

std::string_view ItemFieldName(ItemField field) {
  // There is no default case, so a compiler that checks enum switches can point out a field added
  // without a name.
  switch (field) {
    case ItemField::NONE: return "";
    case ItemField::RSC_ARR: return "rscArr";
    case ItemField::MAT_ARR: return "matArr";
    case ItemField::MSR_ARR: return "msrArr";
    case ItemField::ORE_TICKET: return "oreTicket";
    case ItemField::RED_TICKET: return "redTicket";
    case ItemField::MUSH_BOX1: return "mushBox1";
    case ItemField::MUSH_BOX2: return "mushBox2";
    case ItemField::MUSH_BOX3: return "mushBox3";
    case ItemField::ORE_CHEST: return "oreChest";
    case ItemField::TREASURE_CHEST: return "treasureChest";
    case ItemField::SKILL_POTION: return "skillPotion";
    case ItemField::LIGHT_STONE: return "lightStone";
    case ItemField::TIME_POTION: return "timePotion";
    case ItemField::GOLD_COIN: return "goldCoin";
    case ItemField::FAME: return "fame";
    case ItemField::REMOVE_ADS: return "isRemoveAds";
  }
  return "";
}

std::string_view InvNameKey(Enum::INV item) {
  const Row* row = InvRow(item);
  return row ? row->nameKey : std::string_view();
}

std::string_view InvDescriptionKey(Enum::INV item) {
  const Row* row = InvRow(item);
  return row ? row->descriptionKey : std::string_view();
}

std::string_view RewardNameKey(Enum::RWD reward) {
  const Row* row = RowOf(ToInt(reward));
  return row ? row->rewardKey : std::string_view();
}

ItemHolding RewardHolding(Enum::RWD reward) {
  const Row* row = RowOf(ToInt(reward));
  // The default holding is field NONE with index -1, so callers can test `field` alone.
  return row ? row->holding : ItemHolding{};
}

InvItemCatalogue BuildInvItemCatalogue(LocalizeFn localize) {
  auto lookup = [localize](std::string_view key) {
    std::string k(key);
    return localize ? localize(k) : Localize(k);
  };
  InvItemCatalogue catalogue;
  for (Enum::INV item : Enum::GetEnumINVArr()) {
    // Stored by item number, not by loop position, so users can index with ToInt(item).
    auto& entry = catalogue[static_cast<std::size_t>(ToInt(item))];
    entry.name = lookup(InvNameKey(item));
    entry.content = lookup(InvDescriptionKey(item));
  }
  return catalogue;
}

}  // namespace dd::game

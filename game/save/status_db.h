// The record of counted items: resources, materials, mushrooms, tickets, chests, potions,
// gems and fame. Its operations are the only way the game changes a count: they clamp at 0
// and at Enum::MAX_ITEM_CNT and tell the screens through StatusHooks.
#pragma once

#include <vector>

#include "game/enums.h"

namespace dd::game {

struct StatusDB {
  // Value GetInventoryItemVal answers for an item kind it does not hold; below any price.
  static constexpr int kUnknownItemVal = -9999999;

  std::vector<int> rscArr;  // by RSC: ores 1-8, then the crystal
  std::vector<int> matArr;  // by MATE
  std::vector<int> msrArr;  // by MUSH
  int oreTicket = 0;
  int redTicket = 0;
  int oreChest = 0;
  int treasureChest = 0;
  int mushBox1 = 0;
  int mushBox2 = 0;
  int mushBox3 = 0;
  int skillPotion = 0;
  int lightStone = 0;
  int timePotion = 0;
  int goldCoin = 0;  // gems
  int fameLv = 0;
  int fame = 0;
  int goldPoint = 0;  // gems spent through SetInventoryItemVal

  void Init();

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("rscArr", s.rscArr);
    v.Plain("matArr", s.matArr);
    v.Plain("msrArr", s.msrArr);
    v.Plain("oreTicket", s.oreTicket);
    v.Plain("redTicket", s.redTicket);
    v.Plain("oreChest", s.oreChest);
    v.Plain("treasureChest", s.treasureChest);
    v.Plain("mushBox1", s.mushBox1);
    v.Plain("mushBox2", s.mushBox2);
    v.Plain("mushBox3", s.mushBox3);
    v.Plain("skillPotion", s.skillPotion);
    v.Plain("lightStone", s.lightStone);
    v.Plain("timePotion", s.timePotion);
    v.Plain("goldCoin", s.goldCoin);
    v.Plain("fameLv", s.fameLv);
    v.Plain("fame", s.fame);
    v.Plain("goldPoint", s.goldPoint);
  }

  bool operator==(const StatusDB&) const = default;

  // Properties. Setters store negatives as 0 (FameLv stores what it is given) and notify.
  int OreTicket() const { return oreTicket; }
  void SetOreTicket(int v);
  int RedTicket() const { return redTicket; }
  void SetRedTicket(int v);
  int OreChest() const { return oreChest; }
  void SetOreChest(int v);
  int TreasureChest() const { return treasureChest; }
  void SetTreasureChest(int v);
  int MushBox1() const { return mushBox1; }
  void SetMushBox1(int v);
  int MushBox2() const { return mushBox2; }
  void SetMushBox2(int v);
  int MushBox3() const { return mushBox3; }
  void SetMushBox3(int v);
  int SkillPotion() const { return skillPotion; }
  void SetSkillPotion(int v);
  int LightStone() const { return lightStone; }
  void SetLightStone(int v);
  int TimePotion() const { return timePotion; }
  void SetTimePotion(int v);
  int GoldCoin() const { return goldCoin; }
  void SetGoldCoin(int v);
  int FameLv() const { return fameLv; }
  void SetFameLv(int v) { fameLv = v; }
  int Fame() const { return fame; }
  void SetFame(int v);
  int GoldPoint() const { return goldPoint; }
  void SetGoldPoint(int v);

  const std::vector<int>& RscArr() const { return rscArr; }
  const std::vector<int>& MatArr() const { return matArr; }
  const std::vector<int>& MsrArr() const { return msrArr; }

  // Count held of an item; kUnknownItemVal (with a debug log) for kinds without a count.
  // Cells missing from a short array read as 0.
  int GetInventoryItemVal(Enum::INV type) const;
  // Adds `val` (may be negative) to the item, with the gain bonus for positive resource amounts.
  void SetInventoryItemVal(Enum::INV itemType, int val);

  // Add to one cell, capped at MAX_ITEM_CNT and floored at 0. A cell past the end of a short
  // array is created (the array grows with zeros); a negative index or one past the item
  // kinds changes nothing and returns 0.
  // SetRscArr applies the gain bonus to positive hand-mined amounts and returns the amount
  // added after the bonus; the other two return `val`.
  int SetRscArr(int idx, int val, bool isAutoMine);
  int SetMatArr(int idx, int val);
  int SetMsrArr(int idx, int val);

  // Rewrites every resource and mushroom text of the home top bar from the arrays.
  void UpdateAllTopUIAtHome() const;
};

}  // namespace dd::game

// Counted items: clamped changes, gain bonuses and the screen refreshes that follow them.
// Every sum is taken in 64 bits and saturated, so no count wraps whatever the inputs.
#include "game/save/status_db.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/numeric.h"
#include "game/save/status_hooks.h"
#include "platform/log.h"

namespace dd::game {

namespace {

constexpr std::int64_t kMaxCnt = Enum::MAX_ITEM_CNT;

// A count clamped to [0, MAX_ITEM_CNT].
int ClampCount(std::int64_t v) { return static_cast<int>(Clamp64(v, 0, kMaxCnt)); }

// A count capped at MAX_ITEM_CNT but allowed below 0.
int CapCount(std::int64_t v) { return SaturateToInt(std::min(v, kMaxCnt)); }

int CellOrZero(const std::vector<int>& arr, int idx) {
  return idx >= 0 && static_cast<std::size_t>(idx) < arr.size() ? arr[static_cast<std::size_t>(idx)] : 0;
}

// The cell `idx` of an array of `kinds` item kinds, growing a short array (an older or damaged
// save) with zeros. Null, with a warning, for an index that names no item kind.
int* CellForWrite(std::vector<int>& arr, int kinds, int idx, const char* name) {
  const std::size_t limit = std::max(arr.size(), static_cast<std::size_t>(kinds));
  if (idx < 0 || static_cast<std::size_t>(idx) >= limit) {
    platform::Logger::Get().Warning("save", std::string(name) + ": no cell " + std::to_string(idx));
    return nullptr;
  }
  if (static_cast<std::size_t>(idx) >= arr.size()) arr.resize(static_cast<std::size_t>(idx) + 1, 0);
  return &arr[static_cast<std::size_t>(idx)];
}

// Adds `val` to the cell, clamped to [0, MAX_ITEM_CNT]. Returns whether the sum went over the cap.
bool AddClamped(int& cell, int val) {
  const std::int64_t sum = static_cast<std::int64_t>(cell) + val;
  cell = ClampCount(sum);
  return sum > kMaxCnt;
}

// A positive hand-mined amount of resource `idx` after the ore-bless, rebirth and crystal
// bonuses; single-precision product rounded half to even.
int WithGainBonus(const StatusHooks& hooks, int idx, int val) {
  const float rebornOre = hooks.RebornOreBonus();
  if (idx == ToInt(Enum::RSC::CRISTAL)) {
    const std::int64_t base = static_cast<std::int64_t>(val) + hooks.ExtraIncCristal();
    return RoundProduct(rebornOre + 1.0f, static_cast<float>(base));
  }
  const float bless = hooks.OreBlessRewardBonus(idx);
  return RoundProduct(bless + 1.0f + rebornOre, static_cast<float>(val));
}

void RefreshSlotsInPlay(StatusHooks& hooks) {
  if (hooks.CurrentGameState() == GameState::PLAY) hooks.OnInventorySlotsChanged();
}

}  // namespace

void StatusDB::SetOreTicket(int v) {
  oreTicket = std::max(v, 0);
  StatusHooks::Get().OnOreTicketChanged(oreTicket);
}

void StatusDB::SetRedTicket(int v) { redTicket = std::max(v, 0); }

void StatusDB::SetOreChest(int v) {
  oreChest = std::max(v, 0);
  StatusHooks::Get().OnChestOrBoxChanged();
}

void StatusDB::SetTreasureChest(int v) {
  treasureChest = std::max(v, 0);
  StatusHooks::Get().OnChestOrBoxChanged();
}

void StatusDB::SetMushBox1(int v) {
  mushBox1 = std::max(v, 0);
  StatusHooks::Get().OnChestOrBoxChanged();
}

void StatusDB::SetMushBox2(int v) {
  mushBox2 = std::max(v, 0);
  StatusHooks::Get().OnChestOrBoxChanged();
}

void StatusDB::SetMushBox3(int v) {
  mushBox3 = std::max(v, 0);
  StatusHooks::Get().OnChestOrBoxChanged();
}

void StatusDB::SetSkillPotion(int v) { skillPotion = std::max(v, 0); }
void StatusDB::SetLightStone(int v) { lightStone = std::max(v, 0); }
void StatusDB::SetTimePotion(int v) { timePotion = std::max(v, 0); }

void StatusDB::SetGoldCoin(int v) {
  goldCoin = std::max(v, 0);
  StatusHooks::Get().OnGoldCoinChanged(goldCoin);
}

void StatusDB::SetFame(int v) { fame = std::max(v, 0); }
void StatusDB::SetGoldPoint(int v) { goldPoint = std::max(v, 0); }

int StatusDB::GetInventoryItemVal(Enum::INV type) const {
  using INV = Enum::INV;
  const int t = ToInt(type);
  if (t >= ToInt(INV::ORE1) && t <= ToInt(INV::CRISTAL)) return CellOrZero(rscArr, t);
  if (t >= ToInt(INV::MAT1) && t <= ToInt(INV::MAT8)) return CellOrZero(matArr, t - ToInt(INV::MAT1));
  if (t >= ToInt(INV::MUSH1) && t <= ToInt(INV::MUSH8)) return CellOrZero(msrArr, t - ToInt(INV::MUSH1));
  switch (type) {
    case INV::ORE_TICKET: return oreTicket;
    case INV::RED_TICKET: return redTicket;
    case INV::MUSH_BOX1: return mushBox1;
    case INV::MUSH_BOX2: return mushBox2;
    case INV::MUSH_BOX3: return mushBox3;
    case INV::ORE_CHEST: return oreChest;
    case INV::TREASURE_CHEST: return treasureChest;
    case INV::SKILLPOTION: return skillPotion;
    case INV::LIGHTSTONE: return lightStone;
    case INV::TIMEPOTION: return timePotion;
    case INV::GOLDCOIN: return goldCoin;
    default: break;
  }
  platform::Logger::Get().Debug(
      "save", "해당하는 아이템 타입이 없어서 찾을수가 없습니다. 소스코드에서 case 타입을 추가하세요!!!");
  return kUnknownItemVal;
}

void StatusDB::SetInventoryItemVal(Enum::INV itemType, int val) {
  using INV = Enum::INV;
  const int t = ToInt(itemType);
  if (t >= ToInt(INV::ORE1) && t <= ToInt(INV::CRISTAL)) {
    SetRscArr(t, val, false);
    return;
  }
  if (t >= ToInt(INV::MAT1) && t <= ToInt(INV::MAT8)) {
    SetMatArr(t - ToInt(INV::MAT1), val);
    return;
  }
  if (t >= ToInt(INV::MUSH1) && t <= ToInt(INV::MUSH8)) {
    SetMsrArr(t - ToInt(INV::MUSH1), val);
    return;
  }
  const auto plus = [val](int held) { return static_cast<std::int64_t>(held) + val; };
  switch (itemType) {
    case INV::ORE_TICKET: SetOreTicket(ClampCount(plus(oreTicket))); break;
    case INV::RED_TICKET: redTicket = ClampCount(plus(redTicket)); break;
    case INV::MUSH_BOX1:
    case INV::MUSH_BOX2:
    case INV::MUSH_BOX3:
      break;  // boxes change only through their properties
    case INV::ORE_CHEST: SetOreChest(ClampCount(plus(oreChest))); break;
    case INV::TREASURE_CHEST: SetTreasureChest(ClampCount(plus(treasureChest))); break;
    // Potions and light stones are only capped on this path: callers check the count first.
    case INV::SKILLPOTION: skillPotion = CapCount(plus(skillPotion)); break;
    case INV::LIGHTSTONE: lightStone = CapCount(plus(lightStone)); break;
    case INV::TIMEPOTION: timePotion = CapCount(plus(timePotion)); break;
    case INV::GOLDCOIN:
      SetGoldCoin(ClampCount(plus(goldCoin)));
      // Gems spent count in full, even when the balance stopped at 0.
      if (val < 0) goldPoint = ClampCount(static_cast<std::int64_t>(goldPoint) - val);
      break;
    default: break;
  }
}

int StatusDB::SetRscArr(int idx, int val, bool isAutoMine) {
  StatusHooks& hooks = StatusHooks::Get();
  int* cell = CellForWrite(rscArr, Enum::RSC_CNT, idx, "rscArr");
  if (cell == nullptr) return 0;
  // Automatic mining applies its own bonuses before it gets here.
  if (val > 0 && idx < Enum::RSC_CNT && !isAutoMine) val = WithGainBonus(hooks, idx, val);
  const bool overCap = AddClamped(*cell, val);
  const int now = *cell;
  hooks.OnRscChanged(idx, now, overCap);
  RefreshSlotsInPlay(hooks);
  return val;
}

int StatusDB::SetMatArr(int idx, int val) {
  int* cell = CellForWrite(matArr, Enum::MATE_CNT, idx, "matArr");
  if (cell == nullptr) return 0;
  AddClamped(*cell, val);
  RefreshSlotsInPlay(StatusHooks::Get());
  return val;
}

int StatusDB::SetMsrArr(int idx, int val) {
  StatusHooks& hooks = StatusHooks::Get();
  int* cell = CellForWrite(msrArr, Enum::MUSH_CNT, idx, "msrArr");
  if (cell == nullptr) return 0;
  AddClamped(*cell, val);
  const int now = *cell;
  hooks.OnMushChanged(idx, now);
  RefreshSlotsInPlay(hooks);
  return val;
}

void StatusDB::UpdateAllTopUIAtHome() const {
  StatusHooks& hooks = StatusHooks::Get();
  // A count standing at the cap keeps its red text.
  for (std::size_t i = 0; i < rscArr.size(); ++i)
    hooks.OnRscChanged(static_cast<int>(i), rscArr[i], rscArr[i] >= Enum::MAX_ITEM_CNT);
  for (std::size_t i = 0; i < msrArr.size(); ++i) hooks.OnMushChanged(static_cast<int>(i), msrArr[i]);
}

}  // namespace dd::game

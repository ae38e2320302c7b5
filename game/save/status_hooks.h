// What the counted-item record needs from the rest of the game: gain bonuses and screen refreshes.
// The game hub provides the real one; until then a null service answers with no bonus and no UI.
#pragma once

#include "game/enums.h"

namespace dd::game {

class StatusHooks {
 public:
  virtual ~StatusHooks() = default;

  // Gain bonuses applied by StatusDB::SetRscArr to positive, hand-mined amounts.
  // Ore-bless reward bonus of ore `oreIdx` (0..7), as a fraction (0.15 = 15 %).
  virtual float OreBlessRewardBonus(int oreIdx) const { (void)oreIdx; return 0.0f; }
  // Value of the rebirth upgrade upgIncOrePer.
  virtual float RebornOreBonus() const { return 0.0f; }
  // Status total ExtraIncCristal.
  virtual int ExtraIncCristal() const { return 0; }

  virtual GameState CurrentGameState() const { return GameState::HOME; }

  // Screen refreshes. `overCap` turns the top-bar text red.
  virtual void OnOreTicketChanged(int value) { (void)value; }
  virtual void OnChestOrBoxChanged() {}
  virtual void OnGoldCoinChanged(int value) { (void)value; }
  virtual void OnRscChanged(int idx, int value, bool overCap) { (void)idx; (void)value; (void)overCap; }
  virtual void OnMushChanged(int idx, int value) { (void)idx; (void)value; }
  // Inventory slots refresh (only asked for while a run is in PLAY).
  virtual void OnInventorySlotsChanged() {}

  // The installed service; never null (a do-nothing one when none is installed).
  static StatusHooks& Get();
  // Installs `hooks` (or the null service for nullptr). The caller keeps ownership.
  static void Provide(StatusHooks* hooks);
};

}  // namespace dd::game

// The base upgrade screen: eight upgrades paid in ores (attack, run time, attack speed, bag
// capacity, floor skip chance, crew size, move speed, extra crystals), with a red alert dot on
// its menu button while one of them is affordable.
#pragma once

#include <span>

#include "game/save/records.h"
#include "progression/upgrade_screen.h"

namespace dd::game {

class UpgradeManager : public UpgradeTableScreen<UpgradeDB> {
 public:
  static constexpr int kUpgradeCnt = 8;
  // The upgrades in screen (and save) order.
  enum class Upg : int {
    Attack = 0, IncTimer, AttackSpeed, BagStorage, NextStageSkip, IncPopulation, MoveSpeed, IncCristal,
  };

  // The rows: names in the layout, title keys, formats, units.
  static std::span<const RowDef> RowDefs();

  UpgradeManager();

  // The upgrade's record in the live save (the screen never copies it), or null before loading.
  UpgradeFormat* Format(Upg upg) const { return RowFormat(static_cast<int>(upg)); }

  void OnClickUpgradeAttackBtn();
  void OnClickUpgradeIncTimerBtn();
  void OnClickUpgradeAttackSpeedBtn();
  void OnClickUpgradeBagStorageBtn();
  void OnClickUpgradeNextStageSkipBtn();
  void OnClickUpgradeIncPopulationBtn();
  void OnClickUpgradeMoveSpeedBtn();
  void OnClickUpgradeIncCristalBtn();

  // Recomputes every price (with the rebirth discount), rewrites the rows and the alert dot.
  void UpdateDataAndUI() override;
  // The dot is on while any of the eight is affordable at its last computed price.
  void UpdateAlertRedDotUI();

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
};

}  // namespace dd::game

// The base upgrade screen: eight upgrades paid in ores (attack, run time, attack speed, bag
// capacity, floor skip chance, crew size, move speed, extra crystals), with a red alert dot on
// its menu button while one of them is affordable.
#pragma once

#include <array>

#include "game/save/records.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/upgrade_ui_format.h"

namespace dd::game {

class UpgradeManager : public platform::Component {
 public:
  static constexpr int kUpgradeCnt = 8;
  // The upgrades in screen (and save) order.
  enum class Upg : int {
    Attack = 0, IncTimer, AttackSpeed, BagStorage, NextStageSkip, IncPopulation, MoveSpeed, IncCristal,
  };

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  platform::Handle<platform::GameObject> alertRedDot;
  std::array<UpgradeUIFormat, kUpgradeCnt> rows;

  // The upgrade's record in the live save (the screen never copies it), or null before loading.
  UpgradeFormat* Format(Upg upg) const;

  // Opens the window, restarts its tween and refreshes it.
  void ShowPopUp();
  void OnClickCloseBtn();
  void OnClickUpgradeAttackBtn();
  void OnClickUpgradeIncTimerBtn();
  void OnClickUpgradeAttackSpeedBtn();
  void OnClickUpgradeBagStorageBtn();
  void OnClickUpgradeNextStageSkipBtn();
  void OnClickUpgradeIncPopulationBtn();
  void OnClickUpgradeMoveSpeedBtn();
  void OnClickUpgradeIncCristalBtn();

  // Buys the next level of `upgDt` for its current price in ore, or says why not.
  void Upgrade(UpgradeFormat& upgDt);
  // Recomputes every price (with the rebirth discount), rewrites the rows and the alert dot.
  void UpdateDataAndUI();
  // The dot is on while any of the eight is affordable at its last computed price.
  void UpdateAlertRedDotUI();

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  void OnClickUpgrade(Upg upg);
};

}  // namespace dd::game

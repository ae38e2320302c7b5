// The transcend screen: eight upgrades paid in alchemy materials, tickets and crystals, mostly
// multipliers of automatic mining plus more treasure chests, a deeper start floor, more fame and
// cheaper alchemy materials. Locked until the third decoration is made; reset by every rebirth.
#pragma once

#include <span>

#include "game/save/records.h"
#include "progression/upgrade_screen.h"

namespace dd::game {

class TranscendManager : public UpgradeTableScreen<TranscendDB> {
 public:
  static constexpr int kUpgradeCnt = 8;
  enum class Upg : int {
    IncAutoOrePer = 0, IncAutoCristalPer, DecAlchemyMaterialPer, IncTreasureChest, IncAutoOreBagStoragePer,
    IncAutoCristalBagStoragePer, IncStartFloor, IncFame,
  };

  // The rows: names in the layout, title keys, formats, units and price rules.
  static std::span<const RowDef> RowDefs();

  TranscendManager();

  platform::Handle<platform::GameObject> lockFrame;
  platform::Handle<platform::GameObject> rows;

  UpgradeFormat* Format(Upg upg) const { return RowFormat(static_cast<int>(upg)); }

  // Hides the lock frame: the screen takes purchases from now on in this scene.
  void Unlock();
  // Unlocks when the decoration that opens transcend is owned (the home screen calls it).
  void RefreshLock();
  // Shows the lock frame in place of the rows, or the rows.
  void ShowLock(bool on);
  bool IsLocked() const { return locked_; }
  void OnClickLockFrameBtn();

  void OnClickUpgradeIncAutoOrePerBtn();
  void OnClickUpgradeIncAutoCristalPerBtn();
  void OnClickUpgradeDecAutoProducePerBtn();
  void OnClickUpgradeIncTreasureChestBtn();
  void OnClickUpgradeIncAutoOreBagStoragePerBtn();
  void OnClickUpgradeIncAutoCristalBagStoragePerBtn();
  void OnClickUpgradeIncPopulationBtn();
  void OnClickUpgradeIncFameBtn();
  // For a strategy: buys the next level of `upg`; returns whether it was bought.
  bool BuyUpgrade(Upg upg);

  // Prices with the transcend discount (the start floor by the linear rule, which that
  // discount does not reach), then the rows.
  void UpdateDataAndUI() override;

 protected:
  void Awake() override;
  void Start() override;
  bool CanBuy() const override { return !locked_; }

 private:
  platform::Routine CoStart();
  bool locked_ = true;
};

}  // namespace dd::game

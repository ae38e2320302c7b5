// Automatic mining: every unlocked mine produces its ore once a minute into a storage with a
// cap, the challenge mine produces crystals the same way, the time away is produced at start,
// and the player collects the storages and buys larger ones with ore.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/enums.h"
#include "game/save/records.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

// One row of the screen, for one RSC. Its level, unlock flag, time and storage are the save
// entry of its type, read and written in place.
class AutoMiningFormat {
 public:
  Enum::RSC type = Enum::RSC::ORE1;

  platform::Handle<platform::GameObject> lockedPanel;
  platform::Handle<platform::ui::Text> titleTxt;
  platform::Handle<platform::ui::Text> storageTxt;
  platform::Handle<platform::ui::Text> productionTxt;
  platform::Handle<platform::ui::Text> priceTxt;
  platform::Handle<platform::ui::Text> infoTxt;
  platform::Handle<platform::ui::Button> upgradeBtn;
  platform::Handle<platform::ui::Button> takeBtn;
  platform::Handle<platform::GameObject> redDot;

  // Derived, kept in memory: the mine's best floor, the cap of the current level and the price
  // of the next level (after the rebirth discount).
  int productionVal = 0;
  int maxStorage = 0;
  int upgradePrice = 0;

  // Takes the row's widgets, children of `row` by name.
  void Bind(platform::GameObject* row);

  // The save entry, or null while no save is loaded (or an old save lacks it).
  AutoMiningSaveData* Entry() const;
  int Lv() const;
  void SetLv(int v);
  bool IsUnlock() const;
  // Also hides the locked panel and makes the upgrade button usable exactly when unlocked.
  void SetIsUnlock(bool v);
  int Time() const;
  void SetTime(int v);
  int CurStorage() const;
  void SetCurStorage(int v);
};

class AutoMiningManager : public platform::Component {
 public:
  static constexpr int WAIT_TIME_SEC = 60;  // seconds per production batch
  static constexpr int ORE_INC_UNIT = 100;  // ore per minute for each floor of best floor
  static constexpr int kRowCnt = Enum::RSC_CNT;
  static constexpr int kCristalIdx = ToInt(Enum::RSC::CRISTAL);

  // ---- the rules, on given values ----
  // 2 to the power (fameLv / 2), the exponent an integer division (levels below 2 give 1).
  static std::int64_t FameStorageMultiplier(int fameLv);
  // Ore: rounded((1 + orePer) × bestFloor × 100). Crystal: rounded((1 + cristalPer) ×
  // (bestFloor + extraIncCristal)).
  static int OreProductionVal(int bestFloor, float autoOrePer);
  static int CristalProductionVal(int bestFloor, int extraIncCristal, float autoCristalPer);
  // Caps: rounded((1 + bonus) × lv × 100 × M) for ore, × 10 for crystals; never above
  // MAX_ITEM_CNT nor below 0.
  static int CalcMaxOreStorage(int lv, float bagStoragePer, int fameLv);
  static int CalcMaxCristalStorage(int lv, float bagStoragePer, int fameLv);
  // Undiscounted prices of the next storage level: lv × 500 for ore; lv × (lv − 1) × 1000 / 2
  // + 1000 for crystals. They saturate at the int range.
  static int CalcUpgradeOrePrice(int lv);
  static int CalcUpgradCristalPrice(int lv);
  // The ore that pays for the crystal row at level lv: ORE1 at level 1, ORE2 at 2, ..., ORE8 at
  // 8, ORE1 again at 9.
  static int GetCristalUpgradeOreIdx(int lv);
  // `cur` plus `perCycle` × `cycles`, computed wide and stopped at `cap` (and MAX_ITEM_CNT).
  // A storage is never lowered: no production, no cycles, or a storage already at or above the
  // cap leave it as it is.
  static int AddProduction(int cur, int perCycle, std::int64_t cycles, int cap);

  // ---- the same on the live save and status totals ----
  int GetProductionVal(Enum::RSC r) const;
  int CalcMaxOreStorage(int lv) const;
  int CalcMaxCristalStorage(int lv) const;
  // The cap of row `idx` at level `lv`.
  int CalcMaxStorage(int idx, int lv) const;
  // The price the row's next level costs, after the rebirth discount on upgrade prices.
  int UpgradePrice(int idx) const;
  // The ore index that pays for the row's next level.
  int PayingOreIdx(int idx) const;

  std::array<AutoMiningFormat, kRowCnt> autoMiningArr;
  // Seconds left until the next batch, in memory only.
  int time = 0;
  int cristalTime = 0;

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  platform::Handle<platform::ui::Text> oreTimerTxt;
  platform::Handle<platform::ui::Text> cristalTimerTxt;
  platform::Handle<platform::GameObject> oreAlertRedDot;
  platform::Handle<platform::GameObject> cristalAlertRedDot;
  platform::Handle<platform::GameObject> acceptAllAlertRedDot;

  // True once the time away is produced and the caps are computed: from then on the clocks
  // produce. Before that, and once a rebirth has begun, they leave every storage alone.
  bool Ready() const { return ready_; }
  // Stops production for the rest of this scene (a rebirth is resetting the save under it).
  void StopProduction() { ready_ = false; }

  // One second of the hub's game-time clock, for the ores and for the crystal.
  void SetOreTimer();
  void SetCristalTimer();

  void ShowPopUp();
  void OnClickCloseBtn();
  void OnClickTakeStorageBtn(int idx);
  // Collects the eight ore storages; the crystal storage stays for its own button.
  void OnClickAcceptAllBtn();
  void OnClickUpgradeBtn(int idx);

  void UpdateAll();
  void UpdateData();
  void UpdateUI();
  // One batch into row `idx`, when it is unlocked.
  void SetStorage(int idx);
  // Produces the whole minutes of the time away of this launch, up to each cap, and restarts
  // both countdowns at a full minute.
  void OfflineAutoMining();
  void UpdateAlertRedDotUI(int idx);

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  bool RowFull(int idx) const;
  bool ready_ = false;
};

}  // namespace dd::game

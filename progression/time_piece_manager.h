// Time pieces: a storage of time points that refills every minute (also while the game is
// closed, up to its capacity) and from time potions. Switched on during a run it raises the
// game's time scale and drains in proportion to the speed, switching off when empty. Three
// upgrades bought with light stones raise the refill, the capacity and the speed; an auto
// switch turns the piece on at the start of every run.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/save/db.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/upgrade_screen.h"

namespace dd::game {

class IconLoopTween;

class TimePieceManager : public UpgradeTableScreen<TimePieceDB> {
 public:
  static constexpr int WAIT_TIME = 60;             // game seconds per refill
  static constexpr int TIMEPOTION_FILL_VAL = 500;  // points per potion
  static constexpr int kUpgradeCnt = 3;
  // The refill and capacity upgrades price with the slope PriceDef / 2.
  static constexpr int kBalanceVal = 5;
  // The speed upgrade's top level, as a save is repaired to it.
  static constexpr int kTimeScaleMaxLv = 28;
  // The drain takes one step every tenth of a game second.
  static constexpr double kDrainStepSeconds = 0.1;
  static constexpr int kDrainStepsPerSecond = 10;

  enum class Upg : int { FillVal = 0, IncStorage, IncTimeScale };

  // ---- the rules, on given values ----
  // One refill minute: `cur` + `fill`, saturating; a refill never lowers the storage.
  static int Refill(int cur, int fill);
  // The whole minutes of `passedSec` refilled at once: `cur` + `fill` × minutes, computed wide
  // and stopped at `cap`. No time, no refill, or a storage already at or above the cap (after a
  // potion) leave it as it is.
  static int OfflineFill(int cur, int fill, std::int64_t passedSec, int cap);
  // `cur` + one potion, saturating (it may end above the capacity).
  static int AddPotion(int cur);
  // The speed in thousandths, as the drain counts it (1.2 -> 1200).
  static int SpeedMilli(float speed);
  // The points one drain step takes at `speedMilli`: the whole part of the speed, plus one
  // whenever the carried fractions reach a whole point. Ten steps take 10 × speed points.
  static int DrainStep(int speedMilli, int& carryMilli);
  // A save from before the speed upgrade was capped: a top level or level above 27 becomes 28.
  static void RepairTimeScaleLevels(UpgradeFormatFloat& upg);

  // The rows: names in the layout, title keys, formats and price rules.
  static std::span<const RowDef> RowDefs();

  TimePieceManager();

  // ---- state ----
  bool isActive = false;
  // Seconds left until the next refill.
  int time = WAIT_TIME;
  // The live point count; the save record follows it and takes it again before every save.
  int curStorage = 0;

  int MaxStorage() const;
  int GetProductionVal() const;
  // The speed while on (upgIncTimeScale's value).
  float TimeScaleVal() const;
  bool IsOnAutoActive() const;
  // True once the time away is refilled: from then on the clock refills.
  bool Ready() const { return ready_; }
  bool Draining() const { return drainRoutine_.IsRunning(); }

  // ---- widgets ----
  platform::Handle<platform::ui::Text> lightStoneTxt;
  platform::Handle<platform::ui::Text> timerTxt;
  platform::Handle<platform::ui::Text> gaugeTxt;
  platform::Handle<platform::ui::Image> gaugeBar;
  platform::Handle<platform::ui::Text> consumeTxt;
  platform::Handle<platform::ui::Text> potionCntTxt;
  platform::Handle<platform::OneShotAnimation> chargePtc;
  platform::Handle<platform::ui::Text> autoTxt;
  platform::Handle<platform::ui::Button> activeBtn;
  platform::Handle<platform::ui::Image> activeIcon;
  platform::Handle<platform::ui::Image> iconBar;
  platform::Handle<platform::ui::Text> timeScaleTxt;
  std::array<platform::Handle<IconLoopTween>, 3> iconTweens;

  // ---- the clock ----
  // One game second: counts the refill down while the storage is below the capacity.
  void SetTimer();
  // The time away of this launch, refilled at once up to the capacity; the countdown restarts.
  void OfflineAutoFill();

  // ---- the switch ----
  // During a run (in play or paused) switches the piece off, or on when it holds points; at
  // home nothing happens.
  void OnClickActiveBtn();
  // The piece's look, drain and time scale on or off. The time scale is never touched while the
  // game is paused: the raised scale applies when play resumes.
  void ActiveProcess(bool on);

  // ---- the window ----
  void OnToogleAutoActiveToggleBtn();
  void UpdateToggleBtnUI(bool isOn);
  void OnClickUseTimePotion();
  void OnClickUpgradeFillValBtn();
  void OnClickUpgradeIncStorageBtn();
  void OnClickUpgradeIncTimeScaleBtn();
  // Buys the next level of `upg` (no mission counts it); whether it was bought.
  bool BuyUpgrade(Upg upg);
  UpgradeFormat* Format(Upg upg) const { return RowFormat(static_cast<int>(upg)); }
  void UpdateDataAndUI() override;
  void SetSliderUI();
  // Sets the live storage (never below 0) and the record with it, and redraws the gauges.
  void SetStorage(int val);

  // ---- the core's events ----
  void OnRunStarted();
  void OnRunPaused();
  void OnRunContinued();
  void OnRunEnded();
  // The scene is about to be loaded anew: a running piece stops and the time scale goes back.
  void OnSceneReloading();
  // Copies the live storage into the record (once it has been taken from it).
  void WriteStorageInto(DB& db) const;

 protected:
  void Awake() override;
  void Start() override;
  void OnLevelBought() override;
  proglink::UpgradeCount PurchaseCount() const override { return proglink::UpgradeCount::Uncounted; }

 private:
  platform::Routine CoStart();
  platform::Routine CoActiveTimer();
  void StopDrain();
  // The game's time scale, unless the game is paused.
  void SetGameTimeScale(float scale);
  void ShowActiveBtn(bool on);
  void SwitchOff();

  platform::RoutineHandle drainRoutine_;
  // The live storage has been taken from the save (until then a save leaves the record alone).
  bool loaded_ = false;
  bool ready_ = false;
};

}  // namespace dd::game

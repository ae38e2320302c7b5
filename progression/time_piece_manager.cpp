// The time pieces: the refill clock and its offline catch-up, the switch with its raised time
// scale and drain, time potions, the auto switch and the three light-stone upgrades.
#include "progression/time_piece_manager.h"

#include <algorithm>
#include <string>

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/save/launch_offline_time.h"
#include "platform/ui/bind.h"
#include "progression/progression_links.h"
#include "progression/progression_screens.h"
#include "progression/time_piece_screen.h"

namespace dd::game {

namespace {

namespace tui = time_piece_ui;
namespace ui = platform::ui;
using platform::GameObject;
using Row = TimePieceManager::RowDef;

// Keeps a count of time points that a clock, the time away and potions fill and that a running
// piece drains. CoStart takes the count from the save, applies the offline refill and only then
// lets the clock run. Later changes pass through SetStorage, which updates the live count, the
// save record and the gauges together. The flag isActive says whether the player has the piece on,
// while ActiveProcess starts or stops its effects, so a pause can suspend the effects and leave
// the flag set. The upgrade rows supply the refill, the capacity and the speed.
constexpr std::array<Row, TimePieceManager::kUpgradeCnt> kRows{{
    {.rowName = tui::kFillValRow, .titleKey = "UI_TimePieceFillVal", .intField = &TimePieceDB::upgFillVal,
     .rule = PriceRule::Balance, .balanceVal = TimePieceManager::kBalanceVal},
    {.rowName = tui::kIncStorageRow, .titleKey = "UI_TimePieceIncStorage", .intField = &TimePieceDB::upgIncStorage,
     .rule = PriceRule::Balance, .balanceVal = TimePieceManager::kBalanceVal},
    {.rowName = tui::kIncTimeScaleRow, .titleKey = "UI_TimePieceIncTimeScale",
     .floatField = &TimePieceDB::upgIncTimeScale},
}};

// The switch's icon colours standing for its active and inactive sprites.
constexpr ui::Color kActiveIconColor{1.0f, 0.8f, 0.25f, 1.0f};
constexpr ui::Color kInactiveIconColor{0.6f, 0.64f, 0.72f, 1.0f};
constexpr ui::Color kAutoOnColor{0, 1, 0, 1};

// The record is looked up on each call and is null while there is no save. The getters below then
// fall back to a capacity and a refill of 0 and to the normal speed of 1.
TimePieceDB* Record() {
  DB* db = proglink::Db();
  return db ? &db->timePieceDB : nullptr;
}

bool Paused() { return proglink::State() == GameState::STOP; }

// A paused game still counts as in a run, so the piece can be switched during a pause.
// SetGameTimeScale then leaves the scale alone.
bool InRun() {
  const GameState s = proglink::State();
  return s == GameState::PLAY || s == GameState::STOP;
}

template <typename W>
platform::Handle<W> Under(const platform::World& w, const char* root, const char* name) {
  return HandleUnder<W>(w, root, name);
}

}  // namespace

// The order of kRows has to match the Upg enum, because Format uses the enum's value as the row
// index.
std::span<const TimePieceManager::RowDef> TimePieceManager::RowDefs() { return kRows; }

// No discount reaches the time-piece upgrades.
TimePieceManager::TimePieceManager()
    : UpgradeTableScreen(proglink::SFX::TranscendUpgradeSFX, Enum::DEC_UPG_TYPE::NONE, &DB::timePieceDB, kRows) {}

int TimePieceManager::MaxStorage() const {
  const TimePieceDB* r = Record();
  return r ? r->upgIncStorage.Val() : 0;
}

int TimePieceManager::GetProductionVal() const {
  const TimePieceDB* r = Record();
  return r ? r->upgFillVal.Val() : 0;
}

float TimePieceManager::TimeScaleVal() const {
  const TimePieceDB* r = Record();
  return r ? r->upgIncTimeScale.Val() : 1.0f;
}

bool TimePieceManager::IsOnAutoActive() const {
  const TimePieceDB* r = Record();
  return r != nullptr && r->isAutoActiveTimePiece;
}

// ---- lifecycle ----

void TimePieceManager::Awake() {
  platform::World& w = world();
  BindWindow(tui::kWindow, tui::kCloseBtn);
  BindAlertDot(tui::kMenuBtn, tui::kAlertRedDot);
  BindTableRows(tui::kWindow);
  BindOpenButton(progression_ui::kMenuPopUp, tui::kMenuBtn, false);

  // Each widget is looked up under its own root, either the window or the switch button. A handle
  // may turn out empty, so the code that resolves one here tests the pointer before using it.
  lightStoneTxt = Under<ui::Text>(w, tui::kWindow, tui::kLightStoneTxt);
  timerTxt = Under<ui::Text>(w, tui::kWindow, tui::kTimerTxt);
  gaugeTxt = Under<ui::Text>(w, tui::kWindow, tui::kGaugeTxt);
  gaugeBar = Under<ui::Image>(w, tui::kWindow, tui::kGaugeBar);
  consumeTxt = Under<ui::Text>(w, tui::kWindow, tui::kConsumeTxt);
  potionCntTxt = Under<ui::Text>(w, tui::kWindow, tui::kPotionCntTxt);
  chargePtc = Under<platform::OneShotAnimation>(w, tui::kWindow, tui::kChargePtc);
  autoTxt = Under<ui::Text>(w, tui::kWindow, tui::kAutoTxt);
  activeBtn = Under<ui::Button>(w, tui::kActiveBtn, tui::kActiveBtn);
  activeIcon = Under<ui::Image>(w, tui::kActiveBtn, tui::kIcon);
  iconBar = Under<ui::Image>(w, tui::kActiveBtn, tui::kIconBar);
  timeScaleTxt = Under<ui::Text>(w, tui::kActiveBtn, tui::kTimeScaleTxt);
  iconTweens = {Under<IconLoopTween>(w, tui::kActiveBtn, tui::kActiveBtn),
                Under<IconLoopTween>(w, tui::kActiveBtn, tui::kIconRing),
                Under<IconLoopTween>(w, tui::kActiveBtn, tui::kIcon)};

  ui::BindClick(activeBtn.Get(), *this, &TimePieceManager::OnClickActiveBtn);
  ui::BindClick(FindUnder<ui::Button>(w, tui::kWindow, tui::kUsePotionBtn), *this,
                &TimePieceManager::OnClickUseTimePotion);
  ui::BindClick(FindUnder<ui::Button>(w, tui::kWindow, tui::kAutoBtn), *this,
                &TimePieceManager::OnToogleAutoActiveToggleBtn);
}

void TimePieceManager::Start() {
  // Row titles are looked up now that the text table is in place.
  for (const Row& d : kRows)
    if (auto* t = FindUnder<ui::Text>(world(), d.rowName, progression_ui::kTitleTxt)) t->SetText(proglink::L(d.titleKey));
  StartRoutine(CoStart(), "TimePieceManager.CoStart");
}

platform::Routine TimePieceManager::CoStart() {
  // OnRunStarted shows the button and OnRunEnded hides it again.
  ShowActiveBtn(false);  // the run shows it
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  TimePieceDB& r = proglink::Db()->timePieceDB;
  // A save from before the time pieces read them as all zero: give it new ones.
  if (r == TimePieceDB{}) {
    MinerDebug::Log("TimePieceManager: the save has no time pieces; new ones are made");
    r.Init();
  }
  // The levels are repaired before the speed is first used for the time scale, the drain or the
  // texts.
  RepairTimeScaleLevels(r.upgIncTimeScale);
  curStorage = std::max(0, r.curStorage);
  // Set only after the live count has been read. Any earlier, SetStorage or WriteStorageInto could
  // overwrite the saved points with the initial 0.
  loaded_ = true;
  UpdateToggleBtnUI(r.isAutoActiveTimePiece);
  co_await platform::WaitForSeconds(MinerUtil::TIME1);
  // The save may have gone during the wait, so it is tested again, and the steps below reach the
  // record through Record() and no longer through the reference taken above.
  if (proglink::Db() == nullptr) co_return;
  OfflineAutoFill();
  SetSliderUI();
  UpdateToggleBtnUI(IsOnAutoActive());
  // Set last, so that SetTimer cannot refill before the time away is credited and the countdown is
  // reset.
  ready_ = true;
}

// ---- the clock ----

void TimePieceManager::SetTimer() {
  if (!ready_) return;
  if (curStorage >= MaxStorage()) {
    // Full: the countdown waits where it is.
    Write(timerTxt, "00 : 00");
    return;
  }
  // Each call is one game second. Starting from 60, the sixtieth call shows zero, refills and sets
  // the countdown back to 60, so the next call shows 59.
  time -= 1;
  Write(timerTxt, MinerUtil::ConvertTimeFormat(time));
  if (time > 0) return;
  time = WAIT_TIME;
  SetStorage(Refill(curStorage, GetProductionVal()));
}

void TimePieceManager::OfflineAutoFill() {
  const std::int64_t passed = LaunchOfflineSeconds(world());
  // The old count is kept because the event below reports only what was gained. With 100 points, a
  // refill of 5, a capacity of 200 and 150 seconds away, two whole minutes count: the storage
  // becomes 110 and the event carries 10.
  const int before = curStorage;
  SetStorage(OfflineFill(before, GetProductionVal(), passed, MaxStorage()));
  MinerDebug::Log("OfflineAutoFill:: storage " + std::to_string(before) + " max " + std::to_string(MaxStorage()) +
                  " -> " + std::to_string(curStorage) + ", passed " + std::to_string(passed) + " s");
  // The countdown starts from a full minute, so the 30 seconds left over in such a case are not
  // carried on.
  time = WAIT_TIME;
  if (GM* gm = GM::_)
    gm->events.offlineGranted.Emit(
        OfflineGranted{OfflineSource::TimePieces, passed, {std::max<std::int64_t>(0, std::int64_t{curStorage} - before)}});
}

// ---- the switch ----

void TimePieceManager::OnClickActiveBtn() {
  // OnRunStarted also calls this for the auto switch, so the game state must already be in a run
  // by then.
  if (!InRun()) return;
  if (isActive) {
    SwitchOff();
    return;
  }
  if (curStorage <= 0) {
    proglink::WarningKey("UI_NotEnoughItemMsg");
    return;
  }
  // The flag is set before the effects start, because CoActiveTimer loops only while it is true.
  isActive = true;
  ActiveProcess(true);
}

void TimePieceManager::ActiveProcess(bool on) {
  // Any earlier drain is stopped first. Resuming a run or buying a level comes here with the piece
  // already on, and two drains would take the points twice.
  StopDrain();
  proglink::Sfx(on ? proglink::SFX::BlessResetSFX : proglink::SFX::Tap1SFX);
  if (auto* icon = activeIcon.Get()) icon->color = on ? kActiveIconColor : kInactiveIconColor;
  for (const auto& h : iconTweens) {
    IconLoopTween* t = h.Get();
    if (t == nullptr) continue;
    if (on) t->Restart();
    else t->Pause();
  }
  if (on) drainRoutine_ = StartRoutine(CoActiveTimer(), "TimePieceManager.CoActiveTimer");
  SetGameTimeScale(on ? TimeScaleVal() : 1.0f);
  // The label shows the world's actual scale, which during a pause can differ from the speed of
  // the piece.
  Write(timeScaleTxt, "x " + MinerUtil::FloatToStr(world().TimeScale()));
  SetSliderUI();
}

void TimePieceManager::SwitchOff() {
  // The flag is cleared first because SetSliderUI, called at the end of ActiveProcess, reads it to
  // decide on the alert dot.
  isActive = false;
  ActiveProcess(false);
}

void TimePieceManager::SetGameTimeScale(float scale) {
  // Whoever paused the game owns the scale until play resumes, and OnRunContinued then applies the
  // raised one through ActiveProcess.
  if (Paused()) return;
  world().SetTimeScale(scale);
}

void TimePieceManager::StopDrain() {
  if (drainRoutine_.IsRunning()) StopRoutine(drainRoutine_);
  // Clearing the handle makes Draining() report false from here on.
  drainRoutine_ = {};
}

platform::Routine TimePieceManager::CoActiveTimer() {
  // Steps are counted against the game time the drain started at, so that ten steps fall in
  // every game second whatever the frame rate and the speed.
  const double start = world().Time().time;
  std::int64_t steps = 0;
  // The carry belongs to this routine, so each restart of the drain begins again without a
  // fraction.
  int carry = 0;
  while (isActive) {
    // Counting from the start time keeps rounding and late frames from adding up. The wait is
    // never negative, even when the step is already overdue.
    const double next = start + static_cast<double>(steps + 1) * kDrainStepSeconds;
    co_await platform::WaitForSeconds(std::max(0.0, next - world().Time().time));
    // A long frame is caught up here: if 0.35 game seconds have passed since the start, three
    // steps run at once and the fourth waits for 0.4.
    while (isActive && world().Time().time >= start + static_cast<double>(steps + 1) * kDrainStepSeconds) {
      ++steps;
      // At speed 1.2 a step takes 1 point and carries 200 thousandths. The fifth step reaches 1000
      // and takes 2, so ten steps take 12 points. The speed is read again for each step.
      const int taken = DrainStep(SpeedMilli(TimeScaleVal()), carry);
      // The last step takes whatever is left, so the count ends at exactly 0. The storage is
      // emptied before the switch goes off, so the gauges and the alert dot are drawn from the
      // final count.
      if (curStorage - taken <= 0) {
        SetStorage(0);
        SwitchOff();  // stops this routine at its next wait
        co_return;
      }
      SetStorage(curStorage - taken);
    }
  }
}

// ---- the window ----

void TimePieceManager::OnToogleAutoActiveToggleBtn() {
  TimePieceDB* r = Record();
  if (r == nullptr) return;
  proglink::Sfx(proglink::SFX::Tap1SFX);
  // Only the setting changes. A piece that is running or off stays so, and the new value counts
  // from the next run start.
  r->isAutoActiveTimePiece = !r->isAutoActiveTimePiece;
  UpdateToggleBtnUI(r->isAutoActiveTimePiece);
}

void TimePieceManager::UpdateToggleBtnUI(bool isOn) {
  if (auto* t = autoTxt.Get()) {
    t->SetText(isOn ? "ON" : "OFF");
    t->color = isOn ? kAutoOnColor : ui::Color::White();
  }
}

void TimePieceManager::OnClickUseTimePotion() {
  StatusDB* stt = proglink::Status();
  if (stt == nullptr) return;
  // Both refusals come before the potion is taken, so a refused click costs nothing.
  if (curStorage >= MaxStorage()) {
    proglink::WarningKey("UI_MaxValMsg");
    return;
  }
  if (stt->GetInventoryItemVal(Enum::INV::TIMEPOTION) <= 0) {
    proglink::WarningKey("UI_NotEnoughItemMsg");
    return;
  }
  proglink::Sfx(proglink::SFX::ItemDrop1SFX);
  if (auto* p = chargePtc.Get()) {
    p->gameObject().SetActive(true);
    p->Restart();
  }
  stt->SetInventoryItemVal(Enum::INV::TIMEPOTION, -1);
  // The storage only has to be below the capacity beforehand, so 990 of 1000 plus a potion of 500
  // gives 1490. The clock then adds nothing until the drain has brought the count below the
  // capacity.
  SetStorage(AddPotion(curStorage));
  // SetStorage redraws only the gauges, so the potion count needs this wider refresh.
  UpdateDataAndUI();
}

void TimePieceManager::OnClickUpgradeFillValBtn() { BuyUpgrade(Upg::FillVal); }
void TimePieceManager::OnClickUpgradeIncStorageBtn() { BuyUpgrade(Upg::IncStorage); }
void TimePieceManager::OnClickUpgradeIncTimeScaleBtn() { BuyUpgrade(Upg::IncTimeScale); }

bool TimePieceManager::BuyUpgrade(Upg upg) {
  UpgradeFormat* f = Format(upg);
  if (f == nullptr) return false;
  // The price shown is the price paid: it is recomputed before the purchase.
  UpdateDataAndUI();
  return Buy(*f);
}

void TimePieceManager::OnLevelBought() {
  // A running piece goes on at the new speed (applied when play resumes, if paused).
  StopDrain();
  // Passing the current flag restarts the drain, the scale and the label for a running piece, and
  // takes the off path for one that is off.
  ActiveProcess(isActive);
}

void TimePieceManager::UpdateDataAndUI() {
  DB* db = proglink::Db();
  if (db == nullptr) return;
  UpdateRows();
  Write(lightStoneTxt, "<sprite name=LIGHTSTONE> " + std::to_string(db->statusDB.GetInventoryItemVal(Enum::INV::LIGHTSTONE)));
  Write(potionCntTxt, "<sprite name=TIMEPOTION> " + std::to_string(db->statusDB.GetInventoryItemVal(Enum::INV::TIMEPOTION)));
  // The drain per second is the speed times the ten steps, so a speed of 1.2 reads as 12 points.
  Write(consumeTxt, proglink::L("UI_ConsumePerSec") + " : " +
                        MinerUtil::FloatToStr(SingleProduct(TimeScaleVal(), static_cast<float>(kDrainStepsPerSecond))));
  SetSliderUI();
}

void TimePieceManager::SetSliderUI() {
  const int max = MaxStorage();
  Write(gaugeTxt, std::to_string(curStorage) + " / " + std::to_string(max));
  // The bar stops at full while the text shows the true count, as with 1490 of 1000. A capacity of
  // 0 gives an empty bar instead of a division by zero.
  const float fill = max > 0 ? std::clamp(static_cast<float>(curStorage) / static_cast<float>(max), 0.0f, 1.0f) : 0.0f;
  if (auto* g = gaugeBar.Get()) g->fillAmount = fill;
  if (auto* g = iconBar.Get()) g->fillAmount = fill;
  // The dot tells the player that refills are being lost: the storage is full and the piece is not
  // using it.
  SetAlertDot(curStorage >= max && !isActive);
}

void TimePieceManager::SetStorage(int val) {
  // Only the lower end is limited here, because a potion may lift the count above the capacity.
  curStorage = std::max(0, val);
  // The record follows at once, so a scene reload between saves keeps every point.
  if (TimePieceDB* r = Record(); r != nullptr && loaded_) r->curStorage = curStorage;
  SetSliderUI();
}

// ---- the core's events ----

void TimePieceManager::OnRunStarted() {
  ShowActiveBtn(true);
  Write(timeScaleTxt, "x " + MinerUtil::FloatToStr(world().TimeScale()));
  // The auto switch goes through the click, so an empty storage gives the usual warning and stays
  // off. As a click toggles, the piece has to be off at this point, which OnRunEnded sees to.
  if (IsOnAutoActive()) OnClickActiveBtn();
}

void TimePieceManager::OnRunPaused() {
  if (isActive) ActiveProcess(false);  // suspended: it stays on and resumes with the run
}

void TimePieceManager::OnRunContinued() {
  // Restarts the drain and puts the raised scale back after OnRunPaused suspended them.
  if (isActive) ActiveProcess(true);
}

void TimePieceManager::OnRunEnded() {
  ShowActiveBtn(false);
  // The points left over stay in the storage for the next run.
  if (isActive) SwitchOff();
}

void TimePieceManager::OnSceneReloading() {
  if (isActive) SwitchOff();
  // The record may be reset under this manager now (a reset of the save): it is left alone
  // from here on, and the next scene's manager takes the storage from it.
  loaded_ = false;
  // Stops SetTimer, so no refill changes the live count while the scene goes away.
  ready_ = false;
}

void TimePieceManager::WriteStorageInto(DB& db) const {
  // Before CoStart has read the count, or after OnSceneReloading, the record is the one to keep
  // and is not overwritten.
  if (loaded_) db.timePieceDB.curStorage = curStorage;
}

void TimePieceManager::ShowActiveBtn(bool on) {
  if (auto* b = activeBtn.Get()) b->gameObject().SetActive(on);
}

}  // namespace dd::game

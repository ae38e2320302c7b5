// The run: countdown, pause, give-up, end of run and the way back home.
#include "game/play_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/challenge_manager.h"
#include "game/employ_manager.h"
#include "game/game_effect_manager.h"
#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/mine_manager.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/run_links.h"
#include "game/save/data_manager.h"
#include "game/stage_manager.h"
#include "platform/ui/bind.h"

namespace dd::game {

namespace {
// Why the run ends: a challenge is cleared when no block is left on its floor.
RunEndReason EndReason(bool isGiveUp, bool challenge) {
  // Giving up outranks the other reasons, so a challenge given up with an empty field still
  // reports GaveUp.
  if (isGiveUp) return RunEndReason::GaveUp;
  if (!challenge) return RunEndReason::TimeOver;
  // The blocks are counted on the live field, so the reason has to be taken before InitPlayData
  // clears it. With no mine manager there is nothing to count and the challenge is reported as
  // failed.
  MineManager* mnm = runlink::Mine();
  return mnm != nullptr && mnm->BlockCount() == 0 ? RunEndReason::ChallengeCleared : RunEndReason::ChallengeFailed;
}
}  // namespace

// A name missing from the scene leaves its handle empty. The methods below therefore test each
// handle with Get() before using it, and a run can go on without the pop-up or the timer text.
void PlayManager::Awake() {
  if (platform::GameObject* o = world().FindAny("PausePopUp")) pausePopUp = o->GetHandle();
  if (platform::GameObject* o = world().FindAny("TimerTxt")) timerTxt = o->GetComponentHandle<platform::ui::Text>();
  using platform::ui::BindClick;
  using platform::ui::FindWidget;
  BindClick(FindWidget<platform::ui::Button>(world(), "PauseIconBtn"), *this, &PlayManager::OnClickPauseIconBtn);
  BindClick(FindWidget<platform::ui::Button>(world(), "ContinueBtn"), *this, &PlayManager::OnClickContinueBtn);
  BindClick(FindWidget<platform::ui::Button>(world(), "GiveUpBtn"), *this, &PlayManager::OnClickGiveUpBtn);
}

void PlayManager::SetTimerVal(int v) {
  timerVal_ = v;
  // Only the text is clamped at zero; timerVal_ keeps the value it was given. For example, 125
  // shows "02 : 05" and -3 shows "00 : 00". Minutes above 99 simply take more digits.
  int shown = v < 0 ? 0 : v;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d : %02d", shown / 60, shown % 60);
  if (auto* t = timerTxt.Get()) t->SetText(buf);
}

// The tally only feeds the result screen and puts nothing in the inventory. Whoever grants a
// reward has to update StatusDB as well, as Timeover does with its paired calls.
void PlayManager::AddTally(Enum::RWD cell, int n) {
  int idx = ToInt(cell);
  if (idx < 0) return;
  // A tally asked for before any run has started gets its cells.
  if (idx >= static_cast<int>(playResRwdArr.size())) playResRwdArr.resize(Enum::RWD_CNT, 0);
  // Checked again after the resize, because a cell number at or above RWD_CNT still has no place
  // in the array and is dropped.
  if (idx >= static_cast<int>(playResRwdArr.size())) return;
  playResRwdArr[static_cast<std::size_t>(idx)] = SaturatingAdd(playResRwdArr[static_cast<std::size_t>(idx)], n);
}

// A cell the tally does not have reads as 0, so it can be asked for before the first run has sized
// the array.
int PlayManager::Tally(Enum::RWD cell) const {
  int idx = ToInt(cell);
  if (idx < 0 || idx >= static_cast<int>(playResRwdArr.size())) return 0;
  return playResRwdArr[static_cast<std::size_t>(idx)];
}

void PlayManager::StartCowndownTimer() {
  // The handle holds a single routine. Without this stop, a second start would lose the old handle
  // and two countdowns would take seconds off the same timerVal_.
  StopCorTimer();
  corTimerCowndownID = StartRoutine(CoTimer(), "Play.CoTimer");
}

void PlayManager::StopCorTimer() { StopRoutine(corTimerCowndownID); }

// Counts the run down one TIME1 wait at a time, then ends it by itself. The length is chosen once,
// at the start: the fixed challenge time, or the value from ExtraIncTimer for an ordinary mine.
platform::Routine PlayManager::CoTimer() {
  StageManager* stgm = runlink::Stage();
  bool challenge = stgm != nullptr && stgm->IsChallengeMode();
  timerMax = challenge ? CHANLLENGE_PLAYTIME_SEC : runlink::ExtraIncTimer();
  timerVal_ = timerMax;
  // timerVal_ is read afresh on each pass, so a SetTimerVal call from elsewhere lengthens or
  // shortens the run in progress. A starting length of 0 or less skips the loop and ends the run
  // without a wait.
  while (timerVal_ > 0) {
    co_await platform::WaitForSeconds(MinerUtil::TIME1);
    SetTimerVal(timerVal_ - 1);
  }
  // The state changes before Timeover runs, because OnResultClosed acts only in TIMEOVER and the
  // pause and give-up buttons refuse it.
  runlink::SetState(GameState::TIMEOVER);
  if (auto* t = timerTxt.Get()) t->SetText("TIME OVER!");
  // Stays the last statement, since Timeover calls StopCorTimer on the handle of this very
  // routine.
  Timeover(false);
}

void PlayManager::OnClickPauseIconBtn() {
  // Only a run in play can pause.
  if (runlink::State() != GameState::PLAY) return;
  runlink::PauseBgm(true);
  runlink::Sfx(runlink::SFX::Tap2SFX);
  runlink::SetState(GameState::STOP);
  world().SetTimeScale(0.0f);
  // An active time piece is suspended by its subscriber.
  if (auto* ev = runlink::Events()) ev->runPaused.Emit();
  if (auto* p = pausePopUp.Get()) p->SetActive(true);
}

void PlayManager::OnClickContinueBtn() {
  // Mirrors the pause: only STOP can go back to PLAY, so a stray click in another state changes
  // neither the music nor the time scale.
  if (runlink::State() != GameState::STOP) return;
  runlink::PauseBgm(false);
  runlink::Sfx(runlink::SFX::Tap2SFX);
  runlink::SetState(GameState::PLAY);
  world().SetTimeScale(1.0f);
  // An active time piece resumes with its own time scale in its subscriber.
  if (auto* ev = runlink::Events()) ev->runContinued.Emit();
  if (auto* p = pausePopUp.Get()) p->SetActive(false);
}

void PlayManager::OnClickGiveUpBtn() {
  // Giving up ends a run in play or paused, once.
  GameState s = runlink::State();
  if (s != GameState::PLAY && s != GameState::STOP) return;
  // The click may come from the pause, which set the time scale to 0. It is restored here because
  // OnClickContinueBtn will not run for this run any more.
  world().SetTimeScale(1.0f);
  if (auto* p = pausePopUp.Get()) p->SetActive(false);
  runlink::HideHomeWindow();
  runlink::SetState(GameState::TIMEOVER);
  if (auto* t = timerTxt.Get()) t->SetText("GIVE UP!");
  // Effects frozen by the pause go with the run.
  if (GM::_ != nullptr)
    if (auto* efm = GM::_->efm.Get()) efm->ReturnAll();
  // Timeover reads the stage's mode and floor, so it comes before the field is cleared.
  // OnResultClosed calls InitPlayData a second time later, so that method has to bear being
  // repeated.
  Timeover(true);
  InitPlayData();
}

// Settles the run: stops the clock, tells the subscribers, updates the records, grants the end
// rewards, shows the result and saves. Both callers in this file set the state to TIMEOVER first.
// Without a stage manager or a save it returns before any of these steps.
void PlayManager::Timeover(bool isGiveUp) {
  StageManager* stgm = runlink::Stage();
  DB* db = runlink::Db();
  if (stgm == nullptr || db == nullptr) return;
  StopCorTimer();
  bool challenge = stgm->IsChallengeMode();
  int floor = stgm->Floor();
  // The last cell of bestFloorArr belongs to the challenge mine; the ordinary mines use their ore
  // type's number as the index.
  std::size_t mine = challenge ? StageDB::kBestFloorCnt - 1 : static_cast<std::size_t>(ToInt(stgm->OreType()));
  auto& best = db->stageDB.bestFloorArr;
  // New cells start at 1, so ending a run on floor 1 of a mine never played is not a new record.
  if (best.size() < StageDB::kBestFloorCnt) best.resize(StageDB::kBestFloorCnt, 1);
  MinerDebug::Log("Timeover():: isGiveUp= " + std::string(isGiveUp ? "True" : "False") +
                  ", stageType= " + std::to_string(ToInt(stgm->OreType())));
  // The run's skills stop, the time-piece button hides and the missions count, in the
  // subscribers, before the records and rewards below are kept.
  if (auto* ev = runlink::Events()) ev->runEnded.Emit(RunEnd{EndReason(isGiveUp, challenge), challenge, floor});
  MinerDebug::Log("Timeover():: floor= " + std::to_string(floor) + ", bestFloor= " + std::to_string(best[mine]));

  std::string recordLine =
      std::to_string(floor) + runlink::L("UI_Floor") + " " + runlink::L("UI_BestRecord") + "!";
  // Records count even when the run was given up; only the rewards further down depend on
  // isGiveUp.
  if (best[mine] < floor) {
    best[mine] = floor;
    runlink::SetNewBestFloorMsg(recordLine);
    db->bestTotalFloor = std::max(db->bestTotalFloor, db->stageDB.GetTotalBestFloor());
  }

  StatusDB& stt = db->statusDB;
  // One chest for each floor passed: ending on floor 12 gives 11, on floor 1 none. The subtraction
  // is done in 64 bits so that the lowest int cannot overflow.
  int chests = SaturateToInt(static_cast<std::int64_t>(floor) - 1);
  if (chests < 0) chests = 0;
  if (!isGiveUp) {
    if (!challenge) {
      AddTally(Enum::RWD::ORE_TICKET, 1);
      stt.SetInventoryItemVal(Enum::INV::ORE_TICKET, 1);
      AddTally(Enum::RWD::ORE_CHEST, chests);
      stt.SetInventoryItemVal(Enum::INV::ORE_CHEST, chests);
    } else if (MineManager* mnm = runlink::Mine(); mnm != nullptr && mnm->BlockCount() == 0) {
      ChallengeManager* clm = runlink::Challenge();
      // Read after the record update above, so it already includes this run's floor. If the cell
      // held 5 and floor 5 was cleared, level is 5, challengeBestFloor becomes at least 5, and 6
      // is passed on as the new value.
      int level = best[StageDB::kBestFloorCnt - 1];
      db->challengeBestFloor = std::max(db->challengeBestFloor, level);
      if (clm != nullptr) clm->SetBestFloor(SaturatingAdd(level, 1));
      else best[StageDB::kBestFloorCnt - 1] = SaturatingAdd(level, 1);
      // Set again here because clearing a floor equal to the stored best skips the record branch
      // above.
      runlink::SetNewBestFloorMsg(recordLine);
      if (auto* t = timerTxt.Get()) t->SetText("CLEAR!");
      stt.SetInventoryItemVal(Enum::INV::TIMEPOTION, 1);
      AddTally(Enum::RWD::TIMEPOTION, 1);
      stt.SetInventoryItemVal(Enum::INV::GOLDCOIN, 1);
      AddTally(Enum::RWD::GOLDCOIN, 1);
      AddTally(Enum::RWD::ORE_CHEST, chests);
      stt.SetInventoryItemVal(Enum::INV::ORE_CHEST, chests);
    } else {
      if (auto* t = timerTxt.Get()) t->SetText("FAIL!");
    }
  }

  runlink::Sfx(runlink::SFX::OpenOreChestSFX);
  // This only displays the tally and grants nothing, so the AddTally calls have to be done by now.
  runlink::ShowGameoverReward(playResRwdArr);
  // The upgrade and mushroom screens refresh their alert dots.
  if (GM::_ != nullptr) GM::_->events.itemsChanged.Emit();
  ++runsEnded_;
  // The run's records and rewards are kept at once, whatever happens to the app next.
  if (DM::_) DM::_->Save();
}

void PlayManager::InitPlayData() {
  // The routines are stopped before the field is cleared, so none of them goes on working with
  // blocks that are being removed.
  if (EmployManager* epm = runlink::Employ()) epm->StopCorCreateRandomCharaID();
  StopCorTimer();
  if (StageManager* stgm = runlink::Stage()) stgm->StopFieldRoutines();
  if (MineManager* mnm = runlink::Mine()) {
    mnm->ClearField();
    mnm->InitData();
  }
  if (StatusDB* stt = runlink::Status()) stt->UpdateAllTopUIAtHome();
}

void PlayManager::OnResultClosed() {
  // After a rebirth the whole scene is loaded again, which takes the place of the step-by-step
  // return below. It is tested before the state, so the reload happens in whatever state the game
  // is.
  if (rebornTriggered) {
    if (GM::_ != nullptr) GM::_->ReloadScene();
    else world().LoadScene(kGameSceneName);
    return;
  }
  // The reward pop-up calls this on every close, also for rewards that have nothing to do with a
  // run; those closes end here.
  if (runlink::State() != GameState::TIMEOVER) return;
  runlink::SetState(GameState::HOME);
  runlink::SetNewBestFloorMsg("");
  InitPlayData();
  runlink::Bgm(runlink::BGM::Home, true);
  StageManager* stgm = runlink::Stage();
  if (stgm != nullptr && stgm->IsChallengeMode())
    if (ChallengeManager* clm = runlink::Challenge()) clm->ShowPopUp();
  runlink::ActivateHome();
  // The shell's rating guide listens here.
  if (auto* ev = runlink::Events()) ev->resultClosed.Emit();
}

}  // namespace dd::game

// The run's reach into the other areas: every call checks its manager first.
#include "game/run_links.h"

#include "game/challenge_manager.h"
#include "game/drop_item_manager.h"
#include "game/employ_manager.h"
#include "game/game_effect_manager.h"
#include "game/game_hub.h"
#include "game/home_manager.h"
#include "game/localization.h"
#include "game/mine_manager.h"
#include "game/play_manager.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"
#include "game/select_stage_manager.h"
#include "game/stage_manager.h"
#include "game/status_manager.h"
#include "game/ui_manager.h"

namespace dd::game::runlink {

namespace {
// Looked up afresh on every call, and null both without a hub and when the hub's handle yields no
// manager. The bonus getters below call it twice, once to test and once to read, and keep no
// pointer between calls.
StatusManager* Totals() { return GM::_ ? GM::_->sttm.Get() : nullptr; }
UIManager* Ui() { return GM::_ ? GM::_->ui.Get() : nullptr; }
}  // namespace

// Two separate nulls end up here: no DM instance, or an instance whose record has not been loaded
// yet, since DM sets its static pointer before it calls Load.
DB* Db() { return DM::_ ? DM::_->DB() : nullptr; }

// The result points into the record DM owns. DM::Reset and DM::SetDB replace that record, so a
// pointer kept across either of them dangles; fetch it again for each use.
StatusDB* Status() {
  DB* db = Db();
  return db ? &db->statusDB : nullptr;
}

// Without a status manager every bonus is 0 and the run length and crew size are a new game's.
int ExtraAtk() { return Totals() ? Totals()->ExtraAtk() : 0; }
float ExtraAtkPer() { return Totals() ? Totals()->ExtraAtkPer() : 0.0f; }
float ExtraAtkSpdPer() { return Totals() ? Totals()->ExtraAtkSpdPer() : 0.0f; }
float ExtraMovSpdPer() { return Totals() ? Totals()->ExtraMovSpdPer() : 0.0f; }
float ExtraBagStgPer() { return Totals() ? Totals()->ExtraBagStgPer() : 0.0f; }
int ExtraIncTimer() { return Totals() ? Totals()->ExtraIncTimer() : StatusManager::DEF_TIMER; }
float ExtraNextSkipPer() { return Totals() ? Totals()->ExtraNextSkipPer() : 0.0f; }
int TotalPopulation() { return Totals() ? Totals()->TotalPopulation() : StatusManager::DEF_POPULATION; }
int ExtraStartFloor() { return Totals() ? Totals()->ExtraStartFloor() : 0; }
float ExtraChestSpawnPer() { return Totals() ? Totals()->ExtraChestSpawnPer() : 0.0f; }
int ExtraTreasureChest() { return Totals() ? Totals()->ExtraTreasureChest() : 0; }

// A hub alone is not enough: the handle inside it can still yield null, so callers have to test
// the result of this getter and the ones below.
PlayManager* Play() { return GM::_ ? GM::_->pm.Get() : nullptr; }
StageManager* Stage() { return GM::_ ? GM::_->stgm.Get() : nullptr; }
MineManager* Mine() { return GM::_ ? GM::_->mnm.Get() : nullptr; }
EmployManager* Employ() { return GM::_ ? GM::_->epm.Get() : nullptr; }
ChallengeManager* Challenge() { return GM::_ ? GM::_->clm.Get() : nullptr; }
SelectStageManager* SelectStage() { return GM::_ ? GM::_->ssm.Get() : nullptr; }
// The events are a member of the hub itself, not a handle, so this is non-null whenever the hub
// exists and must not outlive it.
GameEvents* Events() { return GM::_ ? &GM::_->events : nullptr; }

// Without a hub the state reads HOME and SetState drops its value, so a state set then does not
// read back.
GameState State() { return GM::_ ? GM::_->gameState : GameState::HOME; }
void SetState(GameState s) {
  if (GM::_) GM::_->gameState = s;
}

// Sounds go through SoundManager's own instance, so they do not depend on the hub.
void Sfx(SFX sfx) {
  if (SoundManager::_) SoundManager::_->PlaySfx(sfx);
}
void RandomSfx(SFX first, SFX last) {
  if (SoundManager::_) SoundManager::_->PlayRandomSfxs(first, last);
}
void Bgm(BGM bgm, bool isLoop) {
  if (SoundManager::_) SoundManager::_->PlayBgm(bgm, isLoop);
}
void PauseBgm(bool isOn) {
  if (SoundManager::_) SoundManager::_->PauseBgm(isOn);
}

void Warning(const std::string& msg) {
  if (auto* ui = Ui()) ui->ShowWarningMsgPopUp(msg);
}
void Notice(const std::string& msg) {
  if (auto* ui = Ui()) ui->ShowNoticeMsgPopUp(msg);
}
void ShowTopRscGroup(bool show) {
  if (auto* ui = Ui()) ui->ShowTopRscGroup(show);
}
void OreAttraction(Enum::RSC ore) {
  if (auto* ui = Ui()) ui->PlayOreAttractionPtcUIEF(ore);
}
void ChestAttraction() {
  if (auto* ui = Ui()) ui->PlayTreasureChestAttractionPtcUIEF();
}
// The cast checks no range. A block's OreType is passed straight through, so its numbers have to
// match those of EFIDX.
void BreakEffect(int efIdx, platform::Vec3 pos) {
  if (GM::_ == nullptr) return;
  if (auto* efm = GM::_->efm.Get()) efm->ShowEF(static_cast<GameEffectManager::EFIDX>(efIdx), pos);
}
void DamageNumber(platform::Vec3 pos, int dmg) {
  if (GM::_ == nullptr) return;
  if (auto* efm = GM::_->efm.Get()) efm->ShowDmgTxtEF(pos, dmg);
}
void HideHomeWindow() {
  if (GM::_ == nullptr) return;
  if (auto* hm = GM::_->hm.Get())
    if (auto* w = hm->homeWindow.Get()) w->SetActive(false);
}
void ActivateHome() {
  if (GM::_ == nullptr) return;
  if (auto* hm = GM::_->hm.Get()) hm->Active();
}

void ShowGameoverReward(const std::vector<int>& tally) {
  if (GM::_ == nullptr) return;
  if (auto* rwm = GM::_->rwm.Get()) rwm->ShowGameoverReward(tally);
}
void SetNewBestFloorMsg(const std::string& text) {
  if (GM::_ == nullptr) return;
  auto* rwm = GM::_->rwm.Get();
  if (rwm == nullptr) return;
  if (auto* t = rwm->newBestFloorMsgTxt.Get()) {
    // An empty text only hides the line and leaves the old words in the widget. A new text is set
    // before the line is made visible, so the old words never show.
    if (!text.empty()) t->SetText(text);
    t->SetVisible(!text.empty());
  }
}
void DropBonusItem() {
  if (GM::_ == nullptr) return;
  if (auto* dim = GM::_->dim.Get()) dim->DropBonusItem();
}

// The game:: qualifier is needed: a plain L would find this function first and call itself without
// end.
std::string L(const std::string& key) { return game::L(key); }

}  // namespace dd::game::runlink

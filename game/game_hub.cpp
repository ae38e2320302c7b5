// The game hub: manager lookup, start sequence and the two one-second clocks.
#include "game/game_hub.h"

#include "game/challenge_manager.h"
#include "game/drop_item_manager.h"
#include "game/employ_manager.h"
#include "game/game_scene.h"
#include "game/game_effect_manager.h"
#include "game/home_manager.h"
#include "game/inventory_description_manager.h"
#include "game/inventory_ui_manager.h"
#include "game/mine_manager.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/play_manager.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"
#include "game/select_stage_manager.h"
#include "game/setting_manager.h"
#include "game/sound_manager.h"
#include "game/stage_manager.h"
#include "game/status_manager.h"
#include "game/ui_manager.h"

namespace dd::game {

GM* GM::_ = nullptr;

namespace {
template <typename T>
void Resolve(platform::World& world, platform::Handle<T>& field, const char* name) {
  platform::GameObject* obj = world.FindAny(name);
  field = obj ? obj->GetComponentHandle<T>() : platform::Handle<T>{};
  if (!field) MinerDebug::Log(std::string("GM: no manager ") + name + " in this scene");
}
}  // namespace

void GM::Awake() {
  world().SetTargetFrameRate(60);
  gameState = GameState::HOME;
  _ = this;
  StatusHooks::Provide(this);
  ResolveManagers();
}

void GM::ResolveManagers() {
  // In the order the managers depend on each other. Managers this build does not have yet stay
  // empty, and every caller skips an empty one.
  Resolve(world(), ui, "UIManager");
  Resolve(world(), ivm, "InventoryUIManager");
  Resolve(world(), idm, "InventoryDescriptionManager");
  Resolve(world(), rwm, "RewardUIManager");
  Resolve(world(), clm, "ChallengeManager");
  Resolve(world(), sttm, "StatusManager");
  Resolve(world(), hm, "HomeManager");
  Resolve(world(), stm, "SettingManager");
  Resolve(world(), ssm, "SelectStageManager");
  Resolve(world(), pm, "PlayManager");
  Resolve(world(), efm, "GameEffectManager");
  Resolve(world(), mnm, "MineManager");
  Resolve(world(), stgm, "StageManager");
  Resolve(world(), epm, "EmployManager");
  Resolve(world(), dim, "DropItemManager");
  // The upgrade, automatic mining and rebirth managers, and those of later systems: their
  // handles, event subscriptions and bonus providers.
  for (const GameSceneExtension& ext : extensions_)
    if (ext.attach) ext.attach(*this);
}

void GM::Start() { StartRoutine(CoStart(), "GM.CoStart"); }

void GM::OnDestroy() {
  if (_ == this) {
    _ = nullptr;
    StatusHooks::Provide(nullptr);
  }
}

platform::Routine GM::CoStart() {
  // Every clock callback relies on the save record, so nothing ticks before it exists.
  while (DM::_ == nullptr || DM::_->DB() == nullptr) co_await platform::NextFrame();
  started_ = true;
  if (SoundManager::_ != nullptr) SoundManager::_->PlayBgm(SoundManager::BGM::Home, true);
  StartRoutine(CoGameTimeClock(), "GM.CoGameTimeClock");
  StartRoutine(CoRealTimeClock(), "GM.CoRealTimeClock");
}

platform::Routine GM::CoGameTimeClock() {
  while (true) {
    co_await platform::WaitForSeconds(MinerUtil::TIME1);
    OnGameSecond();
  }
}

platform::Routine GM::CoRealTimeClock() {
  while (true) {
    co_await platform::WaitForSecondsRealtime(MinerUtil::RT_TIME1);
    OnRealSecond();
  }
}

void GM::OnGameSecond() {
  ++gameClockTicks_;
  // Stage selection's ticket refill first; the systems above the core (automatic mining, time
  // pieces) tick after it, in the order they subscribed.
  if (auto* s = ssm.Get()) s->SetOreTicketTimer();
  events.gameSecond.Emit();
}

void GM::OnRealSecond() {
  ++realClockTicks_;
  events.realSecond.Emit();
}

void GM::CollectLiveState(DB& db) {
  if (auto* s = stm.Get()) s->WriteVolumesInto(db);
  events.collectLiveState.Emit(db);
}

void GM::ReloadScene() {
  events.sceneReloading.Emit();
  world().LoadScene(kGameSceneName);
}

float GM::OreBlessRewardBonus(int oreIdx) const {
  if (oreIdx < 0 || oreIdx > 7) return 0.0f;
  return bonuses.Sum(OreGain(oreIdx));
}

float GM::RebornOreBonus() const {
  if (DM::_ == nullptr || DM::_->DB() == nullptr) return 0.0f;
  return DM::_->DB()->rebornDB.upgIncOrePer.Val();
}

int GM::ExtraIncCristal() const {
  if (auto* s = sttm.Get()) return s->ExtraIncCristal();
  return 0;
}

void GM::OnOreTicketChanged(int value) {
  if (auto* s = ssm.Get())
    if (auto* t = s->stageTicketCntTxt.Get()) t->SetText(std::to_string(value) + " / 10");
}

void GM::OnChestOrBoxChanged() {
  if (auto* inv = ivm.Get()) inv->UpdateAlertRedDot();
}

void GM::OnInventorySlotsChanged() {
  if (auto* inv = ivm.Get()) inv->UpdateSlotUI();
}

void GM::OnRscChanged(int idx, int value, bool overCap) {
  if (auto* u = ui.Get()) u->SetTopRscTxt(idx, value, overCap);
}

void GM::OnMushChanged(int idx, int value) {
  if (auto* u = ui.Get()) u->SetTopMushTxt(idx, value);
}

void GM::OnGoldCoinChanged(int value) { events.goldCoinChanged.Emit(value); }

}  // namespace dd::game

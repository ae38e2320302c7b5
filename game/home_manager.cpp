// Home screen: the start button and the return from a run.
#include "game/home_manager.h"

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/select_stage_manager.h"
#include "game/sound_manager.h"
#include "platform/ui/bind.h"

namespace dd::game {

void HomeManager::Awake() {
  if (platform::GameObject* w = world().FindAny("HomeWindow")) homeWindow = w->GetHandle();
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "GameStartBtn"), *this,
                          &HomeManager::OnClickGameStartBtn);
}

void HomeManager::OnClickGameStartBtn() {
  ++startClicks;
  MinerDebug::Log("HomeManager.OnClickGameStartBtn");
  if (SoundManager::_ != nullptr) SoundManager::_->PlaySfx(SoundManager::SFX::Tap1SFX);
  if (GM::_ != nullptr)
    if (auto* ssm = GM::_->ssm.Get()) ssm->ShowPopUp();
}

void HomeManager::Active() {
  if (auto* w = homeWindow.Get()) w->SetActive(true);
  // Ore proficiency, ore-bless unlocks and the transcend unlock refresh in their subscribers.
  if (GM::_ != nullptr) GM::_->events.homeShown.Emit();
}

}  // namespace dd::game

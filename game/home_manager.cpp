// Home screen: the start button and the return from a run.
#include "game/home_manager.h"

#include "game/miner_debug.h"

namespace dd::game {

void HomeManager::Awake() {
  if (platform::GameObject* w = world().FindAny("HomeWindow")) homeWindow = w->GetHandle();
  if (auto* btn = platform::ui::FindWidget<platform::ui::Button>(world(), "GameStartBtn"))
    btn->onClick.Add([this] { OnClickGameStartBtn(); });
}

void HomeManager::OnClickGameStartBtn() {
  ++startClicks;
  MinerDebug::Log("HomeManager.OnClickGameStartBtn");
  // The tap sound and the stage selection pop-up come with the sound manager and stage selection.
}

void HomeManager::Active() {
  if (auto* w = homeWindow.Get()) w->SetActive(true);
  // Ore proficiency, ore-bless unlocks and the transcend unlock refresh here once they exist.
}

}  // namespace dd::game

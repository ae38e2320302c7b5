// Builds the progression screens in code and wires their managers into the game scene.
#include "progression/progression_screens.h"

#include <array>

#include "game/game_hub.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/auto_mining_manager.h"
#include "progression/reborn_manager.h"
#include "progression/upgrade_manager.h"

namespace dd::game {

namespace {

namespace pui = progression_ui;
namespace ui = platform::ui;
using platform::GameObject;
using platform::World;

GameObject& Obj(ui::Widget& w) { return w.gameObject(); }

// A window that starts hidden and restarts its opening tween when shown.
GameObject& Window(World& w, const char* name, double tweenSeconds) {
  GameObject& o = Obj(ui::CreateWidget<ui::Panel>(w, name));
  auto& tween = o.AddComponent<platform::OneShotAnimation>();
  tween.duration = tweenSeconds;
  tween.hideWhenDone = false;
  o.SetActive(false);
  return o;
}

// An entry of the menu pop-up (or of the window when the scene has no menu).
GameObject& MenuEntry(World& w, const char* name, GameObject& fallback) {
  GameObject* menu = w.FindAny(pui::kMenuPopUp);
  return Obj(ui::CreateWidget<ui::Button>(w, name, menu ? menu : &fallback));
}

void Dot(World& w, const char* name, GameObject& parent) { Obj(ui::CreateWidget<ui::Image>(w, name, &parent)).SetActive(false); }

// An upgrade row: value text, price text and the upgrade button.
GameObject& UpgradeRow(World& w, const std::string& name, GameObject& window) {
  GameObject& row = Obj(ui::CreateWidget<ui::Panel>(w, name, &window));
  ui::CreateWidget<ui::Text>(w, pui::kTitleTxt, &row);
  ui::CreateWidget<ui::Text>(w, pui::kInfoTxt, &row);
  ui::CreateWidget<ui::Text>(w, pui::kPriceTxt, &row);
  ui::CreateWidget<ui::Button>(w, pui::kUpgradeBtn, &row);
  return row;
}

void BuildUpgradeScreen(World& w) {
  GameObject& window = Window(w, pui::kUpgradeWindow, pui::kWindowTweenSeconds);
  ui::CreateWidget<ui::Button>(w, pui::kUpgradeCloseBtn, &window);
  for (const char* row : {pui::kUpgAttackRow, pui::kUpgIncTimerRow, pui::kUpgAttackSpeedRow, pui::kUpgBagStorageRow,
                          pui::kUpgNextStageSkipRow, pui::kUpgIncPopulationRow, pui::kUpgMoveSpeedRow,
                          pui::kUpgIncCristalRow})
    UpgradeRow(w, row, window);
  Dot(w, pui::kUpgradeAlertRedDot, MenuEntry(w, pui::kMenuUpgradeBtn, window));
}

void BuildAutoMiningScreen(World& w) {
  GameObject& window = Window(w, pui::kAutoMiningWindow, pui::kWindowTweenSeconds);
  ui::CreateWidget<ui::Button>(w, pui::kAutoMiningCloseBtn, &window);
  ui::CreateWidget<ui::Text>(w, pui::kAutoMiningOreTimerTxt, &window);
  ui::CreateWidget<ui::Text>(w, pui::kAutoMiningCristalTimerTxt, &window);
  GameObject& acceptAll = Obj(ui::CreateWidget<ui::Button>(w, pui::kAutoMiningAcceptAllBtn, &window));
  Dot(w, pui::kAcceptAllAlertRedDot, acceptAll);
  for (int i = 0; i < AutoMiningManager::kRowCnt; ++i) {
    GameObject& row = UpgradeRow(w, pui::AutoMiningRowName(i), window);
    ui::CreateWidget<ui::Text>(w, pui::kStorageTxt, &row);
    ui::CreateWidget<ui::Text>(w, pui::kProductionTxt, &row);
    ui::CreateWidget<ui::Button>(w, pui::kTakeBtn, &row);
    Dot(w, pui::kRedDot, row);
    // Last, so that it covers the row while the mine is locked.
    ui::CreateWidget<ui::Panel>(w, pui::kLockedPanel, &row);
  }
  Dot(w, pui::kAutoMiningOreAlertRedDot, MenuEntry(w, pui::kMenuAutoMiningBtn, window));
  GameObject* challenge = w.FindAny(pui::kMenuChallengeBtn);
  Dot(w, pui::kAutoMiningCristalAlertRedDot, challenge ? *challenge : window);
}

void BuildRebornScreen(World& w) {
  GameObject& window = Window(w, pui::kRebornWindow, pui::kWindowTweenSeconds);
  ui::CreateWidget<ui::Button>(w, pui::kRebornCloseBtn, &window);
  ui::CreateWidget<ui::Text>(w, pui::kRebornLightStoneCntTxt, &window);
  ui::CreateWidget<ui::Text>(w, pui::kRebornTotalBestFloorTxt, &window);
  ui::CreateWidget<ui::Button>(w, pui::kRebornBtn, &window);
  for (const char* row : {pui::kRebornIncLightStonePerRow, pui::kRebornIncOrePerRow, pui::kRebornDecSkillTimeRow,
                          pui::kRebornMinOreBlessCntRow, pui::kRebornDecUpgradePricePerRow,
                          pui::kRebornDecConsumePricePerRow, pui::kRebornDecDecoPricePerRow,
                          pui::kRebornDecTranscendPircePerRow})
    UpgradeRow(w, row, window);
  MenuEntry(w, pui::kMenuRebornBtn, window);

  // The fade covers the whole screen and takes every touch while it shows.
  auto& fade = ui::CreateWidget<ui::Panel>(w, pui::kRebornWhiteFade);
  fade.color = ui::Color::White();
  fade.modal = true;
  fade.sortingOrder = 1000;
  auto& tween = Obj(fade).AddComponent<platform::OneShotAnimation>();
  tween.duration = pui::kWhiteFadeSeconds;
  tween.hideWhenDone = false;
  Obj(fade).SetActive(false);
}

template <typename T>
platform::Handle<T> ManagerHandle(const World& w, const char* name) {
  GameObject* o = w.FindAny(name);
  return o ? o->GetComponentHandle<T>() : platform::Handle<T>{};
}

}  // namespace

void BuildProgressionWidgets(World& world) {
  BuildUpgradeScreen(world);
  BuildAutoMiningScreen(world);
  BuildRebornScreen(world);
}

void BuildProgressionScreens(World& world) {
  BuildProgressionWidgets(world);
  world.CreateObject("UpgradeManager").AddComponent<UpgradeManager>();
  world.CreateObject("AutoMiningManager").AddComponent<AutoMiningManager>();
  world.CreateObject("RebornManager").AddComponent<RebornManager>();
}

GameSceneExtension ProgressionSceneExtension() {
  GameSceneExtension ext;
  ext.name = "progression";
  ext.build = BuildProgressionScreens;
  ext.resolve = [](GM& gm) {
    gm.ugm = ManagerHandle<UpgradeManager>(gm.world(), "UpgradeManager");
    gm.amm = ManagerHandle<AutoMiningManager>(gm.world(), "AutoMiningManager");
    gm.rbm = ManagerHandle<RebornManager>(gm.world(), "RebornManager");
  };
  ext.onGameSecond = [](GM& gm) {
    // Ores first, then the crystal; the time pieces tick after these once they exist.
    if (auto* amm = gm.amm.Get()) {
      amm->SetOreTimer();
      amm->SetCristalTimer();
    }
  };
  ext.refreshAlertDots = [](GM& gm) {
    if (auto* ugm = gm.ugm.Get()) ugm->UpdateAlertRedDotUI();
  };
  return ext;
}

GameSceneSettings WithProgression(GameSceneSettings settings) {
  settings.extensions.push_back(ProgressionSceneExtension());
  return settings;
}

}  // namespace dd::game

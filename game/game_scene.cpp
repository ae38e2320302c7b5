// Builds the game scene. Objects are named after their manager class so the hub finds them.
#include "game/game_scene.h"

#include "game/backups_screen.h"
#include "game/game_effect_manager.h"
#include "game/game_hub.h"
#include "game/home_manager.h"
#include "game/localization.h"
#include "game/presentation_screens.h"
#include "game/run_screens.h"
#include "game/save/data_manager.h"
#include "game/save/launch_offline_time.h"
#include "game/setting_manager.h"
#include "game/sound_manager.h"
#include "game/status_reward_screens.h"
#include "game/transfer_screen.h"
#include "game/ui_manager.h"
#include "game/version.h"
#include "platform/ui/layout.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widgets.h"

namespace dd::game {

using platform::GameObject;
namespace ui = platform::ui;

// Drawing order of the screens the extensions add: above the home screen and the top bars,
// below the standard pop-ups.
constexpr int kAdoptedScreenOrder = 5;

namespace {

void BuildHomeScreen(platform::World& world) {
  GameObject* window = CreateScreen(world, "Home", "HomeWindow");
  // A home layout without the start button still gives the home manager one to bind.
  if (window != nullptr && window->FindDescendant("GameStartBtn") == nullptr)
    ui::CreateWidget<ui::Button>(world, "GameStartBtn", window);
}

// Screens that libraries above the core build as loose root objects join the UI root, so that
// they are drawn and take input; they open above the home screen.
void AdoptLooseScreens(platform::World& world, GameObject& uiRoot) {
  std::vector<GameObject*> loose;
  for (const auto& root : world.SceneRoots())
    if (root.get() != &uiRoot && ui::WidgetOf(*root) != nullptr) loose.push_back(root.get());
  for (GameObject* o : loose) {
    o->SetParent(&uiRoot);
    if (ui::Widget* w = ui::WidgetOf(*o); w && w->sortingOrder == 0) w->sortingOrder = kAdoptedScreenOrder;
  }
}

// Esc closes the topmost open window (the topmost visible modal widget and what is drawn above
// it) through its close control, or pauses the run when no window is open. A window with no
// close control stays open (the layout test fails on it).
void OnBack(platform::World& world) {
  GameObject* root = world.FindAny(kUiRootName);
  auto* uiRoot = root ? root->GetComponent<ui::UiRoot>() : nullptr;
  if (uiRoot != nullptr) {
    uiRoot->Layout();
    if (ui::TopmostWindow(*root) != nullptr) {
      if (ui::Button* close = ui::TopmostCloseControl(*root)) close->Click();
      return;
    }
  }
  if (GM::_ != nullptr && GM::_->gameState == GameState::PLAY)
    if (auto* pause = ui::FindWidget<ui::Button>(world, "PauseIconBtn")) pause->Click();
}

void AttachFieldView(platform::World& world, const GameSceneSettings& settings) {
  if (!settings.fieldDrawer) return;
  GameObject* o = world.FindAny(kFieldViewName);
  auto* hook = o ? o->GetComponent<ui::DrawHook>() : nullptr;
  if (hook == nullptr) return;
  hook->onDraw = [&world, draw = settings.fieldDrawer](ui::DrawContext& dc, const ui::Rect& r, float alpha) {
    draw(world, dc, r, alpha);
  };
}

}  // namespace

void RegisterGameScene(platform::World& world, GameSceneSettings settings) {
  world.RegisterScene(kGameSceneName, [settings](platform::World& w) {
    // The data manager lives for the app; a copy made by a reload removes itself.
    w.CreateObject("DM").AddComponent<DM>(settings.debugMode, settings.isPC);
    // The time away is taken at the first load, before anything of this launch saves.
    (void)LaunchOfflineSeconds(w);
    GameObject& uiRoot = GameUiRoot(w);
    BuildHomeScreen(w);
    BuildPresentationScreens(w);
    // Text lookup and sound first: the other managers may use them when they wake.
    w.CreateObject("LM").AddComponent<LM>();
    w.CreateObject("SoundManager").AddComponent<SoundManager>();
    w.CreateObject("UIManager").AddComponent<UIManager>();
    w.CreateObject("SettingManager").AddComponent<SettingManager>();
    w.CreateObject("GameEffectManager").AddComponent<GameEffectManager>();
    w.CreateObject("Version").AddComponent<Version>();
    BuildStatusAndRewardScreens(w);
    BuildRunScreens(w);
    // The settings' backups and export windows.
    BuildBackupsScreen(w);
    BuildTransferScreen(w, settings.dataDir);
    w.CreateObject("HomeManager").AddComponent<HomeManager>();
    for (const GameSceneExtension& ext : settings.extensions)
      if (ext.build) ext.build(w);
    AdoptLooseScreens(w, uiRoot);
    ArrangeMenuEntries(w);
    AttachFieldView(w, settings);
    uiRoot.GetComponent<ui::UiRoot>()->onBack.Add([&w] { OnBack(w); });
    w.CreateObject("GM").AddComponent<GM>().SetExtensions(settings.extensions);
  });
}

}  // namespace dd::game

// Builds the game scene. Objects are named after their manager class so the hub finds them.
#include "game/game_scene.h"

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
#include "game/ui_manager.h"
#include "game/version.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {
void BuildHomeScreen(platform::World& world) {
  auto& window = platform::ui::CreateWidget<platform::ui::Panel>(world, "HomeWindow");
  platform::ui::CreateWidget<platform::ui::Button>(world, "GameStartBtn", &window.gameObject());
}
}  // namespace

void RegisterGameScene(platform::World& world, GameSceneSettings settings) {
  world.RegisterScene(kGameSceneName, [settings](platform::World& w) {
    // The data manager lives for the app; a copy made by a reload removes itself.
    w.CreateObject("DM").AddComponent<DM>(settings.debugMode, settings.isPC);
    // The time away is taken at the first load, before anything of this launch saves.
    (void)LaunchOfflineSeconds(w);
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
    w.CreateObject("HomeManager").AddComponent<HomeManager>();
    for (const GameSceneExtension& ext : settings.extensions)
      if (ext.build) ext.build(w);
    w.CreateObject("GM").AddComponent<GM>().SetExtensions(settings.extensions);
  });
}

}  // namespace dd::game

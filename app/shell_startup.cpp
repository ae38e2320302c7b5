// Shell start-up: everything the account and payment shell needs before its first frame.
#include "app/shell_startup.h"

#include "account/game_config.h"
#include "account/net/envelope_settings.h"
#include "account/net/shell_setup.h"
#include "account/player_prefs_mgr.h"
#include "bridge/loom.h"
#include "bridge/sdk.h"
#include "framework/dialog.h"
#include "framework/dialog_sample.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "game/assets.h"
#include "game/presentation_screens.h"
#include "platform/log.h"
#include "platform/ui/ui_root.h"

namespace dd::app {

void StartShell(platform::World& world, const std::filesystem::path& dataDir) {
  account::GameConfig::SetCurrent(account::GameConfig::LoadFile(account::GameConfig::DefaultPath()));
  account::PlayerPrefsMgr::Bind(world.settings(), [&world] { world.RequestQuit(); });

  // Without envelope settings the game still runs; only the encrypted requests fail (code -1).
  // The reason, if any, is logged where it is found.
  account::net::ConfigureShellNetwork(account::GameConfig::Current(), account::net::DefaultProxySettingsPath(),
                                      account::net::EnvelopeSettings::DeploymentPath(dataDir));

  framework::LoadManager::instance().SetAssetRoot(game::AssetDir());
  framework::LoadManager::instance().ConnectToolkit();

  framework::SPlayer& player = framework::SPlayer::instance();
  player.SetPrefs(&account::PlayerPrefsMgr::Gateway());
  player.hooks.nativeGameInit = [] { bridge::Sdk::OnGameInit(); };
  player.hooks.createMainThreadQueue = [&world] { bridge::Loom::Initialize(world); };
  player.CheckInit(world);
}

game::GameSceneExtension ShellDialogs() {
  game::GameSceneExtension ext;
  ext.name = "shell dialogs";
  ext.build = [](platform::World& world) {
    platform::GameObject* root = world.FindAny(game::kUiRootName);
    if (root == nullptr) return;
    framework::SDialogManager::instance().SetRoot(*root);
    if (auto* uiRoot = root->GetComponent<platform::ui::UiRoot>()) {
      uiRoot->onKey.Add([&world](platform::ui::Key key) {
        if (key == platform::ui::Key::F9) framework::OpenSampleDialog(world, game::kUiRootName);
      });
    }
  };
  return ext;
}

}  // namespace dd::app

// Every kind of button is heard: the game as the window app composes it, with the synthesised
// sounds in an SDL audio device whose mixer the test calls itself, so that what the buttons play
// lands in a buffer. A frame of a slow machine (caught up in a burst of logic steps) follows each
// press before the mixer runs, as happens when a press opens a window that takes long to draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/shell_startup.h"
#include "bridge/mgr.h"
#include "bridge/sdk.h"
#include "bridge/sdk_test.h"
#include "framework/dialog.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "game/assets.h"
#include "game/game_hub.h"
#include "game/presentation_screens.h"
#include "game/sound_manager.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/window.h"
#include "platform/settings_store.h"
#include "platform/ui/script.h"
#include "platform/wall_clock.h"
#include "support/temp_dir.h"

namespace dd::app {
namespace {

namespace sdl = platform::sdl;

constexpr int kRate = 48000;

struct SoundingGame {
  SoundingGame() : audio(sdl::AudioOptions{kRate, "", false, game::AssetDir(), {}}), random(7) {
    store = platform::SqliteSettingsStore::Open(dir.path / "settings.sqlite3");
    world = std::make_unique<platform::World>(platform::WorldServices{&random, &wall, store.get(), &audio});
    framework::LoadManager::instance().SetAssetRoot(game::AssetDir());
    game::GameSceneSettings scene = WindowSceneSettings(false, &audio);
    scene.dataDir = dir.path;
    game::RegisterGameScene(*world, std::move(scene));
    bridge::Mgr::UseBridge(nullptr);
    bridge::Sdk::Reset();
    bridge::SdkAb::Reset();
    bridge::SdkTest::Reset();
    services = StartShell(*world, ShellStart{dir.path, "", false, {}, {}});
    world->LoadScene(game::kGameSceneName);
    // The sounds are made on the device's thread; as the game's scripted runs do, the test
    // waits for them all before it presses anything.
    audio.WaitForBackground();
    sdl::WindowOptions w;
    w.offscreen = true;
    std::string error;
    window = sdl::Window::Create(w, &error);
    if (window) app = std::make_unique<sdl::App>(*world, sdl::UiRootNamed(*world, game::kUiRootName), *window);
  }
  ~SoundingGame() {
    if (app) app->Quit();
    app.reset();
    dialogs.Clear();
    world.reset();
  }

  // The loudest sample the output plays over the next `seconds`.
  float Peak(double seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2);
    audio.Mix(out.data(), static_cast<int>(out.size() / 2));
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  testsupport::TempDir dir{"dd-button-sound"};
  sdl::SdlAudioDevice audio;
  framework::SPlayer player;
  framework::SDialogManager dialogs{&player};
  ShellServices services;
  std::unique_ptr<platform::SqliteSettingsStore> store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random;
  std::unique_ptr<platform::World> world;
  std::unique_ptr<sdl::Window> window;
  std::unique_ptr<sdl::App> app;
};

TEST(ButtonSound, EveryKindOfButtonIsHeard) {
  SoundingGame g;
  ASSERT_TRUE(g.app) << "no offscreen window";
  // START, ENTER and the crew's play, the menu and its entries, a window's close button, the
  // bag, the account button, and Esc; the music is off so that only the buttons sound.
  std::string error;
  auto script = platform::ui::ParseScript(
      "frames 30\nwait 5\n"
      "click GameStartBtn\nwait 0.5\nclick EnterBtn\nwait 0.5\nkey esc\nwait 0.5\n"
      "click MenuIconBtn\nwait 0.5\nclick MenuUpgradeBtn\nwait 0.6\nclick UpgradeCloseBtn\nwait 0.4\n"
      "click MenuStatusBtn\nwait 0.6\nkey esc\nwait 0.4\nclick MenuPopUpCloseBtn\nwait 1\n"
      "click InventoryIconBtn\nwait 0.6\nkey esc\nwait 0.5\n"
      "click AccountBtn\nwait 1\n",
      error);
  ASSERT_TRUE(script) << error;
  std::vector<std::string> silent;
  int pressed = 0;
  std::string lastClick;
  auto after = [&](const platform::ui::ScriptStep& step, std::size_t) {
    using Kind = platform::ui::ScriptStep::Kind;
    if (step.kind == Kind::Frames && step.frames == 30) {
      if (game::SoundManager* sm = game::SoundManager::_) sm->SetBgmVolume(0.0f);
      return true;
    }
    if (step.kind == Kind::Wait) {
      g.Peak(step.seconds + 0.1);  // what sounded meanwhile is behind us
      return true;
    }
    if (step.kind != Kind::Click && step.kind != Kind::Key) return true;
    ++pressed;
    g.app->Frame(0.2);  // a slow frame: its logic steps run at once, before the output plays
    if (g.Peak(0.5) < 0.02f) silent.push_back(step.kind == Kind::Click ? step.arg : "Esc after " + lastClick);
    if (step.kind == Kind::Click) lastClick = step.arg;
    return true;
  };
  const auto result = g.app->RunScript(*script, g.dir.path, after);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(pressed, 12);
  std::string names;
  for (const auto& s : silent) names += " " + s;
  EXPECT_TRUE(silent.empty()) << "silent:" << names;
}

}  // namespace
}  // namespace dd::app

// Esc with the shell's dialogs on the game's UI root: one press closes the topmost window only.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "account/login_dialogs.h"
#include "app/shell_startup.h"
#include "framework/dialog.h"
#include "framework/player.h"
#include "game/presentation_screens.h"
#include "platform/ui/ui_root.h"
#include "game/support/game_fixture.h"

namespace dd::app {
namespace {

namespace ui = platform::ui;

// The game scene with the shell's part, on a player and dialog manager of the test's own.
struct ShellWorld {
  ShellWorld() {
    game::GameSceneSettings settings;
    settings.extensions.push_back(ShellDialogs());
    game.emplace(settings);
    game->Load();
    // The player drives the dialogs' animations, as the bootstrap object's start-up does.
    player.CheckInit(game->world);
    game->Frames(2);
  }
  ~ShellWorld() {
    dialogs.Clear();
    game.reset();
  }
  void Back() {
    game->world.FindAny(game::kUiRootName)->GetComponent<ui::UiRoot>()->KeyDown(ui::Key::Escape);
    game->RealSeconds(1.0);
  }

  framework::SPlayer player;
  framework::SDialogManager dialogs{&player};
  std::optional<game::test::GameWorld> game;
};

bool IsOpen(const ShellWorld& g, std::type_index dialog) {
  const framework::SDialog* d = g.dialogs.GetDialog(dialog);
  return d != nullptr && d->isOpen();
}

TEST(ShellBackKey, OnePressClosesOnlyTheTopmostAccountDialog) {
  ShellWorld g;
  ASSERT_NE(account::LoginDialog::OpenDialog(), nullptr);
  g.game->RealSeconds(1.0);
  ASSERT_NE(account::RegisterDialog::OpenDialog(), nullptr);
  g.game->RealSeconds(1.0);
  ASSERT_TRUE(IsOpen(g, typeid(account::RegisterDialog)));
  ASSERT_TRUE(IsOpen(g, typeid(account::LoginDialog)));

  g.Back();
  EXPECT_FALSE(IsOpen(g, typeid(account::RegisterDialog)));
  EXPECT_TRUE(IsOpen(g, typeid(account::LoginDialog)));
  g.Back();
  EXPECT_FALSE(IsOpen(g, typeid(account::LoginDialog)));
}

}  // namespace
}  // namespace dd::app

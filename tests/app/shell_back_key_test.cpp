// Esc with the shell's dialogs on the game's UI root: one press closes the topmost window only,
// whether that is an account dialog or a window of the game.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "account/login_dialogs.h"
#include "app/shell_startup.h"
#include "framework/dialog.h"
#include "framework/player.h"
#include "game/game_hub.h"
#include "game/play_manager.h"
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
  bool Visible(const std::string& name) {
    platform::GameObject* o = game->world.FindAny(name);
    return o != nullptr && o->ActiveInHierarchy();
  }
  bool Tap(const std::string& name) {
    platform::GameObject* o = game->world.FindAny(name);
    auto* b = o ? o->GetComponent<ui::Button>() : nullptr;
    bool taken = b != nullptr && b->Click();
    game->Frames(1);
    return taken;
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

// The sign-in asked for from a game window (the purchase gate over the shop) is drawn above it,
// so Esc closes the sign-in first and then the window.
TEST(ShellBackKey, ClosesTheAccountDialogAboveAGameWindowFirst) {
  ShellWorld g;
  ASSERT_TRUE(g.Tap(game::presentation_ui::kMenuIconBtn));
  ASSERT_TRUE(g.Tap(game::presentation_ui::kMenuSettingBtn));
  ASSERT_TRUE(g.Visible(game::presentation_ui::kSettingWindow));
  ASSERT_NE(account::LoginDialog::OpenDialog(), nullptr);
  g.game->RealSeconds(1.0);

  g.Back();
  EXPECT_FALSE(IsOpen(g, typeid(account::LoginDialog)));
  EXPECT_TRUE(g.Visible(game::presentation_ui::kSettingWindow));
  g.Back();
  EXPECT_FALSE(g.Visible(game::presentation_ui::kSettingWindow));
  EXPECT_TRUE(g.Visible(game::presentation_ui::kMenuPopUp));
}

// The shell's ACCOUNT, GEMS and MAIL buttons leave the field to the run and come back with the
// home once its result is closed.
TEST(ShellButtons, HideDuringARunAndReturnWithTheHome) {
  ShellWorld g;
  const char* shell[] = {"AccountBtn", "GemShopBtn", "MailBtn", "MailBtnCaption"};
  for (const char* name : shell) ASSERT_TRUE(g.Visible(name)) << name;
  for (const char* path : {"GameStartBtn", "EnterBtn", "EmployPlayBtn", "GachaPlayBtn"}) ASSERT_TRUE(g.Tap(path)) << path;
  ASSERT_EQ(game::GM::_->gameState, game::GameState::PLAY);
  for (const char* name : shell) EXPECT_FALSE(g.Visible(name)) << name;
  EXPECT_TRUE(g.Visible("InventoryIconBtn"));  // the game's own bag stays, as before

  game::GM::_->pm.Get()->OnClickGiveUpBtn();
  g.game->RealSeconds(3.0);
  for (const char* name : shell) EXPECT_FALSE(g.Visible(name)) << name;
  game::GM::_->pm.Get()->OnResultClosed();
  g.game->RealSeconds(1.0);
  for (const char* name : shell) EXPECT_TRUE(g.Visible(name)) << name;
}

}  // namespace
}  // namespace dd::app

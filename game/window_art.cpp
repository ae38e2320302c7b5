// The field view and the art for the windowed game.
#include "game/window_art.h"

#include <memory>

#include "game/view/field_view.h"
#include "game/view/game_art.h"
#include "platform/ui/sprites.h"

namespace dd::game {

GameSceneSettings WithFieldView(GameSceneSettings settings) {
  static const bool artRegistered = [] {
    view::RegisterGameArt(platform::ui::SpriteLibrary::Shared());
    return true;
  }();
  (void)artRegistered;
  auto field = std::make_shared<view::FieldView>();
  // The field node the view last drew into; a new one means a new scene.
  auto node = std::make_shared<const platform::GameObject*>(nullptr);
  settings.fieldDrawer = [field, node](platform::World& world, platform::ui::DrawContext& dc,
                                       const platform::ui::Rect& r, float alpha) {
    const platform::GameObject* hook = world.FindAny(kFieldViewName);
    if (hook != *node) {
      field->Reset();
      *node = hook;
    }
    field->Draw(dc, world, r, alpha);
  };
  return settings;
}

}  // namespace dd::game

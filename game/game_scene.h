// The game scene "Game": the data manager (first load only), the hub, the managers and the
// screens, all of them under one UI root ("UIRoot") in their drawing order.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "game/scene_extension.h"
#include "platform/scene.h"
#include "platform/ui/geometry.h"

namespace dd::platform::ui {
class DrawContext;
}

namespace dd::game {

inline constexpr const char* kGameSceneName = "Game";

struct GameSceneSettings {
  bool debugMode = false;
  bool isPC = true;
  // The game's data folder: the save's export file goes there (empty: no export to a file).
  std::filesystem::path dataDir{};
  // Libraries above the game core that add their screens and managers to the scene, built in
  // this order after the core's own.
  std::vector<GameSceneExtension> extensions{};
  // Draws the ore field (backdrop, blocks, miners, effects) into the run HUD's field node, in
  // the node's screen rect; empty leaves the field undrawn (headless runs).
  std::function<void(platform::World& world, platform::ui::DrawContext& dc, const platform::ui::Rect& screenRect,
                     float alpha)>
      fieldDrawer{};
};

// Name of the run HUD's node the field is drawn in.
inline constexpr const char* kFieldViewName = "FieldView";

// Registers the scene builder under "Game"; load it with world.LoadScene(kGameSceneName).
void RegisterGameScene(platform::World& world, GameSceneSettings settings);

}  // namespace dd::game

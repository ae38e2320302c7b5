// The skills on screen, over the ore field: the camera shake of an earthquake and its cracks in
// the grade's colour, meteors falling onto every block, the skip's dark fade, portal and chest
// shower. It reads the skill effect objects the controller switches and draws through a draw
// context; it changes nothing in the game. Also the skill icons of the skill screen.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game_scene.h"
#include "platform/scene.h"
#include "platform/ui/draw.h"
#include "platform/ui/geometry.h"
#include "platform/ui/sprites.h"

namespace dd::game {

class SkillView {
 public:
  // The field rect moved by the shake of an earthquake under way (the rect itself otherwise).
  platform::ui::Rect Shaken(const platform::World& world, const platform::ui::Rect& area);
  // Draws the skill effects over the field drawn in `area`; call once a frame after the field.
  void Draw(platform::ui::DrawContext& dc, const platform::World& world, const platform::ui::Rect& area, float alpha);

  // What the last frame drew, for tests and the benchmark.
  struct Stats {
    bool shaking = false;
    int quakeGrade = -1;
    int meteors = 0;
    bool darkFade = false;
    int portalGrade = -1;
    int chests = 0;
  };
  const Stats& LastStats() const { return stats_; }

 private:
  struct Tracked {
    std::int64_t restarts = -1;
    double start = -100.0;
  };
  // The start time of the tween named `name` (restarted since the last look: now).
  double StartOf(const platform::World& world, const char* name, Tracked& t, double now);

  Tracked shake_, strike_, fade_, chests_;
  Stats stats_;
};

// The skill icons "skill_attack", "skill_buff", "skill_skip".
void RegisterSkillArt(platform::ui::SpriteLibrary& library);

// `settings` with the skill effects drawn over its field (one view per scene build) and the
// skill icons in the shared sprite library.
GameSceneSettings WithSkillView(GameSceneSettings settings);

}  // namespace dd::game

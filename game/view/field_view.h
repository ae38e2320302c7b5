// The ore field on screen: the floor backdrop of the current mine, the home point, the blocks
// with their damage sprites and HP bars, the miners in their poses with bag bars, grade marks
// and buff flames, and the field's effects (break bursts, floating damage numbers, hit sparks,
// walking dust, ore flying to the top bar, the floor transition). It reads the scene as the game
// leaves it and draws through a draw context; it changes nothing in the game.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/draw.h"
#include "platform/ui/geometry.h"
#include "platform/ui/widgets.h"

namespace dd::game::view {

namespace ui = platform::ui;

// What the last frame drew, for tests and the benchmark.
struct FieldDrawStats {
  int blocks = 0;
  int miners = 0;
  int hpBars = 0;
  int bagBars = 0;
  int breakBursts = 0;
  int damageNumbers = 0;
  int flyingOre = 0;
  int flames = 0;
  bool transition = false;
  bool backdrop = false;
};

class FieldView {
 public:
  // The part of the world shown: blocks lie in x -5..5 and y 7..-8, miners stand below them.
  static constexpr float kWorldLeft = -6.0f, kWorldRight = 6.0f, kWorldTop = 8.2f, kWorldBottom = -9.0f;

  // Draws the field of `world` into `area` (design units); `alpha` fades all of it. Call once a
  // frame: effects are started by what changed since the previous call.
  void Draw(ui::DrawContext& dc, const platform::World& world, const ui::Rect& area, float alpha = 1.0f);
  // Makes `hook` draw this field of `world` in its rect. The view must outlive the hook.
  void Attach(ui::DrawHook& hook, const platform::World& world);

  // Where a world point lands on the screen in the last drawn area, and one world unit's size.
  ui::Vec2 ToScreen(platform::Vec3 p) const;
  float UnitSize() const { return unit_; }
  const FieldDrawStats& Stats() const { return stats_; }
  // Forgets the effects in flight (a scene reload).
  void Reset();

 private:
  struct MinerState {
    std::int64_t plays = -1;
    int pose = -1;
    double poseStart = 0.0;
    double nextDust = 0.0;
    bool seen = false;
  };
  struct EffectState {
    bool active = false;
    double start = 0.0;
    int restarts = -1;
    bool seen = false;
  };
  struct Particle {
    enum class Kind : int { Dust, Spark, FlyingOre, FlyingChest };
    Kind kind = Kind::Dust;
    ui::Vec2 from, to, control;
    double start = 0.0, life = 0.5;
    int rsc = 0;
    bool unscaled = false;
  };

  void DrawBackdrop(ui::DrawContext& dc, const platform::World& world, const ui::Rect& area, float alpha);
  void DrawHome(ui::DrawContext& dc, const platform::World& world, float alpha);
  void DrawBlocksAndMiners(ui::DrawContext& dc, const platform::World& world, float alpha, double now);
  void DrawBreakBursts(ui::DrawContext& dc, const platform::World& world, float alpha, double now);
  void DrawDamageNumbers(ui::DrawContext& dc, const platform::World& world, float alpha, double now);
  void SpawnFlyingOre(const platform::World& world, double realNow);
  void DrawParticles(ui::DrawContext& dc, float alpha, double now, double realNow);
  void DrawTransition(ui::DrawContext& dc, const platform::World& world, const ui::Rect& area, float alpha, double now);

  ui::Rect area_;
  float unit_ = 1.0f;
  ui::Vec2 origin_;
  FieldDrawStats stats_;
  std::map<const platform::GameObject*, MinerState> miners_;
  std::map<const platform::GameObject*, EffectState> effects_;
  std::map<const platform::GameObject*, EffectState> hits_;
  std::map<const platform::GameObject*, EffectState> numbers_;
  std::vector<Particle> particles_;
  std::vector<int> attractionPlays_;
  int chestPlays_ = -1;
  platform::Handle<platform::OneShotAnimation> cutoutAnim_;
  int cutoutScene_ = -1;
  bool cutoutLooked_ = false;
  std::int64_t cutoutRestarts_ = -1;
  double cutoutStart_ = -10.0;
  std::uint32_t seed_ = 1;
};

}  // namespace dd::game::view

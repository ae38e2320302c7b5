// The skills on screen: shake, cracks, meteors, the skip's fade, portal and chests; the icons.
#include "progression/skill_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "game/mine_manager.h"
#include "game/ore.h"
#include "game/view/field_view.h"
#include "platform/sprite.h"
#include "progression/skill_screens.h"
#include "progression/skill_tree.h"

namespace dd::game {

namespace {

namespace sui = skill_ui;
namespace ui = platform::ui;
using platform::GameObject;
using ui::Color;
using ui::Rect;
using ui::Vec2;

constexpr float kPi = 3.14159265f;

// Channels are given as 0 to 255 and scaled to 0 to 1, while alpha is already 0 to 1. Rgb(255,
// 140, 60) becomes about (1.0, 0.55, 0.24, 1.0).
constexpr Color Rgb(int r, int g, int b, float a = 1.0f) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a};
}

// A name that isn't in the world counts as off, so a scene without the skill objects just draws no
// effect for them.
bool ActiveSelf(const platform::World& world, const std::string& name) {
  const GameObject* o = world.FindAny(name);
  return o != nullptr && o->ActiveSelf();
}

// The highest grade whose object of `nameOf(grade)` is on, or -1.
template <typename NameOf>
int TopActive(const platform::World& world, NameOf nameOf) {
  // The scan runs upward with no early exit, so the last match wins: with grades 1 and 4 both on,
  // the result is 4.
  int top = -1;
  for (int g = 0; g < kSkillGradeCnt; ++g)
    if (ActiveSelf(world, nameOf(g))) top = g;
  return top;
}

// The field view's mapping of world points into the field rect.
struct FieldMap {
  float unit = 1.0f;
  Vec2 origin;
  explicit FieldMap(const Rect& area) {
    using V = view::FieldView;
    const float ww = V::kWorldRight - V::kWorldLeft, wh = V::kWorldTop - V::kWorldBottom;
    // One scale serves both axes, taken from the tighter one, so the world keeps its proportions.
    // The lower bound keeps it positive for an empty area.
    unit = std::max(0.001f, std::min(area.w / ww, area.h / wh));
    // Spare width is split evenly, but 70% of spare height goes above the field: with 100 to
    // spare, 70 lies above and 30 below.
    origin = {area.x + (area.w - ww * unit) * 0.5f, area.y + (area.h - wh * unit) * 0.7f};
  }
  Vec2 ToScreen(platform::Vec3 p) const {
    // World y grows upward and screen y downward, hence the subtraction from kWorldTop.
    return {origin.x + (p.x - view::FieldView::kWorldLeft) * unit, origin.y + (view::FieldView::kWorldTop - p.y) * unit};
  }
};

std::vector<platform::Vec3> BlockPositions(const platform::World& world) {
  std::vector<platform::Vec3> out;
  const MineManager* mnm = world.FindComponent<MineManager>("MineManager");
  if (mnm == nullptr) return out;
  for (Ore* o : mnm->Blocks()) out.push_back(o->gameObject().WorldPosition());
  return out;
}

// Repeatable noise: the fractional part of a scaled sine. The same index gives the same value on
// every frame, so cracks and chests keep their places without being stored. Floor, unlike
// truncation, also maps negatives into the range: -2.3 gives 0.7.
float Hash(int i) {
  const float s = std::sin(static_cast<float>(i) * 12.9898f) * 43758.547f;
  return s - std::floor(s);
}

void Cracks(ui::DrawContext& dc, const Rect& area, int grade, float alpha) {
  const Color c = sui::GradeColor(grade);
  // From 3 cracks at grade 0 to 13 at grade 5.
  const int lines = 3 + grade * 2;
  for (int i = 0; i < lines; ++i) {
    Vec2 p{area.x + area.w * Hash(i * 7 + 1), area.y + area.h * (0.25f + 0.6f * Hash(i * 7 + 2))};
    for (int k = 0; k < 6; ++k) {
      // Each segment turns at most 0.8 radians from the horizontal. Even cracks run to the right,
      // odd ones to the left, so a crack wanders but never doubles back.
      const float ang = (Hash(i * 31 + k) - 0.5f) * 1.6f + (i % 2 == 0 ? 0.0f : kPi);
      const Vec2 q{p.x + std::cos(ang) * area.w * 0.07f, p.y + std::sin(ang) * area.w * 0.05f};
      // The wide dark stroke goes first so that the thin coloured one lies inside it as a glow.
      dc.DrawLine(p, q, 4.0f, Color{0.08f, 0.05f, 0.04f, 0.85f * alpha});
      dc.DrawLine(p, q, 1.6f, c.Faded(0.9f * alpha));
      p = q;
    }
  }
  // The ground heaves: a wash of the grade's colour over the floor.
  dc.FillRoundedRect(area, 0.0f, c.Faded(0.0f), c.Faded(0.22f * alpha));
}

void Meteor(ui::DrawContext& dc, Vec2 target, float t, float unit, Color c, float alpha) {
  // From high up and to the right, accelerating onto the block; a flash on impact.
  const Vec2 from{target.x + unit * 3.5f, target.y - unit * 9.0f};
  // Squaring t gives the acceleration: halfway through the fall the meteor has covered only a
  // quarter of its path.
  const float e = t * t;
  const Vec2 at{from.x + (target.x - from.x) * e, from.y + (target.y - from.y) * e};
  // At t = 1 nothing is drawn here; Draw switches to Impact for that block.
  if (t < 1.0f) {
    // The tail trails by a fixed 12% of the whole path, about 1.2 world units, whatever the speed.
    const Vec2 tail{at.x + (from.x - target.x) * 0.12f, at.y + (from.y - target.y) * 0.12f};
    dc.DrawLine(tail, at, unit * 0.28f, Color{1.0f, 0.55f, 0.15f, 0.5f * alpha});
    dc.DrawLine(tail, at, unit * 0.12f, Color{1.0f, 0.9f, 0.5f, 0.9f * alpha});
    dc.FillCircle(at, unit * 0.22f, c.Faded(alpha));
    dc.FillCircle(at, unit * 0.12f, Color{1.0f, 1.0f, 0.85f, alpha});
  }
}

// As k goes from 0 to 1 the disc grows from 0.3 to 1.0 units and the ring from 0.4 to 1.4, while
// both fade out completely.
void Impact(ui::DrawContext& dc, Vec2 target, float k, float unit, float alpha) {
  dc.FillCircle(target, unit * (0.3f + 0.7f * k), Color{1.0f, 0.6f, 0.2f, (1.0f - k) * 0.8f * alpha});
  dc.StrokeCircle(target, unit * (0.4f + 1.0f * k), unit * 0.08f, Color{1.0f, 0.9f, 0.6f, (1.0f - k) * alpha});
}

void Portal(ui::DrawContext& dc, Vec2 c, float unit, int grade, double now, float alpha) {
  const Color col = sui::GradeColor(grade);
  dc.FillCircle(c, unit * 1.3f, Color{0.02f, 0.0f, 0.08f, 0.75f * alpha});
  for (int i = 0; i < 5; ++i) {
    // The radii run from 0.35 to 1.23 units, so the outermost ring still lies within the dark disc
    // of 1.3.
    const float r = unit * (0.35f + 0.22f * static_cast<float>(i));
    dc.StrokeCircle(c, r, unit * 0.07f, col.Faded((0.9f - 0.15f * static_cast<float>(i)) * alpha));
  }
  for (int i = 0; i < 8; ++i) {
    // Eight sparks, 45 degrees apart, circle at 3 radians a second, roughly one turn in 2.1
    // seconds. The angle comes straight from the clock, so no state is kept between frames.
    const float a = static_cast<float>(now) * 3.0f + static_cast<float>(i) * kPi / 4.0f;
    const Vec2 p{c.x + std::cos(a) * unit * 1.1f, c.y + std::sin(a) * unit * 0.55f};
    dc.FillCircle(p, unit * 0.09f, col.Faded(alpha));
  }
}

// Point-in-polygon for the icon shapes, in [0, 1) sprite coordinates.
bool Inside(float x, float y, std::initializer_list<Vec2> poly) {
  bool in = false;
  const Vec2* pts = poly.begin();
  const std::size_t n = poly.size();
  // Even-odd rule: each edge crossed to the right of the point flips the result. j trails i and
  // starts at the last vertex, which closes the polygon.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    // Using the same strict comparison for both ends counts a shared vertex once and skips
    // horizontal edges, so the division below never has a zero divisor.
    if ((pts[i].y > y) != (pts[j].y > y) &&
        x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      in = !in;
  }
  return in;
}

ui::SpriteImage Icon(Color top, Color bottom, const std::function<bool(float, float)>& mark) {
  return ui::Rasterize(64, 64, [&](float x, float y) {
    const float d = std::hypot(x - 0.5f, y - 0.5f);
    // The order of tests sets the layering: the disc cuts everything off, the white mark covers
    // the rim, and the vertical gradient fills what is left.
    if (d > 0.47f) return Color::Clear();
    if (mark(x, y)) return Color::White();
    if (d > 0.42f) return Color{0.1f, 0.08f, 0.1f, 1.0f};
    return Color{top.r + (bottom.r - top.r) * y, top.g + (bottom.g - top.g) * y, top.b + (bottom.b - top.b) * y, 1.0f};
  });
}

}  // namespace

// Detects a tween's start by a change in its restart count, and takes the time of the draw that
// first sees it. The -100 returned for a missing or stopped tween puts the start so far back that
// the callers' windows of 2 seconds or less read as over. Each tween needs a Tracked of its own.
double SkillView::StartOf(const platform::World& world, const char* name, Tracked& t, double now) {
  const GameObject* o = world.FindAny(name);
  const auto* a = o ? o->GetComponent<platform::OneShotAnimation>() : nullptr;
  if (a == nullptr) return -100.0;
  if (a->Restarts() != t.restarts) {
    // The first look at a tween already played starts nothing.
    if (t.restarts >= 0) t.start = now;
    t.restarts = a->Restarts();
  }
  return a->Playing() ? t.start : -100.0;
}

// Must run before Draw in a frame: it sets the shaking flag that Draw carries over, and returns
// the rect that the field and the effects share.
Rect SkillView::Shaken(const platform::World& world, const Rect& area) {
  const double now = world.Time().time;
  const double start = StartOf(world, sui::kSkillCameraShake, shake_, now);
  const double t = now - start;
  stats_.shaking = t >= 0.0 && t < sui::kCameraShakeSeconds;
  if (!stats_.shaking) return area;
  // A rumble that builds for the first second and dies away after the quake lands.
  const float k = static_cast<float>(t < 1.0 ? t : std::max(0.0, (sui::kCameraShakeSeconds - t) / 0.6));
  const float amp = area.w * 0.012f * k;
  const float ft = static_cast<float>(t);
  // Only the position moves, by at most 1.2% of the width sideways and 70% of that vertically. The
  // size stays, so the world scale doesn't flicker.
  return {area.x + amp * std::sin(ft * 61.0f), area.y + amp * 0.7f * std::sin(ft * 47.0f + 1.3f), area.w, area.h};
}

void SkillView::Draw(ui::DrawContext& dc, const platform::World& world, const Rect& area, float alpha) {
  // The other figures are counted afresh per frame, but this one was already set by Shaken and
  // must survive the reset.
  const bool shaking = stats_.shaking;
  stats_ = {};
  stats_.shaking = shaking;
  const double now = world.Time().time;
  const FieldMap map(area);
  // Cracks, meteors and chests can reach beyond the field; the clip cuts them off until PopClip at
  // the end.
  dc.PushClip(area);

  stats_.quakeGrade = TopActive(world, sui::EarthQuakeEFName);
  if (stats_.quakeGrade >= 0) Cracks(dc, area, stats_.quakeGrade, alpha);

  // The shower darkens the sky; every strike sends a meteor onto each block.
  if (ActiveSelf(world, sui::kMeteoEF)) dc.FillRoundedRect(area, 0.0f, Color{0.35f, 0.05f, 0.0f, 0.25f * alpha}, Color::Clear());
  const double strike = StartOf(world, sui::kMeteoStrikeEF, strike_, now);
  const float ts = static_cast<float>((now - strike) / sui::kMeteoStrikeSeconds);
  if (ts >= 0.0f && ts < 1.0f) {
    const auto blocks = BlockPositions(world);
    const float fall = 0.6f;  // the share of the strike spent falling; the rest is the blast
    int i = 0;
    for (const platform::Vec3& p : blocks) {
      const Vec2 target = map.ToScreen(p);
      // Each block's meteor is shifted by up to 0.075 of the fall so they don't land in step: at
      // ts = 0.3, t lies between 0.425 and 0.575.
      const float t = std::clamp(ts / fall + (Hash(i++) - 0.5f) * 0.15f, 0.0f, 1.0f);
      if (t < 1.0f) Meteor(dc, target, t, map.unit, Color{1.0f, 0.45f, 0.1f, 1.0f}, alpha);
      else Impact(dc, target, (ts - fall) / (1.0f - fall), map.unit, alpha);
      ++stats_.meteors;
    }
  }

  // The skip: the floor goes dark, the portal opens at the camp, chests rain down.
  const double fade = StartOf(world, sui::kSkipDarkFade, fade_, now);
  const double tf = (now - fade) / sui::kSkipDarkFadeSeconds;
  if (tf >= 0.0 && tf < 1.0) {
    stats_.darkFade = true;
    // Darkness peaks at 30% of the fade, where both branches give 1, then lifts more slowly. At tf
    // = 0.65, k is 0.5 and the black is 40% opaque.
    const float k = static_cast<float>(tf < 0.3 ? tf / 0.3 : (1.0 - tf) / 0.7);
    dc.FillRect(area, Color{0.0f, 0.0f, 0.04f, 0.8f * k * alpha});
  }
  stats_.portalGrade = TopActive(world, sui::SkipPortalEFName);
  if (stats_.portalGrade >= 0) {
    // The manager's homeTf takes precedence over an object named "Home"; with neither, the portal
    // opens at a fixed point a little below the middle.
    const GameObject* home = world.FindAny("Home");
    const MineManager* mnm = world.FindComponent<MineManager>("MineManager");
    if (mnm != nullptr)
      if (const GameObject* h = mnm->homeTf.Get()) home = h;
    const Vec2 c = home ? map.ToScreen(home->WorldPosition()) : Vec2{area.x + area.w * 0.5f, area.y + area.h * 0.55f};
    Portal(dc, c, map.unit, stats_.portalGrade, now, alpha);
  }
  const double shower = StartOf(world, sui::kSkipChestShowerEF, chests_, now);
  // The shower borrows the dark fade's length, so changing that constant also changes how fast the
  // chests fall.
  const double tc = (now - shower) / sui::kSkipDarkFadeSeconds;
  if (tc >= 0.0 && tc < 1.0) {
    for (int i = 0; i < 16; ++i) {
      const float x = area.x + area.w * (0.08f + 0.84f * Hash(i * 3 + 5));
      // Chests start up to 0.3 heights above the field and end between 1.0 and 1.3 heights down,
      // so each has left the field when the shower ends.
      const float y = area.y + area.h * static_cast<float>(tc * 1.3 - 0.3 * Hash(i * 3 + 6));
      const float s = map.unit * 0.7f;
      // Of the 16 chests every fourth is a treasure chest, making 4 against 12 ore chests. The
      // number is fixed and doesn't depend on the reward.
      dc.DrawSprite(i % 4 == 0 ? "TREASURE_CHEST" : "ORE_CHEST", {x - s * 0.5f, y - s * 0.5f, s, s}, Color::White().Faded(alpha));
      ++stats_.chests;
    }
  }
  dc.PopClip();
}

void RegisterSkillArt(ui::SpriteLibrary& lib) {
  lib.Add(sui::CateIconSprite(SkillCate::Attack), Icon(Rgb(255, 140, 60), Rgb(190, 40, 30), [](float x, float y) {
            return Inside(x, y, {{0.56f, 0.14f}, {0.30f, 0.54f}, {0.47f, 0.54f}, {0.40f, 0.86f}, {0.72f, 0.42f},
                                 {0.54f, 0.42f}, {0.64f, 0.14f}});
          }));
  lib.Add(sui::CateIconSprite(SkillCate::Buff), Icon(Rgb(120, 230, 120), Rgb(30, 130, 60), [](float x, float y) {
            // One chevron shape drawn twice, the second 0.28 lower.
            auto chevron = [x, y](float top) {
              return Inside(x, y, {{0.5f, top}, {0.78f, top + 0.24f}, {0.66f, top + 0.32f}, {0.5f, top + 0.16f},
                                   {0.34f, top + 0.32f}, {0.22f, top + 0.24f}});
            };
            return chevron(0.16f) || chevron(0.44f);
          }));
  lib.Add(sui::CateIconSprite(SkillCate::Skip), Icon(Rgb(110, 160, 255), Rgb(40, 60, 170), [](float x, float y) {
            // Dividing y by 0.45 flattens the circle into an ellipse, a portal seen at an angle,
            // with the arrow's tip ending inside it.
            const float d = std::hypot((x - 0.5f) / 1.0f, (y - 0.62f) / 0.45f);
            const bool ring = d > 0.26f && d < 0.34f;
            const bool arrow = Inside(x, y, {{0.44f, 0.14f}, {0.56f, 0.14f}, {0.56f, 0.42f}, {0.66f, 0.42f},
                                             {0.5f, 0.6f}, {0.34f, 0.42f}, {0.44f, 0.42f}});
            return ring || arrow;
          }));
}

GameSceneSettings WithSkillView(GameSceneSettings settings) {
  // A static initialiser runs once per process, so wrapping settings again doesn't rasterise the
  // icons again.
  static const bool artRegistered = [] {
    RegisterSkillArt(ui::SpriteLibrary::Shared());
    return true;
  }();
  (void)artRegistered;
  // The previous drawer is copied before the field is overwritten; the new one calls it to paint
  // the floor under the effects.
  auto inner = settings.fieldDrawer;
  // Held by shared pointer so that copies of the drawer work on the same tween state.
  auto view = std::make_shared<SkillView>();
  auto node = std::make_shared<const GameObject*>(nullptr);
  settings.fieldDrawer = [inner, view, node](platform::World& world, ui::DrawContext& dc, const Rect& r, float alpha) {
    // A new field node means a new scene: the effects in flight are forgotten.
    const GameObject* hook = world.FindAny(kFieldViewName);
    // Restart counts remembered from an old scene would differ from the new tweens' counts and
    // pass for fresh starts. The stored pointer is only compared, never followed.
    if (hook != *node) {
      *view = SkillView{};
      *node = hook;
    }
    // Shaken comes first because both draws need its rect; the effects come last so that they lie
    // over the field.
    const Rect shaken = view->Shaken(world, r);
    if (inner) inner(world, dc, shaken, alpha);
    view->Draw(dc, world, shaken, alpha);
  };
  return settings;
}

}  // namespace dd::game

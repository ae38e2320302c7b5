// Drawing the ore field from the scene's state.
#include "game/view/field_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/enums.h"
#include "game/game_effect_manager.h"
#include "game/mining_controller.h"
#include "game/ore.h"
#include "game/ui_manager.h"
#include "game/view/art_palette.h"
#include "game/view/game_art.h"
#include "platform/sprite.h"

namespace dd::game::view {

namespace {

using platform::GameObject;
using Pose = platform::CharacterAnimator::Pose;

constexpr float kPi = 3.14159265f;
// Drawn sizes in world units.
constexpr float kBlockDraw = 1.2f;    // the block sprite (its art leaves a margin round the rock)
constexpr float kMinerDraw = 0.95f;   // the miner sprite, square
constexpr float kHomeDraw = 2.1f;
// Both lengths are in seconds on world.Time().time, which Draw hands round as now. A burst or
// damage number divides its age by one of them to get a progress t, and stops drawing at t = 1.
constexpr double kBurstSeconds = 0.8;
constexpr double kDamageSeconds = 1.0;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

// Advances the caller's seed in place, so each call yields the next number of a repeatable
// sequence. The low 8 bits are dropped and the remaining 24 divided by 2^24, which a float holds
// exactly, so the result is at least 0 and below 1.
float Rand(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return static_cast<float>((s >> 8) & 0xFFFFFFu) / 16777216.0f;
}

// Turns an object's address and a salt into a steady value in [0, 1). Nothing is stored: the same
// object and salt give the same value on every frame, so motion derived from it doesn't jitter,
// while another salt gives an unrelated value for the same object. Addresses differ between runs,
// so these values do too.
float Hash01(const void* p, int salt) {
  auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) ^ (static_cast<std::uint64_t>(salt) * 0x9E3779B97F4A7C15ull);
  v ^= v >> 33;
  v *= 0xff51afd7ed558ccdull;
  v ^= v >> 33;
  return static_cast<float>(v & 0xFFFFFF) / 16777216.0f;
}

// Long counts shortened for the small bars: 12345 -> "12.3K", 49999984 -> "50.0M".
std::string Compact(const std::string& text) {
  // Text of up to four characters, or holding anything but digits, is returned unchanged, so
  // std::stod below only meets plain digit strings.
  if (text.size() <= 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return text;
  double v = std::stod(text);
  const char* unit = "K";
  double d = 1e3;
  if (v >= 1e9) {
    unit = "B";
    d = 1e9;
  } else if (v >= 1e6) {
    unit = "M";
    d = 1e6;
  }
  char buf[32];
  // The decimal goes once the scaled value reaches 100, which keeps the label short: 99500 gives
  // "99.5K", while 123456 gives "123K".
  std::snprintf(buf, sizeof buf, v / d >= 100 ? "%.0f%s" : "%.1f%s", v / d, unit);
  return buf;
}

// Fading effects draw with their alpha in twelfths: renderers that bake tints into cached
// textures then reuse a dozen copies instead of making a new one for every frame's alpha.
void Sprite(ui::DrawContext& dc, std::string_view name, const ui::Rect& r, Color c, bool flipX = false) {
  c.a = std::round(std::clamp(c.a, 0.0f, 1.0f) * 12.0f) / 12.0f;
  // Alphas below 1/24 have been rounded to zero by now, so the tail of a fade costs no draw call:
  // 0.04 * 12 = 0.48 rounds to 0.
  if (c.a <= 0.0f) return;
  dc.DrawSprite(name, r, c, flipX, false);
}

ui::Rect CenteredRect(ui::Vec2 c, float w, float h) { return {c.x - w * 0.5f, c.y - h * 0.5f, w, h}; }

// The kind of ore a break effect stands for, from its pool object's name (8: the chest).
int BurstKind(const std::string& name) {
  if (name.rfind("TreasureBrokenEF", 0) == 0) return 8;
  // The prefix is 11 characters long, so name[11] is the character right after it: "OreBrokenEF3"
  // gives '3' - '1' = 2. The size test guards that index, the clamp keeps the result within 0 to
  // 7, and other names fall through to -1, which DrawBreakBursts skips.
  if (name.rfind("OreBrokenEF", 0) == 0 && name.size() > 11) return std::clamp(name[11] - '1', 0, 7);
  return -1;
}

const GameObject* ActiveObject(const platform::World& world, const char* name) { return world.Find(name); }

// The limits belong to the lower band: a fraction of exactly 0.3 is already red.
Color HpColor(float f) {
  if (f > 0.6f) return Rgb(92, 214, 96);
  if (f > 0.3f) return Rgb(250, 204, 60);
  return Rgb(240, 72, 60);
}

// A slider whose range is empty or reversed reads as 0, which avoids a division by zero.
float SliderFraction(const ui::Slider& s) {
  float span = s.maxValue - s.minValue;
  return span > 0 ? Clamp01((s.Value() - s.minValue) / span) : 0.0f;
}

// At fraction 0 only the dark backing is drawn. Anything above 0 shows at least one step: 0.01 *
// 24 rounds to 0 and is raised to 1, giving 1/24 of the width. The fill is also kept at least as
// wide as it is high, so its round ends fit.
void Bar(ui::DrawContext& dc, const ui::Rect& r, float fraction, Color fill, float alpha) {
  float rad = r.h * 0.5f;
  dc.FillRoundedRect(r.Inset(-1.0f), rad + 1.0f, Rgb(16, 12, 18).Faded(0.85f * alpha), Rgb(16, 12, 18).Faded(0.85f * alpha));
  if (fraction > 0.0f) {
    // In 24 steps, so that the rounded fills come from a handful of cached shapes.
    float stepped = std::max(1.0f, std::round(Clamp01(fraction) * 24.0f)) / 24.0f;
    ui::Rect f{r.x, r.y, std::max(r.h, r.w * stepped), r.h};
    dc.FillRoundedRect(f, rad, Mix(fill, Color::White(), 0.35f).Faded(alpha), fill.Faded(alpha));
  }
}

}  // namespace

// Forgets what was remembered about world objects, whose addresses are the map keys. The -1
// counters mean "no baseline yet": the next draw adopts the current count instead of taking it for
// a new play. The random seed and the mask handle are kept.
void FieldView::Reset() {
  miners_.clear();
  effects_.clear();
  hits_.clear();
  numbers_.clear();
  particles_.clear();
  attractionPlays_.clear();
  chestPlays_ = -1;
  cutoutRestarts_ = -1;
}

// World y grows upwards and screen y downwards, hence the swapped subtraction. The result depends
// on origin_ and unit_, which Draw sets before it calls any of the drawing steps.
ui::Vec2 FieldView::ToScreen(platform::Vec3 p) const {
  return {origin_.x + (p.x - kWorldLeft) * unit_, origin_.y + (kWorldTop - p.y) * unit_};
}

// The hook keeps this view's pointer and a reference to the world, so both must outlive the hook
// or its onDraw must be replaced first.
void FieldView::Attach(ui::DrawHook& hook, const platform::World& world) {
  hook.onDraw = [this, &world](ui::DrawContext& dc, const ui::Rect& rect, float alpha) { Draw(dc, world, rect, alpha); };
}

// Computes the frame's layout, then paints from back to front; the order of the calls is the
// stacking order. The steps up to the transition are clipped to the area. The layout members must
// be set first, since ToScreen and the later steps read them.
void FieldView::Draw(ui::DrawContext& dc, const platform::World& world, const ui::Rect& area, float alpha) {
  stats_ = {};
  area_ = area;
  float ww = kWorldRight - kWorldLeft, wh = kWorldTop - kWorldBottom;
  // Pixels per world unit, taken from the tighter axis so that the whole field fits undistorted.
  // The lower bound keeps it positive when the area is empty.
  unit_ = std::max(0.001f, std::min(area.w / ww, area.h / wh));
  // Spare height goes mostly above the field, where the run's top bar lies over it.
  origin_ = {area.x + (area.w - ww * unit_) * 0.5f, area.y + (area.h - wh * unit_) * 0.7f};
  double now = world.Time().time;
  // Flying ore runs on the unscaled clock, while the effects on the field use now.
  double realNow = world.Time().unscaledTime;

  dc.PushClip(area);
  DrawBackdrop(dc, world, area, alpha);
  DrawHome(dc, world, alpha);
  DrawBlocksAndMiners(dc, world, alpha, now);
  DrawBreakBursts(dc, world, alpha, now);
  DrawDamageNumbers(dc, world, alpha, now);
  DrawTransition(dc, world, area, alpha, now);
  dc.PopClip();
  // Ore flies out of the field to the top bar, over whatever is drawn there.
  SpawnFlyingOre(world, realNow);
  DrawParticles(dc, alpha, now, realNow);
}

void FieldView::DrawBackdrop(ui::DrawContext& dc, const platform::World& world, const ui::Rect& area, float alpha) {
  dc.FillRect(area, Rgb(14, 10, 16).Faded(alpha));
  // The first tile map with a visible, named sprite is taken as the floor and the search ends
  // there; the dark fill above remains if none is found.
  for (int i = 0; i < Enum::RSC_CNT; ++i) {
    const GameObject* map = ActiveObject(world, ("StageTileMap" + std::to_string(i)).c_str());
    if (map == nullptr) continue;
    const auto* spr = map->GetComponent<platform::SpriteRenderer>();
    if (spr == nullptr || !spr->visible || spr->sprite.empty()) continue;
    // The floor covers the area, keeping its proportions.
    float aspect = ui::SpriteLibrary::Shared().Aspect(spr->sprite);
    // The width is fitted first, and the height takes over if that leaves a gap. In a 100 by 200
    // area with aspect 1, the floor starts as 100 by 100 and becomes 200 by 200; the clip cuts the
    // overhang.
    float w = area.w, h = area.w / aspect;
    if (h < area.h) {
      h = area.h;
      w = h * aspect;
    }
    Sprite(dc, spr->sprite, CenteredRect(area.Center(), w, h), Color::White().Faded(alpha));
    stats_.backdrop = true;
    break;
  }
}

void FieldView::DrawHome(ui::DrawContext& dc, const platform::World& world, float alpha) {
  const GameObject* home = ActiveObject(world, "Home");
  if (home == nullptr) return;
  ui::Vec2 p = ToScreen(home->WorldPosition());
  float s = kHomeDraw * unit_;
  // The camp's warm light on the floor, then the entrance with its foot at the home point.
  Sprite(dc, fx::kGlow, CenteredRect({p.x, p.y}, s * 1.6f, s * 0.9f), Rgb(255, 200, 110).Faded(0.35f * alpha));
  // The home point lies 78% of the way down the sprite, so the picture's foot reaches a little
  // below it.
  Sprite(dc, fx::kHome, {p.x - s * 0.5f, p.y - s * 0.78f, s, s}, Color::White().Faded(alpha));
}

// Gathers blocks and miners into one list, sorts it by depth and draws it in a single pass. Bars
// are only collected on the way and drawn afterwards. Along the way it updates the hit and pose
// states kept between frames, and adds sparks and dust to particles_ for DrawParticles to draw
// later in the frame.
void FieldView::DrawBlocksAndMiners(ui::DrawContext& dc, const platform::World& world, float alpha, double now) {
  struct Item {
    float y;
    const GameObject* obj;
    bool miner;
  };
  std::vector<Item> items;
  if (const GameObject* blocks = ActiveObject(world, "OreGroup"))
    for (const auto& c : blocks->Children())
      if (c->ActiveSelf() && !c->IsDestroyed() && c->GetComponent<Ore>()) items.push_back({c->WorldPosition().y, c.get(), false});
  if (const GameObject* crew = ActiveObject(world, "WorkerGroup"))
    for (const auto& c : crew->Children())
      if (c->ActiveSelf() && !c->IsDestroyed() && c->GetComponent<MiningController>())
        items.push_back({c->WorldPosition().y, c.get(), true});
  // Farther (higher) things first, so that lower ones stand in front; blocks before miners on a tie.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.y != b.y) return a.y > b.y;
    return !a.miner && b.miner;
  });

  // Marks every remembered entry as unseen; the loop marks those it draws, and the erase_if calls
  // at the end drop the rest. Without this the maps would keep entries for objects that are gone.
  for (auto& [k, st] : miners_) st.seen = false;
  for (auto& [k, st] : hits_) st.seen = false;
  std::vector<std::pair<const GameObject*, const Ore*>> bars;
  std::vector<const MiningController*> bags;
  auto& lib = ui::SpriteLibrary::Shared();

  for (const Item& it : items) {
    ui::Vec2 p = ToScreen(it.obj->WorldPosition());
    if (!it.miner) {
      const Ore* ore = it.obj->GetComponent<Ore>();
      const auto* spr = ore->spr.Get();
      // A hidden block leaves its hit entry unmarked, so the entry is dropped and the block takes
      // a fresh baseline when it shows again.
      if (spr == nullptr || !spr->visible) continue;
      ++stats_.blocks;
      float s = kBlockDraw * unit_;
      // A struck block shakes and flashes for a moment.
      EffectState& hit = hits_[it.obj];
      hit.seen = true;
      float shake = 0.0f, flash = 0.0f;
      if (const auto* h = ore->hitEF.Get()) {
        int r = static_cast<int>(h->Restarts());
        // A negative count means this block has no baseline yet. Adopting the current value keeps
        // strikes from before it came into view from setting off a flash; only a later change of
        // the counter does.
        if (hit.restarts < 0) hit.restarts = r;
        if (r != hit.restarts) {
          hit.restarts = r;
          hit.start = now;
          hit.active = true;
        }
        if (hit.active) {
          float t = static_cast<float>((now - hit.start) / 0.18);
          if (t >= 1.0f) hit.active = false;
          else {
            // A sine swing under a falling envelope: it reaches at most 0.05 world units and dies
            // out at t = 1, after 0.18 seconds.
            shake = std::sin(t * 30.0f) * (1.0f - t) * 0.05f * unit_;
            flash = 1.0f - t;
          }
        }
      }
      ui::Rect r = CenteredRect({p.x + shake, p.y - 0.05f * unit_}, s, s);
      Sprite(dc, spr->sprite, r, spr->color.Faded(alpha), spr->flipX);
      if (flash > 0.0f) Sprite(dc, fx::kGlow, r.Inset(s * 0.12f), Color::White().Faded(0.45f * flash * alpha));
      if (ore->IsTreasureChest()) {
        // A glint travelling over the chest now and then.
        float t = static_cast<float>(std::fmod(now + Hash01(it.obj, 1) * 3.0, 3.0));
        // The cycle lasts 3 seconds, shifted per chest so that they don't glint together. During
        // the first half second t runs from 0 to 0.5, carrying the spark from 25% to 75% of the
        // width while the half sine fades it in and out.
        if (t < 0.5f)
          Sprite(dc, fx::kSpark, CenteredRect({r.x + r.w * (0.25f + t), r.y + r.h * 0.3f}, s * 0.25f, s * 0.25f),
                        Color::White().Faded(std::sin(t / 0.5f * kPi) * alpha));
      }
      if (const auto* bar = ore->HpSlider.Get(); bar && bar->Visible()) bars.push_back({it.obj, ore});
      continue;
    }

    const MiningController* m = it.obj->GetComponent<MiningController>();
    const auto* spr = m->spr.Get();
    // When the controller holds no renderer, the one on the object itself is used.
    if (spr == nullptr) spr = it.obj->GetComponent<platform::SpriteRenderer>();
    if (spr == nullptr || !spr->visible || spr->sprite.empty()) continue;
    ++stats_.miners;
    MinerState& st = miners_[it.obj];
    st.seen = true;
    const auto* anim = it.obj->GetComponent<platform::CharacterAnimator>();
    Pose pose = anim ? anim->CurrentPose() : Pose::Idle;
    std::int64_t plays = anim ? anim->PlayCount() : 0;
    // The play count is compared as well as the pose, so a second strike straight after the first
    // restarts the animation and throws sparks again even though the pose is unchanged.
    if (plays != st.plays || static_cast<int>(pose) != st.pose) {
      st.plays = plays;
      st.pose = static_cast<int>(pose);
      st.poseStart = now;
      if (pose == Pose::Strike) {
        // Chips fly where the pick meets the rock.
        float dir = spr->flipX ? -1.0f : 1.0f;
        ui::Vec2 tip{p.x + dir * 0.3f * unit_, p.y - 0.85f * unit_};
        for (int i = 0; i < 4; ++i) {
          Particle sp;
          sp.kind = Particle::Kind::Spark;
          sp.from = tip;
          // Screen y points down, so -kPi / 2 is straight up; the random term spreads the sparks
          // up to 1.1 radians to either side.
          float a = -kPi * 0.5f + (Rand(seed_) - 0.5f) * 2.2f;
          sp.to = {tip.x + std::cos(a) * 0.45f * unit_, tip.y + std::sin(a) * 0.35f * unit_};
          sp.start = now;
          sp.life = 0.22 + 0.1 * Rand(seed_);
          particles_.push_back(sp);
        }
      }
    }
    double t = now - st.poseStart;
    int frame = 0;
    // The frame number comes from the time since the pose began. Run steps 10 times a second
    // through 4 frames, so t = 0.35 shows frame 3. Strike doesn't loop: it shows frame 1 for 0.12
    // seconds, then rests on frame 0.
    switch (pose) {
      case Pose::Idle: frame = static_cast<int>(t * 2.0) % 2; break;
      case Pose::Run: frame = static_cast<int>(t * 10.0) % 4; break;
      case Pose::Crawl: frame = static_cast<int>(t * 6.0) % 4; break;
      case Pose::Strike: frame = t < 0.12 ? 1 : 0; break;
      case Pose::Death: frame = 0; break;
    }
    // Leaves at least 0.14 seconds between puffs whatever the frame rate. While game time stands
    // still, no further puff is added.
    if (anim && anim->DustOn() && now >= st.nextDust) {
      st.nextDust = now + 0.14;
      Particle d;
      d.kind = Particle::Kind::Dust;
      float back = spr->flipX ? 1.0f : -1.0f;
      d.from = {p.x + back * 0.15f * unit_, p.y - 0.05f * unit_};
      d.to = {d.from.x + back * 0.25f * unit_, d.from.y - 0.2f * unit_};
      d.start = now;
      d.life = 0.45;
      particles_.push_back(d);
    }

    float s = kMinerDraw * unit_;
    int grade = ToInt(m->Grade);
    const GradeLook& gl = GradeLookOf(grade);
    ui::Vec2 feet = p;
    Sprite(dc, fx::kShadow, CenteredRect({feet.x, feet.y}, s * 0.8f, s * 0.28f), Color::White().Faded(alpha));
    // Legends and myths stand in a slow pulse of their grade's light.
    if (grade >= ToInt(Enum::GRADE::LEGEND)) {
      // The pulse swings between 0.3 and 0.8, halved again when drawn. The hash shifts its phase
      // so that neighbours don't throb in step.
      float pulse = 0.55f + 0.25f * std::sin(static_cast<float>(now) * 3.0f + Hash01(it.obj, 2) * 6.0f);
      Sprite(dc, fx::kGlow, CenteredRect({feet.x, feet.y - s * 0.35f}, s * 1.5f, s * 1.4f), gl.main.Faded(pulse * 0.5f * alpha));
    }
    // Buff flames: behind the body, one tongue on either side and one above.
    int flameGrade = -1;
    // The loop doesn't stop at the first active flame, so the highest active index wins. That
    // index doubles as the grade whose colours tint the fire.
    for (std::size_t i = 0; i < m->buffFireEFArr.size(); ++i)
      if (const GameObject* f = m->buffFireEFArr[i].Get(); f && f->ActiveSelf()) flameGrade = static_cast<int>(i);
    if (flameGrade >= 0) {
      ++stats_.flames;
      const GradeLook& fl = GradeLookOf(flameGrade);
      int ff = static_cast<int>(now * 12.0 + Hash01(it.obj, 3) * 4.0);
      Sprite(dc, fx::kGlow, CenteredRect({feet.x, feet.y - s * 0.45f}, s * 1.6f, s * 1.6f), fl.main.Faded(0.45f * alpha));
      for (int k = 0; k < 3; ++k) {
        float ox = (static_cast<float>(k) - 1.0f) * s * 0.32f;
        float fh = s * (k == 1 ? 1.05f : 0.8f);
        // Adding k gives the three tongues different frames of the same cycle, so they don't
        // flicker as one.
        std::string name = std::string(fx::kFlame) + std::to_string((ff + k) % fx::kFlameFrames);
        Sprite(dc, name, {feet.x + ox - fh * 0.33f, feet.y - fh - s * 0.05f, fh * 0.66f, fh}, Mix(fl.main, fl.light, 0.3f).Faded(0.85f * alpha));
      }
    }
    std::string frameName = MinerFrameSprite(spr->sprite, pose, frame);
    // If the library has no sprite for this pose and frame, the renderer's own sprite is drawn
    // instead.
    if (!lib.Has(frameName)) frameName = spr->sprite;
    Sprite(dc, frameName, {feet.x - s * 0.5f, feet.y - s, s, s}, spr->color.Faded(alpha), spr->flipX);
    // A fainter tongue goes over the body, after the miner's sprite, so that the fire seems to
    // surround him.
    if (flameGrade >= 0) {
      std::string name = std::string(fx::kFlame) + std::to_string((static_cast<int>(now * 12.0) + 2) % fx::kFlameFrames);
      float fh = s * 0.6f;
      Sprite(dc, name, {feet.x - fh * 0.3f, feet.y - fh, fh * 0.6f, fh}, GradeLookOf(flameGrade).light.Faded(0.4f * alpha));
    }
    // Grade mark: a gem over the helmet from rare up.
    if (grade >= ToInt(Enum::GRADE::RARE) && pose != Pose::Death) {
      float bob = std::sin(static_cast<float>(now) * 4.0f + Hash01(it.obj, 4) * 6.0f) * 0.03f * unit_;
      float gs = s * (grade >= ToInt(Enum::GRADE::LEGEND) ? 0.3f : 0.24f);
      Sprite(dc, fx::kGradeGem, CenteredRect({feet.x, feet.y - s * 1.08f + bob}, gs, gs), gl.main.Faded(alpha));
    }
    // A controller is queued only while its bag slider exists and is visible, which is why the
    // later loop reads the slider without testing it again.
    if (const auto* bag = m->bagStorageSlider.Get(); bag && bag->Visible()) bags.push_back(m);
  }

  // Bars over everything on the field, so that none hides behind a neighbour.
  for (const auto& [obj, ore] : bars) {
    ++stats_.hpBars;
    ui::Vec2 p = ToScreen(obj->WorldPosition());
    float f = SliderFraction(*ore->HpSlider.Get());
    ui::Rect r = CenteredRect({p.x, p.y - 0.58f * unit_}, 0.86f * unit_, 0.15f * unit_);
    Bar(dc, r, f, HpColor(f), alpha);
    if (const auto* txt = ore->HpSliderTxt.Get(); txt && !txt->GetText().empty()) {
      ui::TextStyle ts;
      ts.size = std::max(8.0f, 0.17f * unit_);
      ts.bold = true;
      ts.color = Color::White().Faded(alpha);
      ts.shadow = Rgb(0, 0, 0, 200);
      ts.wrap = false;
      ts.rich = false;
      // The negative insets widen the text box by 0.1 units above and below. The bar is only 0.15
      // units high and the text 0.17 or more, so it wouldn't fit in the bar's own rectangle.
      dc.DrawText(Compact(txt->GetText()), r.Inset(0, -0.1f * unit_, 0, -0.1f * unit_), ts);
    }
  }
  for (const MiningController* m : bags) {
    ++stats_.bagBars;
    ui::Vec2 p = ToScreen(m->gameObject().WorldPosition());
    float f = SliderFraction(*m->bagStorageSlider.Get());
    // The miner's sprite stands on p, so subtracting its drawn height puts the bag bar just above
    // the helmet.
    ui::Rect r = CenteredRect({p.x, p.y - kMinerDraw * unit_ - 0.08f * unit_}, 0.6f * unit_, 0.09f * unit_);
    Bar(dc, r, f, OreLookOf(ToInt(m->targetOreType)).gem, alpha);
  }

  // This has to come after the drawing loop, which sets the seen marks it relies on.
  std::erase_if(miners_, [](const auto& kv) { return !kv.second.seen; });
  std::erase_if(hits_, [](const auto& kv) { return !kv.second.seen; });
}

// Finds bursts by watching the pooled effect objects: a change from inactive to active starts one,
// and its age then drives the whole picture. No particles are stored; every piece is recomputed
// each frame from its hash and the elapsed time.
void FieldView::DrawBreakBursts(ui::DrawContext& dc, const platform::World& world, float alpha, double now) {
  const GameObject* mgr = ActiveObject(world, "GameEffectManager");
  for (auto& [k, st] : effects_) st.seen = false;
  if (mgr == nullptr) return;
  for (const auto& c : mgr->Children()) {
    int kind = BurstKind(c->Name());
    if (kind < 0) continue;
    EffectState& st = effects_[c.get()];
    // Inactive objects are marked and remembered too. Otherwise their entry would be dropped, and
    // the switch back to active couldn't be told from an effect already running.
    st.seen = true;
    bool active = c->ActiveSelf();
    if (active && !st.active) st.start = now;
    st.active = active;
    if (!active) continue;
    float t = static_cast<float>((now - st.start) / kBurstSeconds);
    if (t >= 1.0f) continue;
    ++stats_.breakBursts;
    ui::Vec2 p = ToScreen(c->WorldPosition());
    const OreLook& look = OreLookOf(kind);
    // A flash, then rock chunks and gem shards thrown out and falling.
    if (t < 0.25f) {
      float k = 1.0f - t / 0.25f;
      Sprite(dc, fx::kGlow, CenteredRect(p, unit_ * (1.4f + t * 5.0f), unit_ * (1.4f + t * 5.0f)),
                    Mix(look.light, Color::White(), 0.5f).Faded(k * 0.8f * alpha));
    }
    // Pieces stay opaque until t = 0.55, then fade evenly to nothing at t = 1.
    float fade = 1.0f - Clamp01((t - 0.55f) / 0.45f);
    for (int i = 0; i < 12; ++i) {
      // Each of the 12 pieces gets its own 30-degree sector and a random place within it, so the
      // ring looks uneven but has no large gaps.
      float a = (static_cast<float>(i) + Hash01(c.get(), i)) / 12.0f * 2.0f * kPi;
      float speed = (0.9f + 0.9f * Hash01(c.get(), i + 20)) * unit_;
      float tt = static_cast<float>(now - st.start);
      float x = p.x + std::cos(a) * speed * EaseOut(Clamp01(t * 2.2f));
      // The outward push ends when t * 2.2 reaches 1, about 0.36 seconds in, while the fall grows
      // with the square of the elapsed seconds. Pieces therefore fly out first and then drop, by
      // about 1.4 units at the end of the burst.
      float y = p.y + std::sin(a) * speed * 0.7f * EaseOut(Clamp01(t * 2.2f)) + 2.2f * unit_ * tt * tt;
      float sz = unit_ * (i % 3 == 0 ? 0.32f : 0.24f) * (1.0f - 0.4f * t);
      Color col = i % 3 == 0 ? look.gem : Mix(look.rock, look.rockDark, Hash01(c.get(), i + 40));
      Sprite(dc, i % 3 == 0 ? fx::kSpark : fx::kChunk, CenteredRect({x, y}, sz, sz), col.Faded(fade * alpha));
    }
    if (kind == 8) {
      // Coins spring out of a chest.
      for (int i = 0; i < 5; ++i) {
        float ox = (static_cast<float>(i) - 2.0f) * 0.18f * unit_;
        // One hop along a half sine: the peak comes at t of about 0.36 and the landing at about
        // 0.71, after which the clamp holds the coin down. Odd coins jump 0.7 units, even ones
        // 0.6.
        float up = std::sin(Clamp01(t * 1.4f) * kPi) * (0.6f + 0.1f * static_cast<float>(i % 2)) * unit_;
        Sprite(dc, "coin", CenteredRect({p.x + ox * (1.0f + t), p.y - up}, 0.26f * unit_, 0.26f * unit_),
                      Color::White().Faded(fade * alpha));
      }
    }
  }
  std::erase_if(effects_, [](const auto& kv) { return !kv.second.seen; });
}

void FieldView::DrawDamageNumbers(ui::DrawContext& dc, const platform::World& world, float alpha, double now) {
  const GameObject* mgr = ActiveObject(world, "GameEffectManager");
  if (mgr == nullptr) return;
  ui::TextStyle ts;
  ts.bold = true;
  ts.wrap = false;
  ts.rich = false;
  for (auto& [k, st] : numbers_) st.seen = false;
  for (const auto& c : mgr->Children()) {
    if (!c->ActiveSelf()) continue;
    const auto* d = c->GetComponent<DmgTextEF>();
    if (d == nullptr) continue;
    const auto* txt = d->txt.Get();
    if (txt == nullptr || txt->GetText().empty()) continue;
    EffectState& st = numbers_[c.get()];
    st.seen = true;
    // The text objects stay the same while their tween replays, so a changed tweenRestarts is the
    // sign of a new number and restarts the clock.
    if (st.restarts != d->tweenRestarts) {
      st.restarts = d->tweenRestarts;
      st.start = now;
    }
    float t = static_cast<float>((now - st.start) / kDamageSeconds);
    if (t >= 1.0f) continue;
    ++stats_.damageNumbers;
    ui::Vec2 p = ToScreen(c->WorldPosition());
    // Pops up large, settles, rises and fades; each number drifts a little to its own side.
    float pop = t < 0.06f ? 1.5f : t < 0.12f ? 1.25f : 1.0f;
    // Salting with the restart count gives each replay on the same object its own drift, up to
    // 0.25 units to either side.
    float drift = (Hash01(c.get(), d->tweenRestarts) - 0.5f) * 0.5f * unit_;
    ui::Vec2 q{p.x + drift * t, p.y - (0.4f + 0.8f * EaseOut(t)) * unit_};
    ts.size = 0.34f * unit_ * pop;
    // Full strength until t = 0.6, then a fade: t = 0.8 gives 0.5, or 6/12 at full alpha. The text
    // doesn't go through Sprite, so the rounding to twelfths is repeated here.
    ts.opacity = std::round((1.0f - Clamp01((t - 0.6f) / 0.4f)) * alpha * 12.0f) / 12.0f;
    ts.color = Rgb(255, 244, 200);
    ts.shadow = Rgb(60, 20, 10, 230);
    dc.DrawText(txt->GetText(), CenteredRect(q, 3.0f * unit_, 0.6f * unit_), ts);
  }
  std::erase_if(numbers_, [](const auto& kv) { return !kv.second.seen; });
}

// Compares the UI's play counters with the values from the last draw and launches a batch for each
// counter that rose. A jump of several plays still launches one batch, and a counter that fell is
// simply adopted.
void FieldView::SpawnFlyingOre(const platform::World& world, double realNow) {
  const GameObject* mgr = ActiveObject(world, "UIManager");
  const UIManager* ui = mgr ? mgr->GetComponent<UIManager>() : nullptr;
  if (ui == nullptr) return;
  const GameObject* home = ActiveObject(world, "Home");
  ui::Vec2 from = home ? ToScreen(home->WorldPosition()) : area_.Center();
  from.y -= 0.6f * unit_;
  auto target = [&](int rsc) -> ui::Vec2 {
    // The ore's counter on the top bar when it is laid out; else the top of the field.
    if (rsc >= 0 && static_cast<std::size_t>(rsc) < ui->topRscTxtArr.size())
      if (const auto* t = ui->topRscTxtArr[static_cast<std::size_t>(rsc)].Get(); t && t->Visible() && !t->screenRect.Empty())
        return {t->screenRect.x + t->screenRect.h * 0.5f, t->screenRect.Center().y};
    // The fallback spreads the kinds along the top: kind 0 aims at 12% of the width, kind 8 at
    // 84%.
    return {area_.x + area_.w * (0.12f + 0.09f * static_cast<float>(std::max(rsc, 0))), area_.y + 0.4f * unit_};
  };
  auto spawn = [&](Particle::Kind kind, int rsc, int count) {
    ui::Vec2 to = target(kind == Particle::Kind::FlyingChest ? 8 : rsc);
    for (int i = 0; i < count; ++i) {
      Particle p;
      p.kind = kind;
      p.rsc = rsc;
      p.from = {from.x + (Rand(seed_) - 0.5f) * 0.6f * unit_, from.y + (Rand(seed_) - 0.5f) * 0.4f * unit_};
      p.to = to;
      float side = (Rand(seed_) - 0.5f) * 4.0f * unit_;
      // The control point of a curved path, up to 2 units off to the side. Its height is a quarter
      // of the way back from a higher target: from y 500 to y 100 it sits at 200, so the icon
      // climbs early and levels out.
      p.control = {(p.from.x + to.x) * 0.5f + side, std::min(p.from.y, to.y) + (p.from.y - to.y) * 0.25f};
      // Later pieces start 0.05 seconds apart. They are already in the list, and DrawParticles
      // skips them while their t is negative.
      p.start = realNow + 0.05 * i;
      p.life = 0.65 + 0.15 * Rand(seed_);
      p.unscaled = true;
      particles_.push_back(p);
    }
  };
  // On the first draw, or after Reset, the sizes differ and the current counts become the
  // baseline. Returning here keeps earlier plays from launching all at once.
  if (attractionPlays_.size() != ui->oreAttractionPlays.size()) {
    attractionPlays_.assign(ui->oreAttractionPlays.begin(), ui->oreAttractionPlays.end());
    chestPlays_ = ui->treasureChestAttractionPlays;
    return;
  }
  for (std::size_t i = 0; i < attractionPlays_.size(); ++i) {
    int now = ui->oreAttractionPlays[i];
    if (now > attractionPlays_[i]) spawn(Particle::Kind::FlyingOre, static_cast<int>(i), 6);
    attractionPlays_[i] = now;
  }
  if (ui->treasureChestAttractionPlays > chestPlays_) spawn(Particle::Kind::FlyingChest, 8, 3);
  chestPlays_ = ui->treasureChestAttractionPlays;
}

void FieldView::DrawParticles(ui::DrawContext& dc, float alpha, double now, double realNow) {
  // Too many in flight (a very fast run): the oldest go first.
  if (particles_.size() > 600) particles_.erase(particles_.begin(), particles_.begin() + static_cast<long>(particles_.size() - 600));
  for (const Particle& p : particles_) {
    // Each particle's age must be measured on the clock that set its start; mixing the two would
    // make it vanish or hang.
    double clock = p.unscaled ? realNow : now;
    float t = static_cast<float>((clock - p.start) / p.life);
    if (t < 0.0f || t >= 1.0f) continue;
    switch (p.kind) {
      case Particle::Kind::Dust: {
        ui::Vec2 q = p.from + (p.to - p.from) * EaseOut(t);
        float s = unit_ * (0.18f + 0.22f * t);
        Sprite(dc, fx::kDust, CenteredRect(q, s, s), Color::White().Faded((1.0f - t) * 0.55f * alpha));
        break;
      }
      case Particle::Kind::Spark: {
        ui::Vec2 q = p.from + (p.to - p.from) * EaseOut(t);
        float s = unit_ * 0.16f * (1.0f - t);
        Sprite(dc, fx::kSpark, CenteredRect(q, s, s), Rgb(255, 236, 160).Faded((1.0f - t) * alpha));
        break;
      }
      case Particle::Kind::FlyingOre:
      case Particle::Kind::FlyingChest: {
        ++stats_.flyingOre;
        // Smoothstep eases both ends of the flight. The next lines place the icon on a quadratic
        // Bezier curve: halfway, the start, control and end points weigh 0.25, 0.5 and 0.25.
        float e = t * t * (3.0f - 2.0f * t);
        float u = 1.0f - e;
        ui::Vec2 q{u * u * p.from.x + 2 * u * e * p.control.x + e * e * p.to.x,
                   u * u * p.from.y + 2 * u * e * p.control.y + e * e * p.to.y};
        float s = unit_ * (0.42f - 0.18f * t);
        std::string icon = p.kind == Particle::Kind::FlyingChest ? "TREASURE_CHEST" : "ORE" + std::to_string(p.rsc + 1);
        if (p.kind == Particle::Kind::FlyingOre && p.rsc == 8) icon = "CRISTAL";
        Color glow = p.kind == Particle::Kind::FlyingChest ? Rgb(255, 210, 90) : OreLookOf(p.rsc).light;
        Sprite(dc, fx::kGlow, CenteredRect(q, s * 1.8f, s * 1.8f), glow.Faded(0.5f * alpha));
        // The icon fades over the last tenth of its flight: at t = 0.95 its alpha factor is 0.5.
        Sprite(dc, icon, CenteredRect(q, s, s), Color::White().Faded(alpha * (t > 0.9f ? (1.0f - t) * 10.0f : 1.0f)));
        break;
      }
    }
  }
  // Pieces waiting for their delayed start have a negative age, so they stay.
  std::erase_if(particles_, [&](const Particle& p) { return (p.unscaled ? realNow : now) - p.start >= p.life; });
}

void FieldView::DrawTransition(ui::DrawContext& dc, const platform::World& world, const ui::Rect& area, float alpha,
                               double now) {
  // The mask is looked up once per scene, not searched for on every frame.
  if (cutoutScene_ != world.SceneLoadCount() || (cutoutLooked_ && !cutoutAnim_.Get())) {
    cutoutAnim_ = world.FindComponentHandle<platform::OneShotAnimation>("CutoutMask");
    cutoutScene_ = world.SceneLoadCount();
    cutoutLooked_ = cutoutAnim_.Get() != nullptr;
  }
  const auto* anim = cutoutAnim_.Get();
  if (anim == nullptr) return;
  // The first count seen is only a baseline; the iris clock starts when the count changes later.
  if (cutoutRestarts_ < 0) cutoutRestarts_ = anim->Restarts();
  if (anim->Restarts() != cutoutRestarts_) {
    cutoutRestarts_ = anim->Restarts();
    cutoutStart_ = now;
  }
  double dur = anim->duration > 0 ? anim->duration : 1.0;
  float t = static_cast<float>((now - cutoutStart_) / dur);
  if (!anim->Playing() || t < 0.0f || t >= 1.0f) return;
  stats_.transition = true;
  // A diamond iris closes on the home point, holds dark for a moment and opens on the new floor.
  // It shuts quickly, before the game rebuilds the floor (a tenth of a second in), and opens slowly.
  float open = t < 0.08f ? 1.0f - EaseOut(t / 0.08f) : t < 0.25f ? 0.0f : EaseOut((t - 0.25f) / 0.75f);
  const GameObject* home = ActiveObject(world, "Home");
  ui::Vec2 c = home ? ToScreen(home->WorldPosition()) : area.Center();
  float far = area.w + area.h;
  // The diamond's edge is where the horizontal and vertical distances from c add up to r. Within
  // the area that sum can't exceed width plus height, so at open = 1 an iris centred inside it
  // uncovers everything.
  float r = open * far;
  Color ink = Rgb(8, 6, 12).Faded(alpha);
  ui::Vec2 top{c.x, c.y - r}, right{c.x + r, c.y}, bottom{c.x, c.y + r}, left{c.x - r, c.y};
  float d = far * 2.0f;
  // Paints the dark outside the iris by pushing one edge outwards along its normal n. The distance
  // d is twice the full radius, enough to run past the area, and the clip trims the excess.
  auto quad = [&](ui::Vec2 a, ui::Vec2 b, ui::Vec2 n) {
    ui::Vec2 pts[4] = {a, b, b + n * d, a + n * d};
    dc.FillPolygon(pts, ink);
  };
  const float k = 0.70710678f;
  quad(top, right, {k, -k});
  quad(right, bottom, {k, k});
  quad(bottom, left, {-k, k});
  quad(left, top, {-k, -k});
  // The wedges beyond the corners.
  auto wedge = [&](ui::Vec2 a, ui::Vec2 n1, ui::Vec2 n2) {
    ui::Vec2 pts[3] = {a, a + n1 * d, a + n2 * d};
    dc.FillPolygon(pts, ink);
  };
  wedge(top, {-k, -k}, {k, -k});
  wedge(right, {k, -k}, {k, k});
  wedge(bottom, {k, k}, {-k, k});
  wedge(left, {-k, k}, {-k, -k});
  // A gold rim on the iris edge.
  if (r > 1.0f) {
    Color rim = Rgb(250, 200, 90).Faded(0.8f * alpha);
    float w = std::max(1.5f, 0.06f * unit_);
    dc.DrawLine(top, right, w, rim);
    dc.DrawLine(right, bottom, w, rim);
    dc.DrawLine(bottom, left, w, rim);
    dc.DrawLine(left, top, w, rim);
  }
}

}  // namespace dd::game::view

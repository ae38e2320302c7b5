// Ore blocks, crystal clusters and treasure chests in their three damage states, and the home
// point: boulders with the ore's gems set in them, cracked and chipped as they lose hit points.
#include <array>
#include <cmath>

#include "game/view/art_parts.h"

namespace dd::game::view::art {

namespace {

constexpr float kPi = 3.14159265f;
constexpr Color kRim = Rgb(28, 22, 26);

// A lumpy boulder outline around (cx, cy).
Shape Boulder(float cx, float cy, float rx, float ry, int seed, int points = 10) {
  std::vector<P> pts;
  for (int i = 0; i < points; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(points) + 0.3f;
    float k = 0.82f + 0.22f * Hash(i, seed, 11);
    // Flatter bottom: boulders sit on the floor.
    float y = std::sin(a);
    float ky = y > 0.55f ? 0.8f : 1.0f;
    pts.push_back({cx + std::cos(a) * rx * k, cy + y * ry * k * ky});
  }
  return Polygon(pts);
}

// A cut gem: a hexagon with a light upper half, a dark lower half and a white glint.
void Gem(Canvas& c, const OreLook& look, float cx, float cy, float r) {
  std::vector<P> hex;
  for (int i = 0; i < 6; ++i) {
    float a = kPi / 6.0f + 2.0f * kPi * static_cast<float>(i) / 6.0f;
    hex.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r * 1.15f});
  }
  Shape g = Polygon(hex);
  c.Fill(g.Grown(1.2f), Mix(look.dark, kRim, 0.5f));
  c.Fill(g, [=](float x, float y) {
    float t = (y - cy) + (x - cx) * 0.4f;
    return t < 0 ? Mix(look.gem, look.light, 0.45f) : Mix(look.gem, look.dark, 0.35f);
  });
  c.Fill(Circle(cx - r * 0.35f, cy - r * 0.45f, std::max(0.8f, r * 0.28f)), Color::White().Faded(0.9f));
}

void Crack(Canvas& c, std::vector<P> pts, Color col, float w) {
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) c.Fill(Capsule(pts[i], pts[i + 1], w), col);
}

SpriteImage RockBlock(int rsc, int stage) {
  const OreLook& look = OreLookOf(rsc);
  Canvas c(48, 48);
  Color rockLight = Mix(look.rock, Color::White(), 0.25f);
  // Soft contact shadow on the floor.
  c.Fill(Ellipse(24, 42, 18, 4), Rgb(0, 0, 0, 70));
  if (stage < 2) {
    Shape rock = Boulder(24, 26, 20, 17, rsc);
    if (stage == 1) rock = rock.Minus(Circle(40, 12, 8)).Minus(Circle(8, 36, 4));
    c.Fill(rock.Grown(2.0f), kRim);
    c.Fill(rock, [=](float x, float y) {
      // Lit from the top left, with a little grain.
      float t = std::clamp(((x - 6) * 0.35f + (y - 8)) / 40.0f, 0.0f, 1.0f);
      Color base = Mix(rockLight, look.rockDark, t);
      float n = Hash(static_cast<int>(x / 3), static_cast<int>(y / 3), rsc);
      return n > 0.82f ? Mix(base, look.rockDark, 0.35f) : base;
    });
    // The upper facet catches the light.
    Shape facet = Boulder(20, 19, 11, 7, rsc + 20, 7).Intersect(rock);
    c.Fill(facet, Mix(rockLight, Color::White(), 0.12f).Faded(0.8f));
    // Gems set in the rock; a chipped block has lost some of them.
    const std::array<std::array<float, 3>, 5> gems{{{16, 28, 4.5f}, {30, 22, 5.5f}, {25, 36, 3.5f}, {36, 33, 3.5f},
                                                    {13, 18, 3.0f}}};
    for (std::size_t i = 0; i < gems.size(); ++i) {
      if (stage == 1 && (i == 1 || i == 4)) continue;
      float jx = (Hash(static_cast<int>(i), rsc, 3) - 0.5f) * 3.0f;
      Gem(c, look, gems[i][0] + jx, gems[i][1], gems[i][2]);
    }
    if (stage == 1) {
      Crack(c, {{22, 8}, {25, 16}, {21, 22}, {26, 30}}, kRim, 0.8f);
      Crack(c, {{6, 26}, {12, 27}, {15, 33}}, kRim, 0.7f);
      Crack(c, {{34, 16}, {38, 24}, {44, 26}}, kRim, 0.7f);
    }
  } else {
    // Rubble: two stones and the largest gem laid bare.
    Shape a = Boulder(18, 34, 12, 9, rsc + 7, 8);
    Shape b = Boulder(33, 36, 9, 7, rsc + 9, 8);
    for (const Shape& s : {a, b}) {
      c.Fill(s.Grown(2.0f), kRim);
      c.Gradient(s, rockLight, look.rockDark);
    }
    Crack(c, {{12, 30}, {18, 34}, {16, 40}}, kRim, 0.7f);
    Gem(c, look, 22, 28, 6.5f);
    Gem(c, look, 34, 33, 3.5f);
  }
  return c.Render();
}

// A prism of the crystal cluster, from its foot up to its point.
Shape Prism(P foot, float len, float w, float deg) {
  float a = deg * kPi / 180.0f;
  float dx = std::cos(a), dy = std::sin(a), nx = -dy, ny = dx;
  P tip{foot.x + dx * len, foot.y + dy * len};
  P s1{foot.x + dx * len * 0.75f, foot.y + dy * len * 0.75f};
  return Polygon({{foot.x + nx * w, foot.y + ny * w}, {s1.x + nx * w, s1.y + ny * w}, tip, {s1.x - nx * w, s1.y - ny * w},
                  {foot.x - nx * w, foot.y - ny * w}});
}

SpriteImage CrystalBlock(int stage) {
  const OreLook& look = OreLookOf(8);
  Canvas c(48, 48);
  c.Fill(Ellipse(24, 42, 17, 4), Rgb(0, 0, 0, 70));
  c.Fill(Boulder(24, 38, 15, 6, 31, 8).Grown(1.5f), kRim);
  c.Gradient(Boulder(24, 38, 15, 6, 31, 8), look.rock, look.rockDark);
  struct Spike {
    P foot;
    float len, w, deg;
  };
  std::vector<Spike> spikes = {{{15, 38}, 24, 4.5f, -112}, {{33, 38}, 22, 4.5f, -70}, {{24, 38}, 32, 6.0f, -92},
                               {{10, 39}, 12, 3.0f, -140}, {{38, 39}, 12, 3.0f, -40}};
  if (stage >= 1) spikes[2].len = 16;          // the tall one snapped
  if (stage >= 2) spikes = {{{18, 38}, 12, 5.0f, -105}, {{30, 38}, 10, 4.5f, -75}, {{24, 39}, 7, 4.0f, -90}};
  for (const Spike& s : spikes) {
    Shape p = Prism(s.foot, s.len, s.w, s.deg);
    c.Fill(p.Grown(1.5f), kRim);
    float a = s.deg * kPi / 180.0f;
    float nx = -std::sin(a), ny = std::cos(a);
    P f = s.foot;
    c.Fill(p, [=](float x, float y) {
      // Two faces: the lit one left of the ridge.
      float side = (x - f.x) * nx + (y - f.y) * ny;
      return side < 0 ? Mix(look.gem, look.light, 0.35f) : Mix(look.gem, look.dark, 0.3f);
    });
  }
  if (stage == 0) c.Fill(Circle(21, 14, 1.4f), Color::White());
  return c.Render();
}

SpriteImage Chest(int stage) {
  constexpr Color kWoodC = Rgb(168, 104, 52), kWoodDark = Rgb(110, 62, 30), kGold = Rgb(250, 204, 70),
                  kGoldDark = Rgb(176, 120, 24);
  Canvas c(48, 48);
  c.Fill(Ellipse(24, 42, 19, 4), Rgb(0, 0, 0, 80));
  if (stage < 2) {
    float lidLift = stage == 1 ? 3.0f : 0.0f;
    Shape body = RoundBox(6, 22, 36, 19, 3);
    Shape lid = RoundBox(5, 9 - lidLift, 38, 15, 7).Intersect(RoundBox(5, 9 - lidLift, 38, 14, 2).Union(Circle(24, 30, 30)));
    if (stage == 1) {
      // Gold glows out of the gap under the lifted lid.
      c.Fill(RoundBox(8, 19, 32, 6, 2), kGold);
    }
    for (const Shape& s : {body, lid}) c.Fill(s.Grown(2.0f), kRim);
    c.Fill(body, [=](float, float y) {
      int plank = static_cast<int>((y - 22) / 6.3f);
      return plank % 2 ? kWoodC : Mix(kWoodC, kWoodDark, 0.3f);
    });
    c.Gradient(lid, Mix(kWoodC, Color::White(), 0.15f), kWoodC);
    // Gold bands, the corner studs and the lock.
    for (float x : {11.0f, 33.0f}) {
      c.Fill(RoundBox(x, 9 - lidLift, 4, 15, 1), kGoldDark);
      c.Fill(RoundBox(x, 22, 4, 19, 1), kGoldDark);
      c.Fill(RoundBox(x + 0.8f, 9 - lidLift, 2, 15, 1), kGold);
      c.Fill(RoundBox(x + 0.8f, 22, 2, 19, 1), kGold);
    }
    c.Fill(RoundBox(19, 20, 10, 11, 2).Grown(1.2f), kRim);
    c.Gradient(RoundBox(19, 20, 10, 11, 2), kGold, kGoldDark);
    c.Fill(Circle(24, 24.5f, 1.6f), kRim);
    c.Fill(Capsule({24, 25}, {24, 28}, 0.7f), kRim);
    if (stage == 1) {
      Crack(c, {{8, 28}, {14, 31}, {12, 37}}, kRim, 0.7f);
      Crack(c, {{38, 24}, {35, 30}, {40, 35}}, kRim, 0.7f);
    }
    c.Fill(Circle(10, 13 - lidLift, 1.2f), Color::White().Faded(0.8f));
  } else {
    // Smashed open: planks askew and the coins spilling out.
    Shape base = RoundBox(8, 30, 32, 11, 2);
    c.Fill(base.Grown(2), kRim);
    c.Fill(base, kWoodC);
    for (auto [x, y] : {std::pair{16.0f, 29.0f}, {22.0f, 26.0f}, {28.0f, 29.0f}, {20.0f, 31.0f}, {31.0f, 33.0f},
                        {12.0f, 33.0f}, {25.0f, 32.0f}}) {
      c.Fill(Circle(x, y, 3.8f), kRim);
      c.Fill(Circle(x, y, 3.0f), kGold);
      c.Fill(Circle(x - 0.8f, y - 0.8f, 1.0f), Color::White().Faded(0.7f));
    }
    Shape plank1 = Polygon({{4, 22}, {18, 16}, {20, 20}, {6, 26}});
    Shape plank2 = Polygon({{30, 14}, {44, 22}, {42, 26}, {28, 18}});
    for (const Shape& s : {plank1, plank2}) {
      c.Fill(s.Grown(1.5f), kRim);
      c.Fill(s, Mix(kWoodC, kWoodDark, 0.2f));
    }
    c.Fill(RoundBox(21, 37, 6, 3, 1), kGoldDark);
  }
  return c.Render();
}

}  // namespace

SpriteImage OreBlock(int rsc, int stage) { return rsc == 8 ? CrystalBlock(stage) : RockBlock(rsc, stage); }
SpriteImage ChestBlock(int stage) { return Chest(stage); }

SpriteImage HomePoint() {
  // The camp the miners come home to: a timber mine entrance with a lantern, over a cart rail.
  constexpr Color kBeam = Rgb(150, 96, 52), kBeamDark = Rgb(96, 58, 30), kHole = Rgb(18, 14, 20),
                  kRail = Rgb(140, 144, 156);
  Canvas c(64, 64);
  c.Fill(Ellipse(32, 56, 28, 6), Rgb(0, 0, 0, 90));
  Shape mouth = RoundBox(14, 18, 36, 40, 14).Intersect(RoundBox(14, 18, 36, 38, 2).Union(Circle(32, 40, 40)));
  c.Fill(mouth.Grown(3), kRim);
  c.Fill(mouth, [=](float, float y) { return Mix(Rgb(46, 34, 40), kHole, std::clamp((y - 18) / 30.0f, 0.0f, 1.0f)); });
  // Posts and lintel.
  for (float x : {10.0f, 48.0f}) {
    c.Fill(RoundBox(x, 16, 6, 42, 1).Grown(1.5f), kRim);
    c.Gradient(RoundBox(x, 16, 6, 42, 1), kBeam, kBeamDark);
  }
  c.Fill(RoundBox(6, 10, 52, 8, 2).Grown(1.5f), kRim);
  c.Gradient(RoundBox(6, 10, 52, 8, 2), Mix(kBeam, Color::White(), 0.15f), kBeamDark);
  for (float x : {12.0f, 50.0f}) c.Fill(Circle(x + 1, 14, 1.3f), Rgb(60, 40, 30));
  // Rails running into the dark.
  c.Fill(Polygon({{22, 58}, {26, 36}, {27.5f, 36}, {25, 58}}), kRail);
  c.Fill(Polygon({{39, 58}, {36.5f, 36}, {38, 36}, {42, 58}}), kRail);
  for (float y : {40.0f, 46.0f, 52.0f}) c.Fill(RoundBox(24 - (y - 36) * 0.1f, y, 16 + (y - 36) * 0.2f, 2, 0.5f), kBeamDark);
  // The lantern.
  c.Fill(Circle(53, 24, 9), Rgb(255, 220, 120, 60));
  c.Fill(Capsule({53, 18}, {53, 21}, 0.6f), kRim);
  c.Fill(RoundBox(50, 21, 6, 8, 2).Grown(1.2f), kRim);
  c.Fill(RoundBox(50, 21, 6, 8, 2), Rgb(255, 226, 110));
  c.Fill(Circle(52, 23.5f, 1.0f), Color::White());
  return c.Render();
}

SpriteImage CardBackground(int grade) {
  const GradeLook& g = GradeLookOf(grade);
  Canvas c(64, 88);
  Shape card = RoundBox(1, 1, 62, 86, 8);
  c.Fill(card, g.dark);
  Shape inner = RoundBox(4, 4, 56, 80, 6);
  c.Fill(inner, [=](float x, float y) {
    // A radial glow behind the portrait, and faint diagonal rays.
    float d = Len(x - 32, y - 38) / 48.0f;
    Color base = Mix(Mix(g.main, g.light, 0.35f), g.dark, std::clamp(d, 0.0f, 1.0f));
    float ray = std::fmod(std::fabs(x + y * 0.6f), 14.0f);
    return ray < 3.0f ? Mix(base, g.light, 0.12f) : base;
  });
  c.Fill(RoundBox(4, 64, 56, 20, 5), Rgb(20, 18, 28, 150));
  c.Fill(Circle(10, 10, 2.0f), g.light);
  c.Fill(Circle(54, 10, 2.0f), g.light);
  return c.Render();
}

}  // namespace dd::game::view::art

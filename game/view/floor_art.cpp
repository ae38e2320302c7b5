// Floors and effect sprites. A floor is a pixel-art cave floor of irregular flagstones (a
// jittered cell pattern), tinted per mine, with pebbles, ore specks of the mine's ore and a dark
// rim; effects are small soft shapes tinted by the field view.
#include <array>
#include <cmath>

#include "game/view/art_parts.h"

namespace dd::game::view::art {

namespace {

struct FloorLook {
  Color stone, stoneDark, gap, speck;
};

// Mines 1-8, then the challenge mine.
constexpr std::array<FloorLook, 9> kFloors{{
    {Rgb(120, 86, 62), Rgb(94, 66, 48), Rgb(54, 38, 30), Rgb(214, 122, 62)},
    {Rgb(124, 118, 104), Rgb(98, 92, 82), Rgb(56, 52, 48), Rgb(200, 206, 210)},
    {Rgb(86, 86, 96), Rgb(66, 66, 76), Rgb(36, 36, 44), Rgb(170, 130, 110)},
    {Rgb(100, 112, 130), Rgb(78, 88, 106), Rgb(42, 48, 62), Rgb(230, 240, 255)},
    {Rgb(150, 122, 74), Rgb(120, 96, 58), Rgb(70, 54, 32), Rgb(255, 214, 80)},
    {Rgb(78, 110, 84), Rgb(60, 86, 66), Rgb(32, 48, 38), Rgb(90, 230, 140)},
    {Rgb(58, 82, 118), Rgb(44, 62, 92), Rgb(22, 32, 52), Rgb(110, 170, 255)},
    {Rgb(104, 58, 60), Rgb(80, 42, 46), Rgb(42, 20, 24), Rgb(255, 80, 100)},
    {Rgb(76, 56, 100), Rgb(58, 42, 78), Rgb(28, 18, 40), Rgb(240, 130, 240)},
}};

constexpr int kFloorW = 135, kFloorH = 240;
constexpr int kCell = 20;

}  // namespace

SpriteImage Backdrop(int mine) {
  const FloorLook& f = kFloors[static_cast<std::size_t>(mine < 0 || mine > 8 ? 0 : mine)];
  Pixels px(kFloorW, kFloorH);
  for (int y = 0; y < kFloorH; ++y)
    for (int x = 0; x < kFloorW; ++x) {
      // Nearest and second nearest cell centre: the stone and how close its edge is.
      int cx = x / kCell, cy = y / kCell;
      float d1 = 1e9f, d2 = 1e9f;
      int id = 0;
      for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
          int gx = cx + ox, gy = cy + oy;
          float px0 = (static_cast<float>(gx) + 0.15f + 0.7f * Hash(gx, gy, mine)) * kCell;
          float py0 = (static_cast<float>(gy) + 0.15f + 0.7f * Hash(gx, gy, mine + 50)) * kCell;
          float d = Len(static_cast<float>(x) - px0, static_cast<float>(y) - py0);
          if (d < d1) {
            d2 = d1;
            d1 = d;
            id = gx * 131 + gy;
          } else if (d < d2) {
            d2 = d;
          }
        }
      float edge = d2 - d1;
      float tone = Hash(id, 7, mine);
      Color c = Mix(Mix(f.stone, f.stoneDark, tone * 0.5f), f.gap, 0.3f);
      if (edge < 1.1f) c = Mix(f.gap, f.stoneDark, 0.45f);
      else if (edge < 2.2f) c = Mix(c, f.gap, 0.25f);
      // Lit upper rims of the stones.
      else if (edge < 4.0f && Hash(x / 2, y / 2, mine + 9) > 0.5f) c = Mix(c, Color::White(), 0.06f);
      float n = Hash(x, y, mine + 3);
      if (n > 0.996f) c = f.speck;  // ore glints
      else if (n > 0.97f) c = Mix(c, f.gap, 0.5f);
      // Darker towards the cave walls.
      float vx = std::fabs(static_cast<float>(x) / kFloorW - 0.5f) * 2.0f;
      float vy = std::fabs(static_cast<float>(y) / kFloorH - 0.5f) * 2.0f;
      float v = std::clamp(std::max(vx * vx, vy * vy * vy) - 0.35f, 0.0f, 1.0f);
      c = Mix(c, Rgb(10, 8, 12), v * 0.7f);
      px.Replace(x, y, c);
    }
  // Scattered pebbles with a highlight.
  for (int i = 0; i < 90; ++i) {
    int x = static_cast<int>(Hash(i, 1, mine + 70) * kFloorW), y = static_cast<int>(Hash(i, 2, mine + 70) * kFloorH);
    px.Replace(x, y, f.stoneDark);
    px.Replace(x + 1, y, f.stoneDark);
    px.Replace(x, y - 1, Mix(f.stone, Color::White(), 0.2f));
  }
  return px.ToImage(false);
}

SpriteImage FxShadow() {
  Canvas c(32, 12);
  c.Fill(Ellipse(16, 6, 15, 5), [](float x, float y) {
    float d = Len((x - 16) / 15.0f, (y - 6) / 5.0f);
    return Rgb(0, 0, 0, 255).Faded(0.45f * (1.0f - d * d));
  });
  return c.Render();
}

SpriteImage FxGlow() {
  Canvas c(32, 32);
  c.Fill(Circle(16, 16, 16), [](float x, float y) {
    float d = Len(x - 16, y - 16) / 16.0f;
    float k = std::clamp(1.0f - d, 0.0f, 1.0f);
    return Color::White().Faded(k * k);
  });
  return c.Render();
}

SpriteImage FxSpark() {
  Canvas c(16, 16);
  c.Fill(Polygon({{8, 0}, {9.5f, 6.5f}, {16, 8}, {9.5f, 9.5f}, {8, 16}, {6.5f, 9.5f}, {0, 8}, {6.5f, 6.5f}}),
         Color::White());
  c.Fill(Circle(8, 8, 2.2f), Color::White());
  return c.Render();
}

SpriteImage FxChunk() {
  // A rock shard, white so that it takes the ore's colour.
  Canvas c(12, 12);
  Shape s = Polygon({{2, 4}, {6, 1}, {11, 3}, {10, 9}, {5, 11}, {1, 8}});
  c.Fill(s, Color::White());
  c.Fill(Polygon({{2, 4}, {6, 1}, {8, 4}, {4, 6}}), Rgb(255, 255, 255).Faded(1.0f));
  c.Fill(Polygon({{10, 9}, {5, 11}, {6, 7}}), Rgb(170, 170, 170));
  return c.Render();
}

SpriteImage FxDust() {
  Canvas c(16, 16);
  c.Fill(Circle(8, 8, 7), [](float x, float y) {
    float d = Len(x - 8, y - 8) / 7.0f;
    return Rgb(230, 220, 200).Faded(std::clamp(1.0f - d, 0.0f, 1.0f));
  });
  return c.Render();
}

SpriteImage FxFlame(int frame) {
  // A tongue of flame, white at the core fading to a tintable rim; the frames sway the tip.
  Canvas c(24, 36);
  float sway = std::sin(static_cast<float>(frame) * 1.6f) * 3.0f;
  Shape outer = Polygon({{12 + sway, 1}, {17 + sway * 0.5f, 12}, {21, 22}, {19, 31}, {12, 35}, {5, 31}, {3, 22},
                         {7 + sway * 0.5f, 12}});
  Shape inner = Polygon({{12 + sway * 0.8f, 12}, {16, 22}, {15, 30}, {12, 33}, {9, 30}, {8, 22}});
  c.Fill(outer, Rgb(230, 230, 230, 210));
  c.Fill(inner, Color::White());
  return c.Render();
}

SpriteImage FxGradeGem() {
  // The grade marker over a miner's head: a faceted gem, white to tint.
  Canvas c(16, 16);
  Shape g = Polygon({{8, 1}, {15, 6}, {8, 15}, {1, 6}});
  c.Fill(g.Grown(1.0f), Rgb(30, 22, 28));
  c.Fill(g, Rgb(220, 220, 220));
  c.Fill(Polygon({{8, 1}, {15, 6}, {8, 7}, {1, 6}}), Color::White());
  c.Fill(Circle(6, 5, 1.2f), Color::White());
  return c.Render();
}

}  // namespace dd::game::view::art

namespace dd::game::view::art {

namespace {

// 5 x 7 capitals for the logo and the language badge.
const std::vector<const char*>* Glyph(char ch) {
  static const std::vector<const char*> d = {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."};
  static const std::vector<const char*> e = {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"};
  static const std::vector<const char*> p = {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."};
  static const std::vector<const char*> l = {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"};
  static const std::vector<const char*> v = {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."};
  static const std::vector<const char*> n = {"X...X", "XX..X", "X.X.X", "X.X.X", "X..XX", "X...X", "X...X"};
  switch (ch) {
    case 'D': return &d;
    case 'E': return &e;
    case 'P': return &p;
    case 'L': return &l;
    case 'V': return &v;
    case 'N': return &n;
    default: return nullptr;
  }
}

// Letters with a vertical gradient from `top` to `bottom`, a drop shadow and an outline.
void Word(Pixels& px, const std::string& word, int x, int y, Color top, Color bottom) {
  for (char ch : word) {
    if (const auto* g = Glyph(ch)) {
      for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
          if ((*g)[static_cast<std::size_t>(r)][c] == 'X') {
            px.Set(x + c + 1, y + r + 1, Rgb(60, 24, 10));
            px.Set(x + c, y + r, Mix(top, bottom, static_cast<float>(r) / 6.0f));
          }
    }
    x += 6;
  }
}

}  // namespace

SpriteImage TitleLogo() {
  // The game's name in gold pixel capitals over a rock slab, a pickaxe crossing its corner.
  Pixels px(70, 24);
  for (int y = 4; y < 21; ++y)
    for (int x = 2; x < 68; ++x) {
      bool corner = (x < 4 || x > 65) && (y < 6 || y > 18);
      if (corner) continue;
      Color c = Mix(Rgb(96, 80, 76), Rgb(52, 42, 44), static_cast<float>(y - 4) / 16.0f);
      if (Hash(x / 2, y / 2, 5) > 0.85f) c = Mix(c, Rgb(30, 24, 26), 0.4f);
      px.Set(x, y, c);
    }
  Word(px, "DEEPDELVE", 8, 8, Rgb(255, 240, 150), Rgb(230, 150, 30));
  // The pickaxe.
  px.Line(61, 2, 67, 8, Rgb(160, 108, 60));
  for (int i = -3; i <= 3; ++i) px.Set(61 + i, 2 - i + (i * i) / 4, Rgb(200, 208, 220));
  px.OutlineAround(Rgb(26, 18, 20));
  return px.ToImage(false);
}

SpriteImage LanguageBadge(const std::string& code) {
  Pixels px(18, 13);
  for (int y = 1; y < 12; ++y)
    for (int x = 1; x < 17; ++x) {
      if ((x == 1 || x == 16) && (y == 1 || y == 11)) continue;
      px.Set(x, y, Mix(Rgb(70, 120, 200), Rgb(40, 70, 140), static_cast<float>(y) / 11.0f));
    }
  Word(px, code, 3, 3, Color::White(), Rgb(210, 220, 240));
  px.OutlineAround(Rgb(20, 20, 34));
  return px.ToImage(false);
}

}  // namespace dd::game::view::art

// Decoration pictures.
#include "progression/deco_art.h"

#include <cmath>
#include <utility>

#include "game/view/art_shapes.h"
#include "progression/alchemy_data.h"

namespace dd::game {

namespace {

using namespace view;
using namespace view::art;

// Draws each decoration from filled shapes on a small canvas and offers it to the sprite library.
// Lit lays down an outlined, shaded shape and Glint a highlight; the picture functions paint from
// back to front, so the order of their calls decides what covers what. DecoPicture picks the
// drawing for an id, and RegisterDecoArt hands the library a callback per id instead of a finished
// image. Coordinates are canvas units with y growing downwards.
constexpr Color kInk = Rgb(30, 22, 28);

// The ink goes down first on a shape grown by rim, then the gradient covers the true shape and
// leaves an outline: a circle of radius 20 with rim 2 is inked to 22. Reversed, the ink would hide
// the colour.
void Lit(Canvas& c, const Shape& s, Color base, float rim = 2.0f) {
  c.Fill(s.Grown(rim), kInk);
  c.Gradient(s, Mix(base, Color::White(), 0.3f), Mix(base, Color::Black(), 0.25f));
}

void Glint(Canvas& c, float x, float y, float r) { c.Fill(Circle(x, y, r), Color::White().Faded(0.85f)); }

// A heap of nuggets of one colour on a rock base.
SpriteImage OrePile(Color gem, Color rock, int w, int h) {
  Canvas c(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  Lit(c, Ellipse(fw * 0.5f, fh * 0.82f, fw * 0.46f, fh * 0.16f), rock);
  // Each row is centre x, centre y and radius as shares of the canvas. The radius scales with the
  // height only: at 90 by 64 the first nugget sits near (25, 40) with radius 10. Upper nuggets
  // come later and overlap the lower ones.
  const float pts[][3] = {{0.28f, 0.62f, 0.16f}, {0.52f, 0.58f, 0.18f}, {0.74f, 0.64f, 0.15f},
                          {0.40f, 0.40f, 0.15f}, {0.62f, 0.38f, 0.14f}, {0.51f, 0.22f, 0.12f}};
  for (const auto& p : pts) {
    const float cx = fw * p[0], cy = fh * p[1], r = fh * p[2];
    Shape n = Polygon({{cx - r, cy}, {cx - r * 0.4f, cy - r}, {cx + r * 0.6f, cy - r * 0.8f}, {cx + r, cy + r * 0.1f},
                       {cx + r * 0.3f, cy + r * 0.9f}, {cx - r * 0.7f, cy + r * 0.7f}});
    Lit(c, n, gem);
    Glint(c, cx - r * 0.3f, cy - r * 0.45f, r * 0.18f);
  }
  return c.Render();
}

SpriteImage TreeBranch() {
  Canvas c(100, 40);
  Color bark = Rgb(120, 78, 46);
  Lit(c, Capsule({8, 30}, {92, 22}, 5), bark);
  Lit(c, Capsule({40, 27}, {56, 10}, 3), bark);
  Lit(c, Capsule({70, 24}, {84, 8}, 2.5f), bark);
  // The leaves come last so that two of them cover the twig tips; the third sits on the main
  // branch.
  for (auto [x, y] : {std::pair{56.f, 8.f}, {84.f, 6.f}, {24.f, 20.f}}) Lit(c, Ellipse(x, y, 7, 4), Rgb(92, 170, 70));
  return c.Render();
}

SpriteImage SnowedTree() {
  Canvas c(110, 150);
  // The trunk is painted before the tiers so that the lowest one, which reaches down to y = 120,
  // hides its top at 110.
  Lit(c, RoundBox(48, 110, 14, 36, 3), Rgb(110, 72, 44));
  // Each tier is 50 high but starts only 30 below the one before, so they overlap by 20. The last
  // has top 70 and half width 50, spanning x from 5 to 105.
  for (int i = 0; i < 3; ++i) {
    const float top = 10.0f + 30.0f * static_cast<float>(i), half = 26.0f + 12.0f * static_cast<float>(i);
    Shape tier = Polygon({{55, top}, {55 + half, top + 50}, {55 - half, top + 50}});
    Lit(c, tier, Rgb(40, 120, 80));
    // Halfway down a tier its half width is half * 0.5, so the lower corners of the snow cap lie
    // exactly on the tier's edges.
    c.Fill(Polygon({{55, top + 2}, {55 + half * 0.5f, top + 25}, {55 - half * 0.5f, top + 25}}), Rgb(240, 248, 255));
  }
  c.Fill(Ellipse(55, 146, 48, 4), Rgb(240, 248, 255, 200));
  return c.Render();
}

SpriteImage Gorilla() {
  Canvas c(100, 100);
  Color fur = Rgb(60, 56, 64), skin = Rgb(130, 110, 110);
  // The body goes first, then arms and head over it, then the face on the head. Eyes and mouth are
  // plain ink fills, as an ink rim would only enlarge them.
  Lit(c, Ellipse(50, 64, 34, 30), fur);                       // body
  Lit(c, Capsule({20, 60}, {12, 94}, 8), fur);                // arms
  Lit(c, Capsule({80, 60}, {88, 94}, 8), fur);
  Lit(c, Circle(50, 30, 20), fur);                            // head
  Lit(c, Ellipse(50, 36, 12, 9), skin);                       // face
  c.Fill(Circle(44, 27, 2.5f), kInk);
  c.Fill(Circle(56, 27, 2.5f), kInk);
  c.Fill(Ellipse(50, 40, 5, 2), kInk);
  Lit(c, Ellipse(50, 70, 16, 14), Rgb(96, 88, 96));           // chest
  return c.Render();
}

SpriteImage IceSheet() {
  Canvas c(100, 36);
  Shape sheet = Polygon({{4, 20}, {22, 6}, {70, 4}, {96, 16}, {84, 32}, {18, 32}});
  Lit(c, sheet, Rgb(170, 220, 250));
  c.Fill(Capsule({26, 12}, {60, 10}, 1.5f), Color::White().Faded(0.8f));
  c.Fill(Capsule({40, 22}, {78, 18}, 1.0f), Color::White().Faded(0.6f));
  return c.Render();
}

SpriteImage CanyonRock() {
  Canvas c(120, 80);
  Color rock = Rgb(190, 110, 70);
  Shape r = Polygon({{6, 78}, {14, 30}, {40, 10}, {76, 6}, {104, 24}, {116, 78}});
  Lit(c, r, rock);
  for (int i = 0; i < 3; ++i) {
    const float y = 34.0f + 14.0f * static_cast<float>(i);
    c.Fill(Capsule({16, y}, {108, y + 2}, 1.6f), Mix(rock, Color::Black(), 0.3f));
  }
  return c.Render();
}

}  // namespace

// The three ore piles share one drawing and differ in colours, and id 6 also in height, 80 instead
// of 64.
SpriteImage DecoPicture(int id) {
  switch (id) {
    case 0: return OrePile(Rgb(160, 80, 220), Rgb(90, 76, 96), 90, 64);
    case 1: return TreeBranch();
    case 2: return SnowedTree();
    case 3: return Gorilla();
    case 4: return OrePile(Rgb(226, 232, 240), Rgb(86, 92, 110), 90, 64);
    case 5: return IceSheet();
    case 6: return OrePile(Rgb(70, 40, 110), Rgb(40, 30, 56), 90, 80);
    case 7: return CanyonRock();
    default: return {};
  }
}

void RegisterDecoArt(platform::ui::SpriteLibrary& library) {
  // The name check makes a second call harmless and keeps a picture already registered. The id is
  // captured by value because the callback can run after the loop has ended.
  for (int id = 0; id < 8; ++id)
    if (!library.Contains(DecoSprite(id))) library.AddLazy(DecoSprite(id), [id] { return DecoPicture(id); });
}

}  // namespace dd::game

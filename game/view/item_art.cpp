// Item icons, one per reward name, drawn as small outlined shapes in the item's colour: ore
// nuggets, materials, mushrooms, tickets, boxes, chests, potions, gems and the fame star.
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "game/view/art_parts.h"

namespace dd::game::view::art {

namespace {

constexpr float kPi = 3.14159265f;
constexpr Color kInk = Rgb(30, 22, 28);
// Shape coordinates below are written as plain numbers for a 40 by 40 canvas, so changing this
// resizes the canvas without scaling the drawings.
constexpr int kIcon = 40;

// Paints `s` widened by `rim` in ink first, then `s` itself on top, so that just a band `rim` wide
// stays visible as the outline. When an icon calls this for several parts, each later part's
// outline also cuts it off from the parts beneath.
void Lit(Canvas& c, const Shape& s, Color base, float rim = 2.0f) {
  c.Fill(s.Grown(rim), kInk);
  c.Gradient(s, Mix(base, Color::White(), 0.3f), Mix(base, Color::Black(), 0.25f));
}

void Glint(Canvas& c, float x, float y, float r) { c.Fill(Circle(x, y, r), Color::White().Faded(0.85f)); }

// Walks ten points around the centre in steps of 36 degrees, switching between the outer radius
// `r` and `inner`. The start at -90 degrees puts the first tip straight up, because y grows
// downwards: Star(20, 21, 15, 6.5f) begins at (20, 6), then goes to about (23.8, 15.7).
Shape Star(float cx, float cy, float r, float inner) {
  std::vector<P> pts;
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + kPi * static_cast<float>(i) / 5.0f;
    float k = i % 2 ? inner : r;
    pts.push_back({cx + std::cos(a) * k, cy + std::sin(a) * k});
  }
  return Polygon(pts);
}

// Each ore has its own outline as well as its own colour, so that two ores of close colours
// (tin and silver) are told apart at a price's size and by players who do not see colours well:
// copper a cluster of lumps, tin a flat slab, iron a jagged chunk, silver a coin, gold an ingot,
// emerald a step-cut stone, sapphire a rhomb, ruby a pointed brilliant.
Shape OreOutline(int rsc) {
  // Takes the zero-based ore index, so 0 falls to the default lumps, as does a number outside 1 to
  // 7. Nugget places its details by these coordinates, so an outline and its detail must change
  // together.
  switch (rsc) {
    case 1: return RoundBox(3, 9, 34, 22, 3);
    case 2: return Polygon({{3, 22}, {9, 6}, {17, 12}, {27, 3}, {37, 15}, {33, 36}, {19, 31}, {7, 37}});
    case 3: return Circle(20, 20, 16);
    case 4: return Polygon({{3, 31}, {10, 12}, {30, 12}, {37, 31}});
    case 5: return Polygon({{14, 2}, {26, 2}, {32, 8}, {32, 32}, {26, 38}, {14, 38}, {8, 32}, {8, 8}});
    case 6: return Polygon({{20, 2}, {35, 20}, {20, 38}, {5, 20}});
    case 7: return Polygon({{3, 14}, {11, 5}, {29, 5}, {37, 14}, {20, 37}});
    default: return Circle(11, 28, 8).Union(Circle(27, 27, 9)).Union(Circle(17, 14, 8));
  }
}

// Does the outline and gradient itself instead of calling Lit, because the shades come from the
// ore's own light and dark colours rather than from white and black.
SpriteImage Nugget(int rsc) {
  const OreLook& o = OreLookOf(rsc);
  Canvas c(kIcon, kIcon);
  const Shape n = OreOutline(rsc);
  c.Fill(n.Grown(2), kInk);
  c.Gradient(n, Mix(o.gem, o.light, 0.35f), Mix(o.gem, o.dark, 0.35f));
  switch (rsc) {
    case 1:  // a bevelled block
      c.Fill(RoundBox(8, 14, 24, 12, 2), Mix(o.gem, o.dark, 0.2f));
      break;
    case 3:  // a struck coin
      c.Fill(Circle(20, 20, 11).Minus(Circle(20, 20, 9)), Mix(o.gem, o.dark, 0.4f));
      break;
    case 4:  // the ingot's top face
      c.Fill(Polygon({{10, 12}, {30, 12}, {27, 19}, {13, 19}}), o.light);
      break;
    case 5:  // the step cut's table
      c.Fill(RoundBox(14, 10, 12, 20, 1), Mix(o.gem, o.light, 0.45f));
      break;
    case 6:  // the facets of the rhomb
      c.Fill(Polygon({{20, 2}, {35, 20}, {20, 20}}), Mix(o.gem, o.light, 0.4f));
      c.Fill(Polygon({{5, 20}, {20, 20}, {20, 38}}), Mix(o.gem, o.dark, 0.3f));
      break;
    case 7:  // the crown of the brilliant
      c.Fill(Polygon({{3, 14}, {11, 5}, {29, 5}, {37, 14}}), Mix(o.gem, o.light, 0.4f));
      break;
    default:
      // Both 0 and 2 arrive here: 2 has an outline of its own but no case in this switch, while 0
      // gets a light spot on its upper lump.
      if (rsc == 2) c.Fill(Circle(24, 20, 3.5f), Mix(o.gem, o.dark, 0.5f));  // rust
      else c.Fill(Circle(15, 11, 4), o.light);
      break;
  }
  Glint(c, 14, 12, 2.0f);
  return c.Render();
}

SpriteImage CrystalIcon() {
  const OreLook& o = OreLookOf(8);
  Canvas c(kIcon, kIcon);
  // `x` is the centre line and `w` half the width. The shoulders sit `w` below the tip, which
  // makes 45 degree slopes: prism(20, 7, 4, 35) has its tip at y 4, shoulders at y 11 and sides at
  // x 13 and 27.
  auto prism = [&](float x, float w, float top, float bottom) {
    Shape s = Polygon({{x - w, bottom}, {x - w, top + w}, {x, top}, {x + w, top + w}, {x + w, bottom}});
    c.Fill(s.Grown(2), kInk);
    // The colour switches at the centre line instead of blending, which gives a lit left face and
    // a dark right one.
    c.Fill(s, [=](float px, float) { return px < x ? Mix(o.gem, o.light, 0.4f) : Mix(o.gem, o.dark, 0.3f); });
  };
  prism(12, 5, 14, 34);
  prism(28, 5, 12, 34);
  // Drawn last because it overlaps both side prisms and has to stand in front of them.
  prism(20, 7, 4, 35);
  Glint(c, 17, 10, 1.5f);
  return c.Render();
}

SpriteImage Material(int i) {
  Canvas c(kIcon, kIcon);
  switch (i) {
    case 0:  // gravel
      // The first entry spells out std::array so that the loop can deduce the element type for the
      // bare braces after it. The upper stone comes last and so lies over the two below.
      for (auto [x, y, r] : {std::array{13.f, 26.f, 7.f}, {26.f, 27.f, 7.f}, {20.f, 16.f, 7.f}})
        Lit(c, Circle(x, y, r), Rgb(150, 146, 140));
      break;
    case 1:  // clay
      Lit(c, RoundBox(7, 12, 26, 20, 6), Rgb(186, 112, 80));
      c.Fill(Capsule({12, 18}, {22, 18}, 1.0f), Rgb(220, 150, 110));
      break;
    case 2:  // coal
      Lit(c, Polygon({{7, 24}, {12, 11}, {24, 8}, {33, 18}, {29, 32}, {14, 33}}), Rgb(50, 48, 56));
      Glint(c, 15, 15, 1.4f);
      break;
    case 3:  // resin
      // The circle and the point are joined before Lit, so the ink runs around the whole drop and
      // not across the join.
      Lit(c, Circle(20, 25, 10).Union(Polygon({{12, 21}, {20, 5}, {28, 21}})), Rgb(236, 160, 40));
      Glint(c, 16, 22, 2.0f);
      break;
    case 4:  // mica
      Lit(c, Polygon({{6, 22}, {18, 8}, {34, 14}, {26, 32}}), Rgb(200, 204, 190));
      c.Fill(Capsule({12, 20}, {26, 16}, 0.8f), Color::White().Faded(0.8f));
      break;
    case 5:  // moonstone
      // The halo goes down first and must be wider than the outlined stone: 16 against 11 plus a
      // rim of 2 leaves a ring of 3 showing.
      c.Fill(Circle(20, 20, 16), Rgb(180, 210, 255, 70));
      Lit(c, Circle(20, 20, 11), Rgb(190, 214, 245));
      Glint(c, 16, 15, 2.2f);
      break;
    case 6:  // dragon scale
      Lit(c, Polygon({{20, 4}, {33, 14}, {30, 28}, {20, 36}, {10, 28}, {7, 14}}), Rgb(200, 50, 50));
      c.Fill(Capsule({20, 9}, {20, 30}, 0.9f), Rgb(255, 140, 110));
      break;
    default:  // star fragment
      c.Fill(Circle(20, 20, 17), Rgb(255, 240, 150, 60));
      Lit(c, Star(20, 21, 15, 6.5f), Rgb(255, 214, 70));
      Glint(c, 17, 14, 1.6f);
      break;
  }
  return c.Render();
}

// `i` must be 0 to 7, since it indexes `caps` without a check. The stem is drawn before the cap,
// which hides its upper end.
SpriteImage Mushroom(int i) {
  constexpr std::array<Color, 8> caps{Rgb(226, 206, 170), Rgb(220, 50, 50),  Rgb(60, 110, 230), Rgb(230, 60, 50),
                                      Rgb(150, 240, 120), Rgb(170, 230, 255), Rgb(250, 200, 50), Rgb(230, 120, 230)};
  Canvas c(kIcon, kIcon);
  if (i == 4 || i == 7) c.Fill(Circle(20, 18, 18), caps[static_cast<std::size_t>(i)].Faded(0.25f));
  Lit(c, RoundBox(15, 18, 10, 17, 4), Rgb(240, 230, 210));
  // The ellipse alone would span y 7 to 29; cutting it at y 22 gives the cap its flat underside.
  Shape cap = Ellipse(20, 18, 16, 11).Intersect(RoundBox(0, 0, 40, 22, 0));
  c.Fill(cap.Grown(2), kInk);
  Color cc = caps[static_cast<std::size_t>(i)];
  if (i == 7) {
    c.Fill(cap, [](float x, float) {
      // The cap is 32 wide but the ramp covers 30, from x 5 to 35, so the clamp holds the end
      // colours at both edges. At x 20, t is 0.5 and falls in the middle third: (0.5 - 0.33) * 3 =
      // 0.51, about halfway from yellow to green.
      float t = std::clamp((x - 5) / 30.0f, 0.0f, 1.0f);
      return t < 0.33f ? Mix(Rgb(255, 90, 90), Rgb(255, 220, 80), t * 3) : t < 0.66f ? Mix(Rgb(255, 220, 80), Rgb(90, 220, 120), (t - 0.33f) * 3) : Mix(Rgb(90, 220, 120), Rgb(100, 140, 255), (t - 0.66f) * 3);
    });
  } else {
    c.Gradient(cap, Mix(cc, Color::White(), 0.25f), Mix(cc, Color::Black(), 0.2f));
  }
  if (i == 1 || i == 3 || i == 6)
    for (auto [x, y, r] : {std::array{13.f, 13.f, 2.4f}, {22.f, 10.f, 2.0f}, {28.f, 15.f, 2.2f}})
      c.Fill(Circle(x, y, r), Rgb(255, 250, 240));
  Glint(c, 12, 11, 1.5f);
  return c.Render();
}

SpriteImage Ticket(Color col) {
  Canvas c(kIcon, kIcon);
  // The notch circles are centred on the left and right edges, so half of each bites into the
  // ticket. Widening the result after the cuts lets the outline follow the notches.
  Shape t = RoundBox(4, 11, 32, 18, 3).Minus(Circle(4, 20, 4)).Minus(Circle(36, 20, 4));
  c.Fill(t.Grown(2), kInk);
  c.Gradient(t, Mix(col, Color::White(), 0.3f), col);
  // Gives five perforation dots, at y 13, 16, 19, 22 and 25; the next step, 28, ends the loop.
  for (float y = 13; y < 28; y += 3) c.Fill(Circle(27, y, 0.8f), Mix(col, Color::Black(), 0.4f));
  c.Fill(Star(16, 20, 6, 2.6f), Mix(col, Color::Black(), 0.35f));
  return c.Render();
}

SpriteImage Box(Color col, Color mush) {
  Canvas c(kIcon, kIcon);
  Lit(c, RoundBox(6, 15, 28, 20, 3), col);
  // The lid reaches 2 beyond the body on each side and is drawn over its top edge.
  Lit(c, RoundBox(4, 10, 32, 8, 2), Mix(col, Color::White(), 0.1f));
  c.Fill(RoundBox(18, 10, 4, 25, 1), Rgb(250, 220, 110));
  // The emblem's cap is an ellipse cut off at y 25, exactly where the stem on the next line
  // begins.
  c.Fill(Ellipse(20, 25, 6, 4).Intersect(RoundBox(0, 0, 40, 25, 0)), mush);
  c.Fill(RoundBox(18.5f, 25, 3, 5, 1), Rgb(245, 235, 215));
  return c.Render();
}

SpriteImage SmallChest(Color wood, Color band) {
  Canvas c(kIcon, kIcon);
  Lit(c, RoundBox(5, 18, 30, 16, 2), wood);
  Lit(c, RoundBox(4, 9, 32, 11, 5), Mix(wood, Color::White(), 0.1f));
  for (float x : {9.0f, 28.0f}) c.Fill(RoundBox(x, 9, 3, 25, 1), band);
  // The clasp straddles the lid's lower edge at y 20, so it must come after both parts; its
  // thinner rim suits its small size.
  Lit(c, RoundBox(17, 16, 6, 7, 1.5f), band, 1.2f);
  return c.Render();
}

// Draws two unrelated shapes: with `hourglass` set it returns early and the flask code below is
// not reached. In both, `liquid` colours the contents.
SpriteImage Potion(Color liquid, bool hourglass) {
  Canvas c(kIcon, kIcon);
  if (hourglass) {
    Lit(c, RoundBox(9, 4, 22, 4, 1.5f), Rgb(160, 110, 60));
    Lit(c, RoundBox(9, 32, 22, 4, 1.5f), Rgb(160, 110, 60));
    Shape glass = Polygon({{11, 8}, {29, 8}, {21, 20}, {29, 32}, {11, 32}, {19, 20}});
    c.Fill(glass.Grown(1.5f), kInk);
    c.Fill(glass, Rgb(220, 240, 255, 200));
    c.Fill(Polygon({{14, 12}, {26, 12}, {20, 19}}), liquid);
    c.Fill(Polygon({{20, 24}, {27, 31}, {13, 31}}), liquid);
    return c.Render();
  }
  Shape flask = Circle(20, 25, 11).Union(RoundBox(16, 6, 8, 12, 1));
  c.Fill(flask.Grown(2), kInk);
  c.Fill(flask, Rgb(220, 240, 255, 190));
  // The radius of 9.5 inside a bulb of 11 leaves 1.5 of glass around the liquid, and the cut at y
  // 21 makes its level surface.
  c.Fill(Circle(20, 25, 9.5f).Intersect(RoundBox(0, 21, 40, 20, 0)), liquid);
  c.Fill(RoundBox(15, 4, 10, 4, 1.5f), Rgb(160, 110, 60));
  Glint(c, 15, 21, 1.8f);
  return c.Render();
}

SpriteImage GemIcon() {
  Canvas c(kIcon, kIcon);
  Shape g = Polygon({{10, 8}, {30, 8}, {37, 16}, {20, 35}, {3, 16}});
  c.Fill(g.Grown(2), kInk);
  c.Fill(g, Rgb(80, 210, 240));
  c.Fill(Polygon({{10, 8}, {30, 8}, {37, 16}, {3, 16}}), Rgb(170, 240, 255));
  c.Fill(Polygon({{14, 16}, {26, 16}, {20, 35}}), Rgb(60, 170, 220));
  Glint(c, 12, 12, 1.6f);
  return c.Render();
}

SpriteImage LightStone() {
  Canvas c(kIcon, kIcon);
  c.Fill(Circle(20, 20, 19), Rgb(255, 250, 200, 70));
  Lit(c, Polygon({{20, 4}, {31, 14}, {28, 32}, {12, 32}, {9, 14}}), Rgb(255, 244, 190));
  c.Fill(Polygon({{20, 4}, {24, 16}, {20, 30}, {16, 16}}), Color::White().Faded(0.7f));
  return c.Render();
}

SpriteImage Fame() {
  Canvas c(kIcon, kIcon);
  for (int side : {-1, 1})
    for (int i = 0; i < 4; ++i) {
      // The angles run from 0.55 to 0.94 pi, where the cosine is negative; the factor -13 turns it
      // round, so side 1 lies on the right. There the leaves climb from about (22, 31) to (33,
      // 20), and side -1 mirrors them.
      float a = kPi * (0.55f + 0.13f * static_cast<float>(i));
      float x = 20 + side * std::cos(a) * -13.0f, y = 22 + std::sin(a) * 13.0f - 4;
      c.Fill(Ellipse(x, y, 3.5f, 2.2f).Grown(1), kInk);
      c.Fill(Ellipse(x, y, 3.5f, 2.2f), Rgb(110, 190, 90));
    }
  Lit(c, Star(20, 18, 12, 5.2f), Rgb(255, 206, 60));
  Glint(c, 17, 13, 1.4f);
  return c.Render();
}

SpriteImage NoAds() {
  Canvas c(kIcon, kIcon);
  Lit(c, RoundBox(5, 10, 30, 20, 4), Rgb(90, 150, 230));
  c.Fill(Polygon({{11, 25}, {14, 15}, {17, 25}}), Color::White());
  c.Fill(RoundBox(20, 15, 7, 10, 2), Color::White());
  // The bar crosses the card's own outline, so it needs an ink edge to stay readable against it.
  c.Fill(Capsule({6, 34}, {34, 6}, 2.6f).Grown(1.5f), kInk);
  c.Fill(Capsule({6, 34}, {34, 6}, 2.6f), Rgb(230, 60, 60));
  return c.Render();
}

using Maker = std::function<SpriteImage()>;

// Built once, on the first call. It stores functions and no pictures, so listing the names draws
// nothing. RegisterGameArt adds just the keys that are also reward names, so a misspelt key leaves
// its reward without an icon.
const std::map<std::string, Maker>& Makers() {
  static const std::map<std::string, Maker> makers = [] {
    std::map<std::string, Maker> m;
    for (int i = 0; i < 8; ++i) {
      // Names count from 1 and the drawing functions from 0, so "ORE1" draws Nugget(0). `i` is
      // captured by value because the functions run long after the loop has ended.
      m["ORE" + std::to_string(i + 1)] = [i] { return Nugget(i); };
      m["MAT" + std::to_string(i + 1)] = [i] { return Material(i); };
      m["MUSH" + std::to_string(i + 1)] = [i] { return Mushroom(i); };
    }
    m["CRISTAL"] = [] { return CrystalIcon(); };
    m["ORE_TICKET"] = [] { return Ticket(Rgb(250, 196, 60)); };
    m["RED_TICKET"] = [] { return Ticket(Rgb(230, 70, 70)); };
    m["MUSH_BOX1"] = [] { return Box(Rgb(170, 110, 60), Rgb(226, 206, 170)); };
    m["MUSH_BOX2"] = [] { return Box(Rgb(150, 160, 176), Rgb(220, 50, 50)); };
    m["MUSH_BOX3"] = [] { return Box(Rgb(230, 180, 50), Rgb(230, 120, 230)); };
    m["ORE_CHEST"] = [] { return SmallChest(Rgb(90, 110, 150), Rgb(200, 206, 216)); };
    m["TREASURE_CHEST"] = [] { return SmallChest(Rgb(168, 104, 52), Rgb(250, 204, 70)); };
    m["SKILLPOTION"] = [] { return Potion(Rgb(80, 120, 240), false); };
    m["TIMEPOTION"] = [] { return Potion(Rgb(240, 200, 80), true); };
    m["LIGHTSTONE"] = [] { return LightStone(); };
    m["GOLDCOIN"] = [] { return GemIcon(); };
    m["FAME"] = [] { return Fame(); };
    m["REMOVE_ADS"] = [] { return NoAds(); };
    return m;
  }();
  return makers;
}

}  // namespace

// An unknown name gives a default SpriteImage instead of an error. Nothing is cached here: each
// call draws the icon again.
SpriteImage ItemIcon(const std::string& name) {
  auto it = Makers().find(name);
  return it == Makers().end() ? SpriteImage{} : it->second();
}

// The names come out in the map's sorted order, not in the order they were added.
std::vector<std::string> IconMakerNames() {
  std::vector<std::string> out;
  for (const auto& [k, v] : Makers()) out.push_back(k);
  return out;
}

}  // namespace dd::game::view::art

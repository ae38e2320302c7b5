// Pixel art, rasterised shapes, the sprite library and the built-in icons.
#include "platform/ui/sprites.h"

#include <algorithm>
#include <cmath>

namespace dd::platform::ui {

namespace {

// Makes small RGBA images from code and keeps them by name. PixelArt fills an image from rows of
// characters and Rasterize from a shading function sampled over the unit square; both store pixels
// through Put. SpriteLibrary holds a finished image or a maker function, and the first Find runs
// the maker and keeps its result. AddBuiltinSprites registers makers only; their shading functions
// test distances, polygons and curves to choose a colour or clear.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Does no bounds check: x and y must lie inside the image and rgba must already have its full
// size, as both callers arrange.
void Put(SpriteImage& img, int x, int y, Color c) {
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
  img.rgba[i] = Byte(c.r);
  img.rgba[i + 1] = Byte(c.g);
  img.rgba[i + 2] = Byte(c.b);
  img.rgba[i + 3] = Byte(c.a);
}

// Distance helpers for the icon shapes (coordinates in [0, 1)).
float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// t is the nearest point's place along the segment, held to 0..1 so that points past an end
// measure to that end, which gives strokes round caps. The ends must differ, since the squared
// length is the divisor.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return Len(px - ax - t * dx, py - ay - t * dy);
}

// Inside test for a convex or concave polygon (even-odd).
bool InPolygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
  bool in = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    auto [xi, yi] = p[i];
    auto [xj, yj] = p[j];
    // Each edge crossed to the right of the point flips the answer, so an odd count means inside.
    // The first test passes only when the edge's ends lie on different sides of y, which keeps yj
    // - yi from being zero in the division.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

constexpr Color kWhite = Color::White();
constexpr Color kClear = Color::Clear();

}  // namespace

Color SpriteImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || !Valid()) return Color::Clear();
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

// The longest row sets the width; missing cells and characters absent from the palette stay
// transparent. Rows "ab" and "a" make a 2 by 2 image whose lower right pixel is clear.
SpriteImage PixelArt(const std::vector<std::string>& rows, const std::map<char, Color>& palette) {
  SpriteImage img;
  img.height = static_cast<int>(rows.size());
  for (const auto& r : rows) img.width = std::max(img.width, static_cast<int>(r.size()));
  img.rgba.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4, 0);
  img.smooth = false;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < static_cast<int>(rows[static_cast<std::size_t>(y)].size()); ++x) {
      auto it = palette.find(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
      if (it != palette.end()) Put(img, x, y, it->second);
    }
  return img;
}

// Calls shade 16 times a pixel, on a 4 by 4 grid of points with both coordinates scaled to 0..1.
// Negative sizes become 0 and give an empty image without a call.
SpriteImage Rasterize(int width, int height, const std::function<Color(float x, float y)>& shade) {
  SpriteImage img;
  img.width = std::max(0, width);
  img.height = std::max(0, height);
  img.rgba.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4, 0);
  constexpr int kSub = 4;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Average with premultiplied alpha, so transparent samples do not darken the edges.
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          Color c = shade((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) / static_cast<float>(img.width),
                          (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) / static_cast<float>(img.height));
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      // If 8 of the 16 samples are opaque white and the rest clear, r and a are both 8: the colour
      // stays 1 and alpha becomes 0.5. With no coverage there is nothing to divide by.
      Color out = a > 0 ? Color{r / a, g / a, b / a, a / (kSub * kSub)} : kClear;
      Put(img, x, y, out);
    }
  return img;
}

// ---- SpriteLibrary ----

SpriteLibrary& SpriteLibrary::Shared() {
  // Built once on first use and not deleted, so references stay usable while other statics are
  // destroyed at exit.
  static SpriteLibrary* lib = [] {
    auto* l = new SpriteLibrary();
    AddBuiltinSprites(*l);
    return l;
  }();
  return *lib;
}

bool SpriteLibrary::Add(const std::string& name, SpriteImage image) {
  if (!image.Valid()) return false;
  Entry& e = sprites_[name];
  e.image = std::move(image);
  // Drops a maker still waiting; otherwise the next lookup would replace this image with the
  // maker's result.
  e.make = nullptr;
  e.revision = nextRevision_++;
  return true;
}

// Discards any earlier image at once. The revision changes here and not when the maker runs, so a
// first lookup does not look like a change.
void SpriteLibrary::AddLazy(const std::string& name, std::function<SpriteImage()> make) {
  Entry& e = sprites_[name];
  e.image = {};
  e.make = std::move(make);
  e.revision = nextRevision_++;
}

void SpriteLibrary::Make(Entry& e) {
  if (!e.make) return;
  // The maker goes first: a maker that looks this very name up finds an empty sprite.
  std::function<SpriteImage()> make = std::move(e.make);
  e.make = nullptr;
  SpriteImage img = make();
  // The maker is gone by now, so one that gave nothing is not tried again until the name is added
  // anew.
  if (img.Valid()) e.image = std::move(img);
}

// Although const, the first lookup fills the entry. The pointer leads into the library's own
// entry, so adding the same name later changes what it points to.
const SpriteImage* SpriteLibrary::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return nullptr;
  Make(it->second);
  return it->second.image.Valid() ? &it->second.image : nullptr;
}

std::uint64_t SpriteLibrary::Revision(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? 0 : it->second.revision;
}

std::vector<std::string> SpriteLibrary::Names() const {
  // Lazy sprites are listed without being made; a lazy one whose maker already gave nothing
  // is not.
  std::vector<std::string> out;
  for (const auto& [n, e] : sprites_)
    if (e.make || e.image.Valid()) out.push_back(n);
  return out;
}

float SpriteLibrary::Aspect(std::string_view name) const {
  const SpriteImage* s = Find(name);
  return s && s->height > 0 ? static_cast<float>(s->width) / static_cast<float>(s->height) : 1.0f;
}

// ---- Built-in icons ----

void AddBuiltinSprites(SpriteLibrary& lib) {
  // Each icon is made when it is first looked up.
  constexpr int N = 64;
  auto disc = [](float cx, float cy, float r, float x, float y) { return Len(x - cx, y - cy) <= r; };

  // The makers run after this function has returned, so they capture by value; references to
  // locals such as star or gem would dangle.
  lib.AddLazy("circle", [=] { return Rasterize(N, N, [=](float x, float y) { return disc(0.5f, 0.5f, 0.48f, x, y) ? kWhite : kClear; }); });
  lib.AddLazy("ring", [=] { return Rasterize(N, N, [=](float x, float y) {
            float d = Len(x - 0.5f, y - 0.5f);
            return d <= 0.48f && d >= 0.36f ? kWhite : kClear;
          }); });
  lib.AddLazy("check", [=] { return Rasterize(N, N, [=](float x, float y) {
            float d = std::min(SegmentDistance(x, y, 0.18f, 0.52f, 0.42f, 0.76f), SegmentDistance(x, y, 0.42f, 0.76f, 0.84f, 0.26f));
            return d <= 0.085f ? kWhite : kClear;
          }); });
  lib.AddLazy("cross", [=] { return Rasterize(N, N, [=](float x, float y) {
            float d = std::min(SegmentDistance(x, y, 0.22f, 0.22f, 0.78f, 0.78f), SegmentDistance(x, y, 0.78f, 0.22f, 0.22f, 0.78f));
            return d <= 0.08f ? kWhite : kClear;
          }); });
  auto arrow = [](float ax, float ay, float bx, float by, float cx, float cy) {
    return Rasterize(N, N, [=](float x, float y) {
      float d = std::min(SegmentDistance(x, y, ax, ay, bx, by), SegmentDistance(x, y, bx, by, cx, cy));
      return d <= 0.08f ? kWhite : kClear;
    });
  };
  lib.AddLazy("arrow-down", [=] { return arrow(0.22f, 0.36f, 0.5f, 0.66f, 0.78f, 0.36f); });
  lib.AddLazy("arrow-left", [=] { return arrow(0.64f, 0.22f, 0.34f, 0.5f, 0.64f, 0.78f); });
  lib.AddLazy("arrow-right", [=] { return arrow(0.36f, 0.22f, 0.66f, 0.5f, 0.36f, 0.78f); });

  std::vector<std::pair<float, float>> star;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, as y grows downwards, and steps by 36 degrees. Even points lie on the
    // outer radius and odd ones on the inner; the first is (0.5, 0.05).
    float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
    float r = i % 2 == 0 ? 0.48f : 0.2f;
    star.emplace_back(0.5f + r * std::cos(a), 0.53f + r * std::sin(a));
  }
  const Color gold{1.0f, 0.82f, 0.25f, 1.0f}, goldDark{0.85f, 0.55f, 0.1f, 1.0f};
  lib.AddLazy("star", [=] { return Rasterize(N, N, [=](float x, float y) { return InPolygon(x, y, star) ? Mix(gold, goldDark, y) : kClear; }); });

  lib.AddLazy("coin", [=] { return Rasterize(N, N, [=](float x, float y) {
            float d = Len(x - 0.5f, y - 0.5f);
            if (d > 0.47f) return kClear;
            if (d > 0.39f) return goldDark;
            Color face = Mix(Color{1.0f, 0.9f, 0.45f, 1}, gold, y);
            // An embossed mark in the middle.
            if (std::fabs(x - 0.5f) < 0.07f && std::fabs(y - 0.5f) < 0.2f) return Mix(face, goldDark, 0.6f);
            return face;
          }); });
  std::vector<std::pair<float, float>> gem{{0.22f, 0.32f}, {0.38f, 0.14f}, {0.62f, 0.14f}, {0.78f, 0.32f}, {0.5f, 0.88f}};
  const Color gemLight{0.55f, 0.95f, 1.0f, 1}, gemDark{0.15f, 0.45f, 0.95f, 1};
  lib.AddLazy("gem", [=] { return Rasterize(N, N, [=](float x, float y) {
            if (!InPolygon(x, y, gem)) return kClear;
            if (y < 0.32f) return gemLight;  // the table facet
            // Darkens downwards and to the right. On the centre line the mix runs from 0 at y =
            // 0.32 to about 0.9 at the tip, y = 0.88. The clamp catches the left side, where x -
            // 0.5 is negative.
            return Mix(gemLight, gemDark, std::clamp((y - 0.32f) * 1.6f + (x - 0.5f), 0.0f, 1.0f));
          }); });
  lib.AddLazy("ticket", [=] { return Rasterize(N, N, [=](float x, float y) {
            bool body = x > 0.08f && x < 0.92f && y > 0.24f && y < 0.76f;
            bool notch = disc(0.08f, 0.5f, 0.1f, x, y) || disc(0.92f, 0.5f, 0.1f, x, y);
            if (!body || notch) return kClear;
            // y * 10 splits the height into tenths, and the first half of each is painted: 0.30 to
            // 0.35 is a dash, 0.35 to 0.40 a gap.
            bool perforation = std::fabs(x - 0.66f) < 0.015f && std::fmod(y * 10.0f, 1.0f) < 0.5f;
            return perforation ? Color{0.7f, 0.3f, 0.15f, 1} : Mix(Color{1.0f, 0.55f, 0.3f, 1}, Color{0.9f, 0.35f, 0.2f, 1}, y);
          }); });
  lib.AddLazy("heart", [=] { return Rasterize(N, N, [=](float x, float y) {
            // v is flipped to point up, as the curve needs. Points where f is not positive are
            // inside: at (0.5, 0.42) u and v are 0 and f is -0.216.
            float u = (x - 0.5f) * 2.2f, v = (0.42f - y) * 2.2f;
            float f = std::pow(u * u + v * v - 0.6f, 3.0f) - u * u * v * v * v;
            return f <= 0 ? Color{0.95f, 0.3f, 0.4f, 1} : kClear;
          }); });
  // An envelope: the mail button's icon.
  lib.AddLazy("letter", [=] { return Rasterize(N, N, [=](float x, float y) {
            if (x < 0.1f || x > 0.9f || y < 0.24f || y > 0.78f) return kClear;
            // The flap's two edges from the top corners to the middle.
            const float flap = 0.24f + 0.3f * (1.0f - std::fabs(x - 0.5f) * 2.0f);
            if (std::fabs(y - flap) < 0.035f) return Color{0.55f, 0.6f, 0.7f, 1};
            return y < flap ? Color{0.93f, 0.95f, 1.0f, 1} : Color{0.85f, 0.88f, 0.95f, 1};
          }); });
  lib.AddLazy("lock", [=] { return Rasterize(N, N, [=](float x, float y) {
            bool body = x > 0.2f && x < 0.8f && y > 0.45f && y < 0.9f;
            float d = Len(x - 0.5f, y - 0.45f);
            // The arc is centred on the body's top edge and kept above it, so the two parts meet.
            bool shackle = y < 0.45f && d < 0.25f && d > 0.15f;
            bool hole = disc(0.5f, 0.64f, 0.06f, x, y);
            return (body && !hole) || shackle ? kWhite : kClear;
          }); });
  lib.AddLazy("gear", [=] { return Rasterize(N, N, [=](float x, float y) {
            float dx = x - 0.5f, dy = y - 0.5f;
            float d = Len(dx, dy);
            float a = std::atan2(dy, dx);
            // The cosine peaks eight times around the circle, giving eight teeth; the 0.2
            // threshold makes each a little narrower than the gap beside it.
            float teeth = std::cos(a * 8.0f) > 0.2f ? 0.47f : 0.37f;
            return d <= teeth && d >= 0.15f ? kWhite : kClear;
          }); });
}

}  // namespace dd::platform::ui

// A small vector toolkit for the procedural sprites: shapes as signed distances in sprite pixels,
// painted in layers (later layers over earlier ones) and rasterised anti-aliased by the sprite
// library. Each layer carries a bounding box so that samples far from it cost nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/view/art_palette.h"
#include "platform/ui/sprites.h"

namespace dd::game::view::art {

using platform::ui::SpriteImage;

struct P {
  float x = 0, y = 0;
};

// Signed distance (negative inside) at a point, in pixels.
using Sdf = std::function<float(float, float)>;
// Colour at a point inside a layer (gradients, speckles).
using Paint = std::function<Color(float, float)>;

struct Box {
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
  bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  Box Grown(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
};

inline float Len(float x, float y) { return std::sqrt(x * x + y * y); }

struct Shape {
  Sdf sdf;
  Box box;
  // The same shape grown by `d` pixels (outlines are a grown copy drawn underneath).
  Shape Grown(float d) const {
    Sdf s = sdf;
    return {[s, d](float x, float y) { return s(x, y) - d; }, box.Grown(d)};
  }
  // Parts of this shape outside `cut` (a bite taken out).
  Shape Minus(const Shape& cut) const {
    Sdf a = sdf, b = cut.sdf;
    return {[a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); }, box};
  }
  Shape Intersect(const Shape& o) const {
    Sdf a = sdf, b = o.sdf;
    return {[a, b](float x, float y) { return std::max(a(x, y), b(x, y)); }, box};
  }
  Shape Union(const Shape& o) const {
    Sdf a = sdf, b = o.sdf;
    Box bb{std::min(box.x0, o.box.x0), std::min(box.y0, o.box.y0), std::max(box.x1, o.box.x1),
           std::max(box.y1, o.box.y1)};
    return {[a, b](float x, float y) { return std::min(a(x, y), b(x, y)); }, bb};
  }
};

inline Shape Circle(float cx, float cy, float r) {
  return {[=](float x, float y) { return Len(x - cx, y - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}};
}

inline Shape Ellipse(float cx, float cy, float rx, float ry) {
  float k = std::min(rx, ry);
  return {[=](float x, float y) { return (Len((x - cx) / rx, (y - cy) / ry) - 1.0f) * k; },
          {cx - rx, cy - ry, cx + rx, cy + ry}};
}

// A box with rounded corners, from its top-left corner and size.
inline Shape RoundBox(float x0, float y0, float w, float h, float r) {
  float cx = x0 + w * 0.5f, cy = y0 + h * 0.5f, hw = w * 0.5f - r, hh = h * 0.5f - r;
  return {[=](float x, float y) {
            float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
            return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
          },
          {x0, y0, x0 + w, y0 + h}};
}

// A thick line with round ends.
inline Shape Capsule(P a, P b, float r) {
  return {[=](float x, float y) {
            float dx = b.x - a.x, dy = b.y - a.y;
            float den = dx * dx + dy * dy;
            float t = den > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / den, 0.0f, 1.0f) : 0.0f;
            return Len(x - a.x - t * dx, y - a.y - t * dy) - r;
          },
          {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

// Any simple polygon (exact signed distance).
inline Shape Polygon(std::vector<P> pts) {
  Box bb{1e9f, 1e9f, -1e9f, -1e9f};
  for (const P& p : pts) bb = {std::min(bb.x0, p.x), std::min(bb.y0, p.y), std::max(bb.x1, p.x), std::max(bb.y1, p.y)};
  return {[pts](float x, float y) {
            float d = 1e18f;
            bool inside = false;
            for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
              P a = pts[j], b = pts[i];
              float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
              float den = ex * ex + ey * ey;
              float t = den > 0 ? std::clamp((wx * ex + wy * ey) / den, 0.0f, 1.0f) : 0.0f;
              float qx = wx - ex * t, qy = wy - ey * t;
              d = std::min(d, qx * qx + qy * qy);
              if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            return inside ? -std::sqrt(d) : std::sqrt(d);
          },
          bb};
}

// Hash noise in [0, 1) for speckles and per-cell variation; deterministic.
inline float Hash(int x, int y, int seed = 0) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

inline Color Over(Color dst, Color src) {
  float a = src.a + dst.a * (1.0f - src.a);
  if (a <= 0.0f) return Color::Clear();
  auto ch = [&](float s, float d) { return (s * src.a + d * dst.a * (1.0f - src.a)) / a; };
  return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

// Layers painted in order onto a transparent sprite.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {}
  int W() const { return w_; }
  int H() const { return h_; }

  void Fill(const Shape& s, Color c) {
    layers_.push_back({s, [c](float, float) { return c; }});
  }
  void Fill(const Shape& s, Paint p) { layers_.push_back({s, std::move(p)}); }
  // A vertical gradient over the shape's box.
  void Gradient(const Shape& s, Color top, Color bottom) {
    float y0 = s.box.y0, y1 = s.box.y1;
    layers_.push_back({s, [=](float, float y) {
                         float t = y1 > y0 ? std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f) : 0.0f;
                         return Mix(top, bottom, t);
                       }});
  }
  // The shape with a dark rim `w` pixels wide around it (drawn first, so later fills sit on it).
  void Outlined(const Shape& s, Color fill, Color rim, float w) {
    Fill(s.Grown(w), rim);
    Fill(s, fill);
  }

  Color Sample(float x, float y) const {
    Color out = Color::Clear();
    for (const Layer& l : layers_) {
      if (!l.shape.box.Grown(0.5f).Contains(x, y)) continue;
      if (l.shape.sdf(x, y) <= 0.0f) out = Over(out, l.paint(x, y));
    }
    return out;
  }

  // The same picture as rasterising Sample (4 x 4 samples a pixel, averaged with premultiplied
  // alpha), made faster: a layer's distance is taken once at the pixel's centre, and only a
  // layer whose edge may cross the pixel is tested at each sample. The distances are true
  // distances or bounds of them (they grow by at most one per pixel), and samples lie within
  // 0.54 pixels of the centre, so a centre farther than kDecided from the edge decides them all.
  SpriteImage Render() const {
    constexpr int kSub = 4;
    constexpr float kDecided = 1.0f;
    SpriteImage img;
    img.width = std::max(0, w_);
    img.height = std::max(0, h_);
    img.rgba.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4, 0);
    const float fw = static_cast<float>(img.width), fh = static_cast<float>(img.height);
    // The sample positions of Rasterize, in pixels, rounded as it rounds them.
    std::vector<float> sampleX(static_cast<std::size_t>(img.width) * kSub), sampleY(static_cast<std::size_t>(img.height) * kSub);
    for (int x = 0; x < img.width; ++x)
      for (int sx = 0; sx < kSub; ++sx)
        sampleX[static_cast<std::size_t>(x * kSub + sx)] =
            (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) / fw * static_cast<float>(w_);
    for (int y = 0; y < img.height; ++y)
      for (int sy = 0; sy < kSub; ++sy)
        sampleY[static_cast<std::size_t>(y * kSub + sy)] =
            (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) / fh * static_cast<float>(h_);
    std::vector<Box> boxes;
    for (const Layer& l : layers_) boxes.push_back(l.shape.box.Grown(0.5f));
    enum : std::uint8_t { kOut, kIn, kEdge };
    std::vector<std::uint8_t> state(layers_.size());
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
        for (std::size_t i = 0; i < layers_.size(); ++i) {
          if (!boxes[i].Grown(0.5f).Contains(cx, cy)) {
            state[i] = kOut;  // every sample is outside the layer's box
            continue;
          }
          const float d = layers_[i].shape.sdf(cx, cy);
          state[i] = d <= -kDecided ? kIn : d > kDecided ? kOut : kEdge;
        }
        float r = 0, g = 0, b = 0, a = 0;
        for (int sy = 0; sy < kSub; ++sy)
          for (int sx = 0; sx < kSub; ++sx) {
            const float px = sampleX[static_cast<std::size_t>(x * kSub + sx)];
            const float py = sampleY[static_cast<std::size_t>(y * kSub + sy)];
            Color c = Color::Clear();
            for (std::size_t i = 0; i < layers_.size(); ++i) {
              if (state[i] == kOut || !boxes[i].Contains(px, py)) continue;
              if (state[i] == kIn || layers_[i].shape.sdf(px, py) <= 0.0f) c = Over(c, layers_[i].paint(px, py));
            }
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
          }
        const Color out = a > 0 ? Color{r / a, g / a, b / a, a / (kSub * kSub)} : Color::Clear();
        std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
        p[0] = byte(out.r);
        p[1] = byte(out.g);
        p[2] = byte(out.b);
        p[3] = byte(out.a);
      }
    return img;
  }

 private:
  struct Layer {
    Shape shape;
    Paint paint;
  };
  int w_, h_;
  std::vector<Layer> layers_;
};

// Pixel-art canvas: crisp pixels for the characters and the floors.
class Pixels {
 public:
  Pixels(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), Color::Clear()) {}
  int W() const { return w_; }
  int H() const { return h_; }
  void Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || c.a <= 0.0f) return;
    Color& d = px_[static_cast<std::size_t>(y * w_ + x)];
    d = Over(d, c);
  }
  Color Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color::Clear();
    return px_[static_cast<std::size_t>(y * w_ + x)];
  }
  void Replace(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<std::size_t>(y * w_ + x)] = c;
  }
  // Rows of palette characters with their top-left corner at (x, y); ' ' and '.' are clear.
  template <typename Pal>
  void Stamp(const std::vector<const char*>& rows, const Pal& palette, int x, int y) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (int c = 0; rows[r][c] != 0; ++c) {
        char ch = rows[r][c];
        if (ch == '.' || ch == ' ') continue;
        Set(x + c, y + static_cast<int>(r), palette(ch));
      }
  }
  // A one-pixel line (for handles and cracks).
  void Line(float x0, float y0, float x1, float y1, Color c) {
    int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int i = 0; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      Set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), c);
    }
  }
  // Darkens every clear pixel next to a coloured one: a one-pixel outline around the art.
  void OutlineAround(Color c) {
    std::vector<Color> copy = px_;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        if (copy[static_cast<std::size_t>(y * w_ + x)].a > 0.0f) continue;
        bool near = false;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < w_ && ny < h_ && copy[static_cast<std::size_t>(ny * w_ + nx)].a > 0.5f) near = true;
        }
        if (near) px_[static_cast<std::size_t>(y * w_ + x)] = c;
      }
  }
  SpriteImage ToImage(bool smooth = false) const {
    SpriteImage img;
    img.width = w_;
    img.height = h_;
    img.smooth = smooth;
    img.rgba.resize(static_cast<std::size_t>(w_ * h_) * 4);
    for (std::size_t i = 0; i < px_.size(); ++i) {
      const Color& c = px_[i];
      auto b = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
      img.rgba[i * 4] = b(c.r);
      img.rgba[i * 4 + 1] = b(c.g);
      img.rgba[i * 4 + 2] = b(c.b);
      img.rgba[i * 4 + 3] = b(c.a);
    }
    return img;
  }

 private:
  int w_, h_;
  std::vector<Color> px_;
};

}  // namespace dd::game::view::art

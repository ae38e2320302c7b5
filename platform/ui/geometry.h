// Points and rectangles of the UI, in design units (the 540 x 960 portrait design area).
// The y axis points down: (0, 0) is the top-left corner of the screen.
#pragma once

#include <algorithm>

namespace dd::platform::ui {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float k) const { return {x * k, y * k}; }
  bool operator==(const Vec2&) const = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  float Right() const { return x + w; }
  float Bottom() const { return y + h; }
  Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Empty() const { return !(w > 0) || !(h > 0); }
  // Half-open: the right and bottom edges belong to the neighbour.
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Rect Inset(float d) const { return Inset(d, d, d, d); }
  Rect Inset(float l, float t, float r, float b) const { return {x + l, y + t, std::max(0.0f, w - l - r), std::max(0.0f, h - t - b)}; }
  Rect Translated(Vec2 d) const { return {x + d.x, y + d.y, w, h}; }
  Rect Intersect(const Rect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace dd::platform::ui

// Anchor presets and the rect computation.
#include "platform/ui/placement.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace dd::platform::ui {

namespace {

// Turns anchors, pivot, position and size into rects, one axis at a time, and maps points and
// rects between local space and the screen. The table gives each preset its name and anchors,
// which SetAnchors stores together with a matching pivot. SetMargins works from that pivot, so it
// has to come after SetAnchors. ResolveRect then applies the placement to the parent's rect.
struct PresetInfo {
  std::string_view name;
  AnchorPreset preset;
  Vec2 min, max;
};

constexpr std::array<PresetInfo, 16> kPresets{{
    {"top-left", AnchorPreset::TopLeft, {0, 0}, {0, 0}},
    {"top", AnchorPreset::Top, {0.5f, 0}, {0.5f, 0}},
    {"top-right", AnchorPreset::TopRight, {1, 0}, {1, 0}},
    {"left", AnchorPreset::Left, {0, 0.5f}, {0, 0.5f}},
    {"center", AnchorPreset::Center, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"right", AnchorPreset::Right, {1, 0.5f}, {1, 0.5f}},
    {"bottom-left", AnchorPreset::BottomLeft, {0, 1}, {0, 1}},
    {"bottom", AnchorPreset::Bottom, {0.5f, 1}, {0.5f, 1}},
    {"bottom-right", AnchorPreset::BottomRight, {1, 1}, {1, 1}},
    {"stretch", AnchorPreset::Stretch, {0, 0}, {1, 1}},
    {"stretch-top", AnchorPreset::StretchTop, {0, 0}, {1, 0}},
    {"stretch-middle", AnchorPreset::StretchMiddle, {0, 0.5f}, {1, 0.5f}},
    {"stretch-bottom", AnchorPreset::StretchBottom, {0, 1}, {1, 1}},
    {"stretch-left", AnchorPreset::StretchLeft, {0, 0}, {0, 1}},
    {"stretch-center", AnchorPreset::StretchCenter, {0.5f, 0}, {0.5f, 1}},
    {"stretch-right", AnchorPreset::StretchRight, {1, 0}, {1, 1}},
}};

const PresetInfo& Info(AnchorPreset p) {
  for (const auto& i : kPresets)
    if (i.preset == p) return i;
  // An unlisted value falls back to center, so that entry has to stay at index 4.
  return kPresets[4];
}

// Start and length of one axis of the widget inside a parent span.
std::pair<float, float> Axis(float parentStart, float parentLen, float aMin, float aMax, float pivot, float pos,
                             float size) {
  // With a parent from 0 to 200, anchors 0 and 1, pivot 0.5, size -30 and position 5, the length
  // is 170, the pivot lands at 105 and the start at 20.
  float spanStart = parentStart + aMin * parentLen;
  float span = (aMax - aMin) * parentLen;
  float len = span + size;
  float pivotAt = spanStart + span * pivot + pos;
  return {pivotAt - len * pivot, len};
}

}  // namespace

std::optional<AnchorPreset> ParseAnchorPreset(std::string_view name) {
  for (const auto& i : kPresets)
    if (i.name == name) return i.preset;
  return std::nullopt;
}

Placement& Placement::SetAnchors(AnchorPreset preset) {
  const PresetInfo& i = Info(preset);
  anchorMin = i.min;
  anchorMax = i.max;
  // For stretch-top, x is spread and y is not, so the pivot is (0.5, 0).
  pivot = {i.min.x == i.max.x ? i.min.x : 0.5f, i.min.y == i.max.y ? i.min.y : 0.5f};
  return *this;
}

Placement& Placement::SetMargins(float left, float top, float right, float bottom) {
  // Length = span - left - right, and the pivot sits where those edges put it.
  size = {-(left + right), -(top + bottom)};
  // Left 20 and right 10 at pivot 0.5 give size -30 and position 5, the case worked out in Axis.
  position = {left * (1 - pivot.x) - right * pivot.x, top * (1 - pivot.y) - bottom * pivot.y};
  return *this;
}

Placement Placement::Fill(float margin) {
  Placement t;
  t.SetMargins(margin, margin, margin, margin);
  return t;
}

Placement Placement::Anchored(AnchorPreset preset, Vec2 position, Vec2 size) {
  Placement t;
  t.SetAnchors(preset);
  t.position = position;
  t.size = size;
  return t;
}

Rect ResolveRect(const Placement& t, const Rect& parent) {
  auto [x, w] = Axis(parent.x, parent.w, t.anchorMin.x, t.anchorMax.x, t.pivot.x, t.position.x, t.size.x);
  auto [y, h] = Axis(parent.y, parent.h, t.anchorMin.y, t.anchorMax.y, t.pivot.y, t.position.y, t.size.y);
  // Margins wider than the parent give a negative length, which becomes 0.
  return {x, y, std::max(0.0f, w), std::max(0.0f, h)};
}

Rect Affine::Apply(const Rect& r) const {
  Vec2 a = Apply(Vec2{r.x, r.y});
  Vec2 b = Apply(Vec2{r.Right(), r.Bottom()});
  // A negative scale swaps the corners, so they are sorted again here.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Affine Affine::ScaledAbout(Vec2 pivot, Vec2 s) const {
  // local p -> pivot + s * (p - pivot) -> this.
  Affine r;
  r.sx = sx * s.x;
  r.sy = sy * s.y;
  // Keeps the pivot in place: from the identity, pivot 50 and scale 2 give offset -50, and -50 + 2
  // * 50 is 50.
  r.ox = ox + sx * (pivot.x - s.x * pivot.x);
  r.oy = oy + sy * (pivot.y - s.y * pivot.y);
  return r;
}

Vec2 Affine::Inverse(Vec2 screen) const {
  // An axis scaled to zero has no inverse and answers 0.
  return {sx != 0 ? (screen.x - ox) / sx : 0.0f, sy != 0 ? (screen.y - oy) / sy : 0.0f};
}

}  // namespace dd::platform::ui

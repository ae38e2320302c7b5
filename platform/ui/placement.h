// The rect model of a widget: anchors in the parent's rect, a pivot, a position and a size,
// and a scale about the pivot. Coordinates are design units with y pointing down, anchors and
// pivots are fractions of a rect ((0, 0) top-left, (1, 1) bottom-right).
//
// Along each axis: the anchor span runs from parent + anchorMin * parentSize to
// parent + anchorMax * parentSize; the widget's size is that span plus `size`; its pivot sits at
// spanStart + span * pivot + position. With equal anchors `size` is the plain size and
// `position` the pivot's offset from the anchor point; with stretched anchors `size` is the
// growth over the span (negative for margins).
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/geometry.h"

namespace dd::platform::ui {

enum class AnchorPreset : int {
  TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight,
  // Both axes stretched.
  Stretch,
  // Stretched horizontally along the top, middle or bottom edge.
  StretchTop, StretchMiddle, StretchBottom,
  // Stretched vertically along the left edge, the centre line or the right edge.
  StretchLeft, StretchCenter, StretchRight,
};

// Names as written in layout files: "top-left", "top", ..., "stretch", "stretch-top", ...
std::optional<AnchorPreset> ParseAnchorPreset(std::string_view name);

struct Placement {
  // The default fills the parent exactly.
  Vec2 anchorMin{0.0f, 0.0f};
  Vec2 anchorMax{1.0f, 1.0f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{};
  Vec2 size{};
  Vec2 scale{1.0f, 1.0f};

  // Anchors and pivot of the preset (the pivot goes to the anchor point, or the middle of a
  // stretched axis); position and size stay.
  Placement& SetAnchors(AnchorPreset preset);
  // Insets from the edges of the anchor span, for stretched axes (left, top, right, bottom).
  Placement& SetMargins(float left, float top, float right, float bottom);

  static Placement Fill(float margin = 0.0f);
  static Placement Anchored(AnchorPreset preset, Vec2 position, Vec2 size);
  bool operator==(const Placement&) const = default;
};

// The widget's rect inside `parent`, before its scale.
Rect ResolveRect(const Placement& t, const Rect& parent);

// A mapping from a widget's local space to the screen: screen = offset + scale * local.
struct Affine {
  float ox = 0, oy = 0, sx = 1, sy = 1;
  Vec2 Apply(Vec2 p) const { return {ox + sx * p.x, oy + sy * p.y}; }
  Rect Apply(const Rect& r) const;
  // This mapping after a scale of `s` about the point `pivot` (in local space).
  Affine ScaledAbout(Vec2 pivot, Vec2 s) const;
  Vec2 Inverse(Vec2 screen) const;
};

}  // namespace dd::platform::ui

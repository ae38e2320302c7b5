// The drawing interface the UI and the game draw through; a renderer implements it (the SDL
// renderer on screen, the recording one in tests). Coordinates are design units; colours have
// straight alpha.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/widgets.h"

namespace dd::platform::ui {

struct TextStyle {
  float size = 24.0f;
  Color color = Color::White();
  bool bold = false;
  TextAlign align = TextAlign::Center;
  TextAlign valign = TextAlign::Center;
  // Break lines at the box's width.
  bool wrap = true;
  // When not clear, a copy is drawn first, offset down and right, as a shadow.
  Color shadow = Color::Clear();
  // Multiplies into every colour of the text (tags included).
  float opacity = 1.0f;
  // False: the text is drawn as written, tags and all (typed text).
  bool rich = true;
};

// A box as the widgets draw them: a rounded fill (with an optional vertical gradient), an
// outline and a soft drop shadow.
struct BoxStyle {
  float radius = 0.0f;
  Color top = Color::Clear();
  Color bottom = Color::Clear();
  Color border = Color::Clear();
  float borderWidth = 0.0f;
  Color shadow = Color::Clear();
  // How far the shadow falls below the box, and how soft its edge is.
  float shadowOffset = 4.0f;
  float shadowBlur = 4.0f;
};

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  // The shadow, then the fill, then the outline; renderers may draw it in one go.
  virtual void DrawBox(const Rect& r, const BoxStyle& box);

  // A box with rounded corners (radius 0: square); `bottom` differing from `top` makes a
  // vertical gradient.
  virtual void FillRoundedRect(const Rect& r, float radius, Color top, Color bottom) = 0;
  void FillRect(const Rect& r, Color c) { FillRoundedRect(r, 0.0f, c, c); }
  // The outline of a rounded box, `width` thick, inside the rect.
  virtual void StrokeRoundedRect(const Rect& r, float radius, float width, Color c) = 0;
  virtual void DrawLine(Vec2 a, Vec2 b, float width, Color c) = 0;
  virtual void FillCircle(Vec2 center, float radius, Color c) = 0;
  virtual void StrokeCircle(Vec2 center, float radius, float width, Color c) = 0;
  // A convex polygon.
  virtual void FillPolygon(std::span<const Vec2> points, Color c) = 0;
  // A sprite of the sprite library, tinted; `uv` picks a part of it in fractions (for fills).
  virtual void DrawSprite(std::string_view name, const Rect& dst, Color tint, bool flipX = false, bool flipY = false,
                          const Rect& uv = Rect{0, 0, 1, 1}) = 0;
  // Rich text laid out in the box.
  virtual void DrawText(std::string_view richText, const Rect& box, const TextStyle& style) = 0;
  // Size of the rich text laid out at most `maxWidth` wide (<= 0: one line per line break).
  virtual Vec2 MeasureText(std::string_view richText, const TextStyle& style, float maxWidth) = 0;
  // Drawing is cut to the intersection of the pushed rects.
  virtual void PushClip(const Rect& r) = 0;
  virtual void PopClip() = 0;
  // The painter calls this before it draws a widget's own parts (not its children), so that a
  // context can tell which widget a box or a text belongs to (the layout audit).
  virtual void BeginWidget(const Widget& /*w*/) {}
};

// Records the calls, for tests of what is drawn; text is measured at a fixed advance per
// character.
class RecordingDrawContext final : public DrawContext {
 public:
  struct Call {
    enum class Kind : int { Box, Stroke, Line, Circle, Polygon, Sprite, Text, PushClip, PopClip };
    Kind kind;
    Rect rect;
    Color color;
    std::string text;  // sprite name or text
  };

  void FillRoundedRect(const Rect& r, float radius, Color top, Color bottom) override;
  void StrokeRoundedRect(const Rect& r, float radius, float width, Color c) override;
  void DrawLine(Vec2 a, Vec2 b, float width, Color c) override;
  void FillCircle(Vec2 center, float radius, Color c) override;
  void StrokeCircle(Vec2 center, float radius, float width, Color c) override;
  void FillPolygon(std::span<const Vec2> points, Color c) override;
  void DrawSprite(std::string_view name, const Rect& dst, Color tint, bool flipX, bool flipY, const Rect& uv) override;
  void DrawText(std::string_view richText, const Rect& box, const TextStyle& style) override;
  Vec2 MeasureText(std::string_view richText, const TextStyle& style, float maxWidth) override;
  void PushClip(const Rect& r) override;
  void PopClip() override;

  const std::vector<Call>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }
  // Calls of one kind whose text equals `text` (any text when empty).
  std::vector<Call> Find(Call::Kind kind, std::string_view text = {}) const;

 private:
  std::vector<Call> calls_;
};

}  // namespace dd::platform::ui

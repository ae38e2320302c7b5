// The recording draw context.
#include "platform/ui/draw.h"

#include <algorithm>

#include "platform/ui/rich_text.h"

namespace dd::platform::ui {

namespace {
// Half the font size per character, one font size per line.
class FixedMeasurer final : public TextMeasurer {
 public:
  float TextWidth(std::string_view utf8, float size, bool) const override;
  float LineHeight(float size) const override { return size; }
  float Ascent(float size) const override { return size * 0.8f; }
};
}  // namespace

float FixedMeasurer::TextWidth(std::string_view utf8, float size, bool) const {
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so a two-byte letter counts once. Three
  // letters at size 24 measure 36.
  float n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n * size * 0.5f;
}

void DrawContext::DrawBox(const Rect& r, const BoxStyle& b) {
  // Later calls paint over earlier ones, so the shadow goes first and the outline last. Parts with
  // no alpha issue no call at all.
  if (b.shadow.a > 0) FillRoundedRect(r.Translated({0, b.shadowOffset}), b.radius, b.shadow, b.shadow.Faded(0.6f));
  // One visible end is enough, since a gradient may fade to clear.
  if (b.top.a > 0 || b.bottom.a > 0) FillRoundedRect(r, b.radius, b.top, b.bottom);
  if (b.borderWidth > 0 && b.border.a > 0) StrokeRoundedRect(r, b.radius, b.borderWidth, b.border);
}

void RecordingDrawContext::FillRoundedRect(const Rect& r, float, Color top, Color) {
  // Only the top colour is kept; a test cannot tell a gradient from a flat fill by this record.
  calls_.push_back({Call::Kind::Box, r, top, {}});
}

void RecordingDrawContext::StrokeRoundedRect(const Rect& r, float, float, Color c) {
  calls_.push_back({Call::Kind::Stroke, r, c, {}});
}

void RecordingDrawContext::DrawLine(Vec2 a, Vec2 b, float, Color c) {
  // The rect holds the start point and the signed distance to the end, so its width or height is
  // negative for a line running left or up.
  calls_.push_back({Call::Kind::Line, Rect{a.x, a.y, b.x - a.x, b.y - a.y}, c, {}});
}

void RecordingDrawContext::FillCircle(Vec2 center, float radius, Color c) {
  calls_.push_back({Call::Kind::Circle, Rect{center.x - radius, center.y - radius, 2 * radius, 2 * radius}, c, {}});
}

void RecordingDrawContext::StrokeCircle(Vec2 center, float radius, float, Color c) {
  // Outlines share the Circle kind with filled circles and are told apart by the text: Find with
  // "stroke" returns outlines only, with no text both.
  calls_.push_back({Call::Kind::Circle, Rect{center.x - radius, center.y - radius, 2 * radius, 2 * radius}, c, "stroke"});
}

void RecordingDrawContext::FillPolygon(std::span<const Vec2> points, Color c) {
  Rect bounds;
  if (!points.empty()) {
    // Starting from the first point, not from zero, keeps the origin out of the bounds. An empty
    // polygon is still recorded, with an empty rect.
    float l = points[0].x, t = points[0].y, r = l, b = t;
    for (Vec2 p : points) {
      l = std::min(l, p.x);
      t = std::min(t, p.y);
      r = std::max(r, p.x);
      b = std::max(b, p.y);
    }
    bounds = {l, t, r - l, b - t};
  }
  calls_.push_back({Call::Kind::Polygon, bounds, c, {}});
}

void RecordingDrawContext::DrawSprite(std::string_view name, const Rect& dst, Color tint, bool, bool, const Rect&) {
  calls_.push_back({Call::Kind::Sprite, dst, tint, std::string(name)});
}

void RecordingDrawContext::DrawText(std::string_view richText, const Rect& box, const TextStyle& style) {
  // The colour is stored with the opacity applied, the text with its tags as written.
  calls_.push_back({Call::Kind::Text, box, style.color.Faded(style.opacity), std::string(richText)});
}

Vec2 RecordingDrawContext::MeasureText(std::string_view richText, const TextStyle& style, float maxWidth) {
  FixedMeasurer m;
  // Plain text becomes a single run, so its tags are measured as ordinary characters.
  std::vector<RichRun> runs =
      style.rich ? ParseRichText(richText, style.color, style.size, style.bold)
                 : std::vector<RichRun>{RichRun{RichRun::Kind::Text, std::string(richText), style.color, style.size, style.bold}};
  TextLayout l = LayoutRichText(runs, maxWidth, m);
  return {l.width, l.height};
}

// Clips are recorded but not applied: later calls keep their full rects.
void RecordingDrawContext::PushClip(const Rect& r) { calls_.push_back({Call::Kind::PushClip, r, {}, {}}); }

void RecordingDrawContext::PopClip() { calls_.push_back({Call::Kind::PopClip, {}, {}, {}}); }

std::vector<RecordingDrawContext::Call> RecordingDrawContext::Find(Call::Kind kind, std::string_view text) const {
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.kind == kind && (text.empty() || c.text == text)) out.push_back(c);
  return out;
}

}  // namespace dd::platform::ui

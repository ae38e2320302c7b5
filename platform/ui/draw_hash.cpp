// The hashing draw context.
#include "platform/ui/draw_hash.h"

namespace dd::platform::ui {

namespace {
// Each call's kind goes into the hash first, so that calls of different kinds with the same
// arguments differ.
enum class Op : unsigned char { Box, Fill, Stroke, Line, Circle, Ring, Polygon, Sprite, Text, Push, Pop, Widget };
}  // namespace

void HashingDrawContext::Reset(std::uint64_t seed) {
  // This is the FNV-1a starting value. Call this before each frame's first draw call, otherwise
  // the new calls are hashed on top of the last frame's.
  hash_ = 0xcbf29ce484222325ULL;
  Add(seed);
}

// Hashes field by field, because mixing the whole struct would take in padding bytes around the
// bools, which can differ between equal styles. A field added to TextStyle needs a line here, or a
// change in it alone leaves the hash the same.
void HashingDrawContext::AddText(const TextStyle& s) {
  Add(s.size);
  Add(s.color);
  Add(s.bold);
  Add(s.align);
  Add(s.valign);
  Add(s.wrap);
  Add(s.shadow);
  Add(s.opacity);
  Add(s.rich);
}

void HashingDrawContext::AddBox(const BoxStyle& b) {
  Add(b.radius);
  Add(b.top);
  Add(b.bottom);
  Add(b.border);
  Add(b.borderWidth);
  Add(b.shadow);
  Add(b.shadowOffset);
  Add(b.shadowBlur);
}

void HashingDrawContext::DrawBox(const Rect& r, const BoxStyle& box) {
  Add(Op::Box);
  Add(r);
  AddBox(box);
  // Passed on whole, so the other context's own DrawBox decides how shadow, fill and outline are
  // drawn.
  if (forward_) other_.DrawBox(r, box);
}

void HashingDrawContext::FillRoundedRect(const Rect& r, float radius, Color top, Color bottom) {
  Add(Op::Fill);
  Add(r);
  Add(radius);
  Add(top);
  Add(bottom);
  if (forward_) other_.FillRoundedRect(r, radius, top, bottom);
}

void HashingDrawContext::StrokeRoundedRect(const Rect& r, float radius, float width, Color c) {
  Add(Op::Stroke);
  Add(r);
  Add(radius);
  Add(width);
  Add(c);
  if (forward_) other_.StrokeRoundedRect(r, radius, width, c);
}

void HashingDrawContext::DrawLine(Vec2 a, Vec2 b, float width, Color c) {
  Add(Op::Line);
  Add(a);
  Add(b);
  Add(width);
  Add(c);
  if (forward_) other_.DrawLine(a, b, width, c);
}

void HashingDrawContext::FillCircle(Vec2 center, float radius, Color c) {
  Add(Op::Circle);
  Add(center);
  Add(radius);
  Add(c);
  if (forward_) other_.FillCircle(center, radius, c);
}

void HashingDrawContext::StrokeCircle(Vec2 center, float radius, float width, Color c) {
  Add(Op::Ring);
  Add(center);
  Add(radius);
  Add(width);
  Add(c);
  if (forward_) other_.StrokeCircle(center, radius, width, c);
}

void HashingDrawContext::FillPolygon(std::span<const Vec2> points, Color c) {
  Add(Op::Polygon);
  // The count marks where the points end and the colour begins. An empty span adds just its zero
  // count.
  Add(points.size());
  Mix(points.data(), points.size_bytes());
  Add(c);
  if (forward_) other_.FillPolygon(points, c);
}

void HashingDrawContext::DrawSprite(std::string_view name, const Rect& dst, Color tint, bool flipX, bool flipY,
                                    const Rect& uv) {
  Add(Op::Sprite);
  // Picks the string_view overload, which hashes length and characters; the template would hash
  // the pointer.
  Add(name);
  Add(dst);
  Add(tint);
  Add(flipX);
  Add(flipY);
  Add(uv);
  if (forward_) other_.DrawSprite(name, dst, tint, flipX, flipY, uv);
}

void HashingDrawContext::DrawText(std::string_view richText, const Rect& box, const TextStyle& style) {
  Add(Op::Text);
  Add(richText);
  Add(box);
  AddText(style);
  if (forward_) other_.DrawText(richText, box, style);
}

Vec2 HashingDrawContext::MeasureText(std::string_view richText, const TextStyle& style, float maxWidth) {
  // Measures even when not forwarding, since layout needs the real size. Nothing is hashed, as
  // measuring draws nothing.
  return other_.MeasureText(richText, style, maxWidth);
}

void HashingDrawContext::PushClip(const Rect& r) {
  Add(Op::Push);
  Add(r);
  if (forward_) other_.PushClip(r);
}

void HashingDrawContext::PopClip() {
  // Hashed because position matters: push, A, pop, B clips only A, while push, A, B, pop clips
  // both.
  Add(Op::Pop);
  if (forward_) other_.PopClip();
}

void HashingDrawContext::BeginWidget(const Widget& w) {
  // Left out of the hash, since it marks ownership and draws nothing.
  if (forward_) other_.BeginWidget(w);
}

}  // namespace dd::platform::ui

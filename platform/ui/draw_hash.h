// A draw context that draws nothing and keeps a hash of every call made through it: two frames
// with the same hash put the same things on the screen, so the second need not be drawn. A
// second form passes each call on to another context as it hashes it, for frames that are
// drawn anyway. Text is measured by the context the frame would be drawn with.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/ui/draw.h"

namespace dd::platform::ui {

class HashingDrawContext final : public DrawContext {
 public:
  // `measure` measures texts (and, when `forward` is set, receives every call too).
  explicit HashingDrawContext(DrawContext& measure, bool forward = false) : other_(measure), forward_(forward) {}

  // Starts a new frame's hash from `seed` (the output size, say).
  void Reset(std::uint64_t seed = 0);
  std::uint64_t Hash() const { return hash_; }

  void DrawBox(const Rect& r, const BoxStyle& box) override;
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
  void BeginWidget(const Widget& w) override;

 private:
  // FNV-1a over the bytes.
  void Mix(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
  }
  template <typename T>
  void Add(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Mix(&v, sizeof v);
  }
  void Add(std::string_view s) {
    Add(s.size());
    Mix(s.data(), s.size());
  }
  void AddText(const TextStyle& s);
  void AddBox(const BoxStyle& b);

  DrawContext& other_;
  bool forward_;
  std::uint64_t hash_ = 0;
};

}  // namespace dd::platform::ui

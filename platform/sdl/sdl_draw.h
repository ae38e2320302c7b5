// The draw context on an SDL renderer: anti-aliased boxes, rings and circles rasterised once
// and kept as textures, lines and polygons as triangle geometry, sprites from the sprite
// library as textures, and text with SDL2_ttf (DejaVu by default), all from design
// units mapped to pixels by a scale and an offset (the letterbox).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/draw.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/sprites.h"

struct SDL_Renderer;
struct SDL_Texture;
struct _TTF_Font;

namespace dd::platform::sdl {

struct FontFiles {
  std::string regular;
  std::string bold;
};

// DejaVu Sans from fonts-dejavu-core, or the files named by DD_FONT_REGULAR / DD_FONT_BOLD.
FontFiles FindDefaultFonts();

class SdlDrawContext final : public ui::DrawContext, public ui::TextMeasurer {
 public:
  // Needs SDL's video (or a software renderer) to be set up; starts SDL2_ttf itself.
  explicit SdlDrawContext(SDL_Renderer* renderer, FontFiles fonts = FindDefaultFonts(),
                          ui::SpriteLibrary* sprites = nullptr);
  ~SdlDrawContext() override;
  SdlDrawContext(const SdlDrawContext&) = delete;
  SdlDrawContext& operator=(const SdlDrawContext&) = delete;

  // Design units to pixels: pixel = offset + scale * design.
  void SetTransform(float scale, float offsetX, float offsetY);
  float Scale() const { return scale_; }
  // Starts a frame: every clip is dropped, and text textures not drawn for a while are freed.
  void BeginFrame();
  // Frees every texture (after the renderer lost them).
  void DropTextures();
  bool HasFonts() const { return fontsOk_; }
  bool BakesColours() const { return bake_; }
  std::size_t CachedTexts() const { return texts_.size(); }
  std::size_t CachedShapes() const { return shapes_.size(); }

  // The shadow, fill and outline rasterised into one texture (one blended copy a frame).
  void DrawBox(const ui::Rect& r, const ui::BoxStyle& box) override;
  void FillRoundedRect(const ui::Rect& r, float radius, ui::Color top, ui::Color bottom) override;
  void StrokeRoundedRect(const ui::Rect& r, float radius, float width, ui::Color c) override;
  void DrawLine(ui::Vec2 a, ui::Vec2 b, float width, ui::Color c) override;
  void FillCircle(ui::Vec2 center, float radius, ui::Color c) override;
  void StrokeCircle(ui::Vec2 center, float radius, float width, ui::Color c) override;
  void FillPolygon(std::span<const ui::Vec2> points, ui::Color c) override;
  void DrawSprite(std::string_view name, const ui::Rect& dst, ui::Color tint, bool flipX, bool flipY,
                  const ui::Rect& uv) override;
  void DrawText(std::string_view richText, const ui::Rect& box, const ui::TextStyle& style) override;
  ui::Vec2 MeasureText(std::string_view richText, const ui::TextStyle& style, float maxWidth) override;
  void PushClip(const ui::Rect& r) override;
  void PopClip() override;

  float TextWidth(std::string_view utf8, float size, bool bold) const override;
  float LineHeight(float size) const override;
  float Ascent(float size) const override;

 private:
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t lastFrame = 0;
  };
  struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    std::uint64_t revision = 0;
    int w = 0, h = 0;
    bool baked = false;  // a tinted or pre-scaled copy, freed when unused for a while
    bool opaque = false;  // no see-through pixel: copied without blending
    std::uint64_t lastFrame = 0;
  };
  // A rounded box (or ring) rasterised once at its pixel size: UI shapes rarely change between
  // frames, and a texture copy is far cheaper than blended triangles, above all in software.
  struct ShapeTexture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    std::uint64_t lastFrame = 0;
  };
  // The pixel rect a design rect covers, snapped to whole pixels.
  struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  PixelRect Snap(const ui::Rect& r) const;
  // Draws a box of `px` with corner radius `radius` and, for rings, an edge `ring` wide (both
  // in pixels), in `top` fading to `bottom`.
  void DrawShape(const PixelRect& px, float radius, float ring, ui::Color top, ui::Color bottom);
  SDL_Texture* Shape(int w, int h, float radius, float ring, ui::Color top, ui::Color bottom, bool mask, bool& opaque);

  ui::Vec2 ToPixels(ui::Vec2 p) const { return {ox_ + p.x * scale_, oy_ + p.y * scale_}; }
  int PixelSize(float size) const;
  _TTF_Font* Font(int pixelSize, bool bold) const;
  // White glyphs to tint, or (when baking) glyphs in `color`.
  const TextTexture* Text(const std::string& text, int pixelSize, bool bold, ui::Color color);
  // Tints a texture, unless its colour is baked in.
  void Tint(SDL_Texture* t, ui::Color c) const;
  // The sprite's texture; with a baked key, the sprite tinted by `tint` under that key.
  const SpriteTexture* Sprite(std::string_view name, const std::string& bakedKey, ui::Color tint);
  // The sprite made at `w` x `h` pixels and flipped as asked, so that it is copied 1:1; null
  // while that size has not been drawn on an earlier frame too (sizes that change every frame,
  // as in an animation, are scaled at each copy instead).
  const SpriteTexture* Scaled(std::string_view name, int w, int h, bool flipX);
  std::vector<ui::RichRun> Runs(std::string_view text, const ui::TextStyle& style) const;
  // The text laid out at most `maxWidth` wide (<= 0: unwrapped), kept for the next frames.
  const ui::TextLayout& CachedLayout(std::string_view richText, const ui::TextStyle& style, float maxWidth);
  void ApplyClip();
  // Fills a convex polygon given in pixels, with per-vertex colours and a 1-pixel soft edge.
  void FillConvexPixels(const std::vector<ui::Vec2>& pts, const std::vector<ui::Color>& colors);

  SDL_Renderer* renderer_;
  FontFiles fontFiles_;
  ui::SpriteLibrary* sprites_;
  // Colours are baked into the cached textures instead of tinting them at each copy: SDL's
  // software renderer copies tinted textures four times slower than plain ones.
  bool bake_ = false;
  bool ttfStarted_ = false;
  bool fontsOk_ = false;
  float scale_ = 1.0f, ox_ = 0.0f, oy_ = 0.0f;
  std::uint64_t frame_ = 0;
  mutable std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
  mutable std::unordered_map<std::string, float> widths_;
  // The strings the cache keys are written into (one for each kind, as a text width may be
  // asked for while a text's key is in use).
  mutable std::string widthKey_;
  std::string textKey_, spriteKey_, scaledKey_, tintedKey_, shapeKey_, layoutKey_;
  // Texts laid out (before alignment), by what the layout depends on.
  struct LayoutEntry {
    ui::TextLayout layout;
    std::uint64_t lastFrame = 0;
  };
  std::unordered_map<std::string, LayoutEntry> layouts_;
  ui::TextLayout layoutScratch_;
  std::unordered_map<std::string, TextTexture> texts_;
  std::unordered_map<std::string, SpriteTexture> spriteTextures_;
  std::unordered_map<std::string, ShapeTexture> shapes_;
  std::vector<ui::Rect> clips_;  // in pixels
  bool clippedOut_ = false;
  std::vector<std::string> missingSprites_;
  // Pre-scaled sizes asked for once, by key, with the frame they were first asked in.
  std::unordered_map<std::string, std::uint64_t> scaleRequests_;
};

}  // namespace dd::platform::sdl

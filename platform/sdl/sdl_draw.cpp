// Shapes, sprites and text on an SDL renderer.
#include "platform/sdl/sdl_draw.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/log.h"

namespace dd::platform::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
// Text textures not drawn for this many frames are freed.
constexpr std::uint64_t kTextKeepFrames = 120;
constexpr std::size_t kTextCacheLimit = 1500;

SDL_Color ToSdl(ui::Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return SDL_Color{b(c.r), b(c.g), b(c.b), b(c.a)};
}

ui::Color Lerp(ui::Color a, ui::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Corner segments for a radius in pixels: smooth enough, never wasteful.
int CornerSegments(float radiusPx) { return std::clamp(static_cast<int>(radiusPx * 0.5f) + 2, 2, 24); }

// The outline of a rounded rect in pixels, clockwise on screen from the top-left corner; every
// corner gets `segs` + 1 points (so two outlines with the same count pair up).
std::vector<ui::Vec2> RoundedOutline(float x, float y, float w, float h, float r, int segs) {
  r = std::clamp(r, 0.0f, std::min(w, h) * 0.5f);
  std::vector<ui::Vec2> pts;
  pts.reserve(static_cast<std::size_t>(4 * (segs + 1)));
  const ui::Vec2 centers[4] = {{x + r, y + r}, {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}};
  for (int c = 0; c < 4; ++c) {
    float start = kPi + static_cast<float>(c) * kPi * 0.5f;
    for (int i = 0; i <= segs; ++i) {
      float a = start + (kPi * 0.5f) * static_cast<float>(i) / static_cast<float>(segs);
      pts.push_back({centers[c].x + std::cos(a) * r, centers[c].y + std::sin(a) * r});
    }
  }
  return pts;
}

std::vector<ui::Vec2> CircleOutline(ui::Vec2 c, float r) {
  int n = std::clamp(static_cast<int>(r * 0.9f) + 12, 12, 128);
  std::vector<ui::Vec2> pts;
  pts.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
  }
  return pts;
}

// Outward unit normals at each vertex of a convex outline, with the miter length folded in so
// that offsetting by them moves every edge by one unit.
std::vector<ui::Vec2> VertexNormals(const std::vector<ui::Vec2>& pts) {
  const std::size_t n = pts.size();
  ui::Vec2 centroid{};
  for (auto p : pts) centroid = centroid + p;
  centroid = centroid * (1.0f / static_cast<float>(n));
  auto edgeNormal = [&](std::size_t i) {
    ui::Vec2 a = pts[i], b = pts[(i + 1) % n];
    ui::Vec2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < 1e-6f) return ui::Vec2{0, 0};
    ui::Vec2 nrm{d.y / len, -d.x / len};
    ui::Vec2 mid = (a + b) * 0.5f - centroid;
    if (nrm.x * mid.x + nrm.y * mid.y < 0) nrm = nrm * -1.0f;
    return nrm;
  };
  std::vector<ui::Vec2> edges(n);
  for (std::size_t i = 0; i < n; ++i) edges[i] = edgeNormal(i);
  std::vector<ui::Vec2> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Degenerate edges (repeated points) take the neighbours' normals.
    ui::Vec2 prev = edges[(i + n - 1) % n], next = edges[i];
    for (std::size_t k = 2; k < n && prev.x == 0 && prev.y == 0; ++k) prev = edges[(i + n - k) % n];
    for (std::size_t k = 1; k < n && next.x == 0 && next.y == 0; ++k) next = edges[(i + k) % n];
    ui::Vec2 sum = prev + next;
    float len = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    if (len < 1e-6f) {
      out[i] = next;
      continue;
    }
    ui::Vec2 nrm = sum * (1.0f / len);
    float cosHalf = std::max(0.3f, nrm.x * next.x + nrm.y * next.y);
    out[i] = nrm * (1.0f / cosHalf);
  }
  return out;
}

SDL_Vertex Vertex(ui::Vec2 p, SDL_Color c) {
  SDL_Vertex v;
  v.position = SDL_FPoint{p.x, p.y};
  v.color = c;
  v.tex_coord = SDL_FPoint{0, 0};
  return v;
}

std::string ExistingOr(const char* env, const std::vector<std::string>& candidates) {
  if (const char* e = std::getenv(env); e && *e) return e;
  for (const auto& c : candidates) {
    std::error_code ec;
    if (std::filesystem::exists(c, ec)) return c;
  }
  return candidates.empty() ? std::string() : candidates.front();
}

}  // namespace

FontFiles FindDefaultFonts() {
  FontFiles f;
  f.regular = ExistingOr("DD_FONT_REGULAR", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                             "/usr/share/fonts/dejavu/DejaVuSans.ttf"});
  f.bold = ExistingOr("DD_FONT_BOLD", {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                       "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"});
  return f;
}

SdlDrawContext::SdlDrawContext(SDL_Renderer* renderer, FontFiles fonts, ui::SpriteLibrary* sprites)
    : renderer_(renderer), fontFiles_(std::move(fonts)), sprites_(sprites ? sprites : &ui::SpriteLibrary::Shared()) {
  if (TTF_Init() != 0) {
    Logger::Get().Warning("render", std::string("fonts unavailable: ") + TTF_GetError());
  } else {
    ttfStarted_ = true;
    fontsOk_ = true;
    if (!Font(24, false)) {
      Logger::Get().Warning("render", "cannot open the font " + fontFiles_.regular + "; texts are not drawn");
      fontsOk_ = false;
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlDrawContext::~SdlDrawContext() {
  DropTextures();
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

void SdlDrawContext::DropTextures() {
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
  texts_.clear();
  for (auto& [k, t] : spriteTextures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  spriteTextures_.clear();
}

void SdlDrawContext::SetTransform(float scale, float offsetX, float offsetY) {
  scale_ = scale > 0 ? scale : 1.0f;
  ox_ = offsetX;
  oy_ = offsetY;
}

void SdlDrawContext::BeginFrame() {
  ++frame_;
  clips_.clear();
  clippedOut_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (texts_.size() > kTextCacheLimit / 2) {
    for (auto it = texts_.begin(); it != texts_.end();) {
      if (frame_ - it->second.lastFrame > kTextKeepFrames || texts_.size() > kTextCacheLimit) {
        SDL_DestroyTexture(it->second.texture);
        it = texts_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (widths_.size() > 8192) widths_.clear();
}

// ---- shapes ----

void SdlDrawContext::FillConvexPixels(const std::vector<ui::Vec2>& pts, const std::vector<ui::Color>& colors) {
  const std::size_t n = pts.size();
  if (n < 3 || clippedOut_) return;
  std::vector<ui::Vec2> normals = VertexNormals(pts);
  std::vector<SDL_Vertex> v;
  v.reserve(2 * n + 1);
  ui::Vec2 centroid{};
  ui::Color cc{0, 0, 0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    centroid = centroid + pts[i];
    cc = {cc.r + colors[i].r, cc.g + colors[i].g, cc.b + colors[i].b, cc.a + colors[i].a};
  }
  float k = 1.0f / static_cast<float>(n);
  centroid = centroid * k;
  cc = {cc.r * k, cc.g * k, cc.b * k, cc.a * k};
  v.push_back(Vertex(centroid, ToSdl(cc)));
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(pts[i] - normals[i] * 0.5f, ToSdl(colors[i])));
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(pts[i] + normals[i] * 0.5f, ToSdl(colors[i].Faded(0.0f))));
  std::vector<int> idx;
  idx.reserve(9 * n);
  for (std::size_t i = 0; i < n; ++i) {
    int a = static_cast<int>(1 + i), b = static_cast<int>(1 + (i + 1) % n);
    int oa = static_cast<int>(1 + n + i), ob = static_cast<int>(1 + n + (i + 1) % n);
    idx.insert(idx.end(), {0, a, b, a, b, ob, a, ob, oa});
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void SdlDrawContext::RingPixels(const std::vector<ui::Vec2>& outer, const std::vector<ui::Vec2>& inner, ui::Color c) {
  const std::size_t n = outer.size();
  if (n < 3 || inner.size() != n || clippedOut_) return;
  std::vector<ui::Vec2> on = VertexNormals(outer), in = VertexNormals(inner);
  SDL_Color solid = ToSdl(c), clear = ToSdl(c.Faded(0.0f));
  std::vector<SDL_Vertex> v;
  v.reserve(4 * n);
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(outer[i] + on[i] * 0.5f, clear));
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(outer[i] - on[i] * 0.5f, solid));
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(inner[i] + in[i] * 0.5f, solid));
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(inner[i] - in[i] * 0.5f, clear));
  std::vector<int> idx;
  idx.reserve(18 * n);
  for (int band = 0; band < 3; ++band)
    for (std::size_t i = 0; i < n; ++i) {
      int a = static_cast<int>(band * n + i), b = static_cast<int>(band * n + (i + 1) % n);
      int c2 = static_cast<int>((band + 1) * n + i), d = static_cast<int>((band + 1) * n + (i + 1) % n);
      idx.insert(idx.end(), {a, b, d, a, d, c2});
    }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void SdlDrawContext::FillRoundedRect(const ui::Rect& r, float radius, ui::Color top, ui::Color bottom) {
  if (r.Empty() || clippedOut_ || (top.a <= 0 && bottom.a <= 0)) return;
  ui::Vec2 p = ToPixels({r.x, r.y});
  float w = r.w * scale_, h = r.h * scale_;
  float rp = std::clamp(radius * scale_, 0.0f, std::min(w, h) * 0.5f);
  if (rp < 0.75f) {
    if (top == bottom) {
      SDL_Color c = ToSdl(top);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_FRect fr{p.x, p.y, w, h};
      SDL_RenderFillRectF(renderer_, &fr);
      return;
    }
    SDL_Color ct = ToSdl(top), cb = ToSdl(bottom);
    SDL_Vertex v[4] = {Vertex({p.x, p.y}, ct), Vertex({p.x + w, p.y}, ct), Vertex({p.x + w, p.y + h}, cb),
                       Vertex({p.x, p.y + h}, cb)};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    return;
  }
  std::vector<ui::Vec2> pts = RoundedOutline(p.x, p.y, w, h, rp, CornerSegments(rp));
  std::vector<ui::Color> cols(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) cols[i] = Lerp(top, bottom, std::clamp((pts[i].y - p.y) / h, 0.0f, 1.0f));
  FillConvexPixels(pts, cols);
}

void SdlDrawContext::StrokeRoundedRect(const ui::Rect& r, float radius, float width, ui::Color c) {
  if (r.Empty() || clippedOut_ || c.a <= 0) return;
  ui::Vec2 p = ToPixels({r.x, r.y});
  float w = r.w * scale_, h = r.h * scale_;
  float wp = std::clamp(width * scale_, 1.0f, std::min(w, h) * 0.5f);
  float rp = std::clamp(radius * scale_, 0.0f, std::min(w, h) * 0.5f);
  int segs = CornerSegments(rp);
  auto outer = RoundedOutline(p.x, p.y, w, h, rp, segs);
  auto inner = RoundedOutline(p.x + wp, p.y + wp, w - 2 * wp, h - 2 * wp, std::max(0.0f, rp - wp), segs);
  RingPixels(outer, inner, c);
}

void SdlDrawContext::DrawLine(ui::Vec2 a, ui::Vec2 b, float width, ui::Color c) {
  if (clippedOut_ || c.a <= 0) return;
  ui::Vec2 pa = ToPixels(a), pb = ToPixels(b);
  ui::Vec2 d = pb - pa;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len < 1e-4f) return;
  float hw = std::max(0.5f, width * scale_ * 0.5f);
  ui::Vec2 n{-d.y / len * hw, d.x / len * hw};
  std::vector<ui::Vec2> pts{pa + n, pb + n, pb - n, pa - n};
  FillConvexPixels(pts, std::vector<ui::Color>(4, c));
}

void SdlDrawContext::FillCircle(ui::Vec2 center, float radius, ui::Color c) {
  if (clippedOut_ || c.a <= 0 || !(radius > 0)) return;
  auto pts = CircleOutline(ToPixels(center), radius * scale_);
  FillConvexPixels(pts, std::vector<ui::Color>(pts.size(), c));
}

void SdlDrawContext::StrokeCircle(ui::Vec2 center, float radius, float width, ui::Color c) {
  if (clippedOut_ || c.a <= 0 || !(radius > 0)) return;
  ui::Vec2 pc = ToPixels(center);
  float rp = radius * scale_, wp = std::clamp(width * scale_, 1.0f, rp);
  auto outer = CircleOutline(pc, rp + wp * 0.5f);
  std::vector<ui::Vec2> inner;
  inner.reserve(outer.size());
  for (std::size_t i = 0; i < outer.size(); ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(outer.size());
    float ri = std::max(0.0f, rp - wp * 0.5f);
    inner.push_back({pc.x + std::cos(a) * ri, pc.y + std::sin(a) * ri});
  }
  RingPixels(outer, inner, c);
}

void SdlDrawContext::FillPolygon(std::span<const ui::Vec2> points, ui::Color c) {
  if (points.size() < 3 || clippedOut_ || c.a <= 0) return;
  std::vector<ui::Vec2> pts;
  pts.reserve(points.size());
  for (ui::Vec2 p : points) pts.push_back(ToPixels(p));
  FillConvexPixels(pts, std::vector<ui::Color>(pts.size(), c));
}

// ---- sprites ----

const SdlDrawContext::SpriteTexture* SdlDrawContext::Sprite(std::string_view name) {
  const ui::SpriteImage* img = sprites_->Find(name);
  std::string key(name);
  if (!img) {
    if (std::find(missingSprites_.begin(), missingSprites_.end(), key) == missingSprites_.end()) {
      missingSprites_.push_back(key);
      Logger::Get().Warning("render", "no sprite '" + key + "'");
    }
    return nullptr;
  }
  std::uint64_t rev = sprites_->Revision(name);
  SpriteTexture& t = spriteTextures_[key];
  if (t.texture && t.revision == rev) return &t;
  if (t.texture) SDL_DestroyTexture(t.texture);
  t = {};
  t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
  if (!t.texture) return nullptr;
  SDL_UpdateTexture(t.texture, nullptr, img->rgba.data(), img->width * 4);
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.texture, img->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  t.revision = rev;
  t.w = img->width;
  t.h = img->height;
  return &t;
}

void SdlDrawContext::DrawSprite(std::string_view name, const ui::Rect& dst, ui::Color tint, bool flipX, bool flipY,
                                const ui::Rect& uv) {
  if (clippedOut_ || dst.Empty() || tint.a <= 0) return;
  const SpriteTexture* t = Sprite(name);
  if (!t) return;
  SDL_Color c = ToSdl(tint);
  SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t->texture, c.a);
  SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(t->w))),
               static_cast<int>(std::lround(uv.y * static_cast<float>(t->h))),
               std::max(1, static_cast<int>(std::lround(uv.w * static_cast<float>(t->w)))),
               std::max(1, static_cast<int>(std::lround(uv.h * static_cast<float>(t->h))))};
  ui::Vec2 p = ToPixels({dst.x, dst.y});
  SDL_FRect d{p.x, p.y, dst.w * scale_, dst.h * scale_};
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(renderer_, t->texture, &src, &d, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// ---- text ----

int SdlDrawContext::PixelSize(float size) const { return std::clamp(static_cast<int>(std::lround(size * scale_)), 4, 400); }

TTF_Font* SdlDrawContext::Font(int pixelSize, bool bold) const {
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = bold && !fontFiles_.bold.empty() ? fontFiles_.bold : fontFiles_.regular;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

float SdlDrawContext::TextWidth(std::string_view utf8, float size, bool bold) const {
  if (utf8.empty()) return 0.0f;
  int px = PixelSize(size);
  std::string key = std::to_string(px);
  key += bold ? 'b' : 'r';
  key.append(utf8);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  float w;
  TTF_Font* f = fontsOk_ ? Font(px, bold) : nullptr;
  int pw = 0, ph = 0;
  if (f && TTF_SizeUTF8(f, std::string(utf8).c_str(), &pw, &ph) == 0) {
    w = static_cast<float>(pw) / scale_;
  } else {
    w = static_cast<float>(utf8.size()) * size * 0.5f;
  }
  widths_.emplace(std::move(key), w);
  return w;
}

float SdlDrawContext::LineHeight(float size) const {
  TTF_Font* f = fontsOk_ ? Font(PixelSize(size), false) : nullptr;
  return f ? static_cast<float>(TTF_FontLineSkip(f)) / scale_ : size * 1.17f;
}

float SdlDrawContext::Ascent(float size) const {
  TTF_Font* f = fontsOk_ ? Font(PixelSize(size), false) : nullptr;
  return f ? static_cast<float>(TTF_FontAscent(f)) / scale_ : size * 0.93f;
}

const SdlDrawContext::TextTexture* SdlDrawContext::Text(const std::string& text, int pixelSize, bool bold) {
  std::string key = std::to_string(pixelSize);
  key += bold ? 'b' : 'r';
  key += text;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastFrame = frame_;
    return &it->second;
  }
  TTF_Font* f = fontsOk_ ? Font(pixelSize, bold) : nullptr;
  if (!f) return nullptr;
  // White glyphs; the colour comes from the texture's colour modulation.
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  TextTexture t;
  t.texture = SDL_CreateTextureFromSurface(renderer_, s);
  t.w = s->w;
  t.h = s->h;
  t.lastFrame = frame_;
  SDL_FreeSurface(s);
  if (!t.texture) return nullptr;
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  return &texts_.emplace(std::move(key), t).first->second;
}

std::vector<ui::RichRun> SdlDrawContext::Runs(std::string_view text, const ui::TextStyle& style) const {
  if (style.rich) return ui::ParseRichText(text, style.color, style.size, style.bold);
  return {ui::RichRun{ui::RichRun::Kind::Text, std::string(text), style.color, style.size, style.bold}};
}

void SdlDrawContext::DrawText(std::string_view richText, const ui::Rect& box, const ui::TextStyle& style) {
  if (richText.empty() || clippedOut_ || style.opacity <= 0) return;
  ui::TextLayout layout = ui::LayoutRichText(Runs(richText, style), style.wrap ? box.w : 0.0f, *this, sprites_);
  ui::AlignTextLayout(layout, box, style.align, style.valign);
  auto drawPieces = [&](ui::Vec2 offset, const ui::Color* only) {
    for (const ui::TextPiece& p : layout.pieces) {
      if (p.kind == ui::RichRun::Kind::Sprite) {
        if (!only) DrawSprite(p.text, p.box.Translated(offset), ui::Color::White().Faded(style.opacity), false, false, ui::Rect{0, 0, 1, 1});
        continue;
      }
      if (p.text.find_first_not_of(' ') == std::string::npos) continue;
      const TextTexture* t = Text(p.text, PixelSize(p.size), p.bold);
      if (!t) continue;
      ui::Color col = (only ? *only : p.color).Faded(style.opacity);
      if (col.a <= 0) continue;
      SDL_Color c = ToSdl(col);
      SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(t->texture, c.a);
      ui::Vec2 px = ToPixels({p.box.x + offset.x, p.box.y + offset.y});
      SDL_FRect d{std::round(px.x), std::round(px.y), static_cast<float>(t->w), static_cast<float>(t->h)};
      SDL_RenderCopyF(renderer_, t->texture, nullptr, &d);
    }
  };
  if (style.shadow.a > 0) {
    float off = std::max(1.0f / scale_, style.size * 0.06f);
    ui::Color sh = style.shadow;
    drawPieces({off, off}, &sh);
  }
  drawPieces({0, 0}, nullptr);
}

ui::Vec2 SdlDrawContext::MeasureText(std::string_view richText, const ui::TextStyle& style, float maxWidth) {
  ui::TextLayout layout = ui::LayoutRichText(Runs(richText, style), maxWidth, *this, sprites_);
  return {layout.width, layout.height};
}

// ---- clipping ----

void SdlDrawContext::ApplyClip() {
  if (clips_.empty()) {
    clippedOut_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  ui::Rect r = clips_.back();
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.Right())), y1 = static_cast<int>(std::ceil(r.Bottom()));
  // SDL reads an empty clip rect as no clipping at all, so an empty one skips drawing instead.
  clippedOut_ = x1 <= x0 || y1 <= y0;
  if (clippedOut_) return;
  SDL_Rect c{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &c);
}

void SdlDrawContext::PushClip(const ui::Rect& r) {
  ui::Vec2 p = ToPixels({r.x, r.y});
  ui::Rect px{p.x, p.y, r.w * scale_, r.h * scale_};
  clips_.push_back(clips_.empty() ? px : clips_.back().Intersect(px));
  ApplyClip();
}

void SdlDrawContext::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

}  // namespace dd::platform::sdl

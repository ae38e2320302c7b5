// Shapes, sprites and text on an SDL renderer.
#include "platform/sdl/sdl_draw.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/log.h"

namespace dd::platform::sdl {

namespace {

// Text textures not drawn for this many frames are freed.
constexpr std::uint64_t kTextKeepFrames = 120;
// BeginFrame starts sweeping old text textures above half this count (750) and frees even recent
// ones above the full count. The same limit bounds the cached layouts.
constexpr std::size_t kTextCacheLimit = 1500;
// Also the age at which BeginFrame frees scaled and tinted sprite copies.
constexpr std::uint64_t kShapeKeepFrames = 300;
// Shared by plain shapes and whole boxes, which live in one map; sweeping begins above 300
// entries.
constexpr std::size_t kShapeCacheLimit = 600;

// Coverage of the pixel centred at (x, y) by a rounded box of half size (hx, hy) and corner
// radius r centred at the origin: a signed distance, turned into a one-pixel soft edge.
float BoxCoverage(float x, float y, float hx, float hy, float r) {
  // q is the position relative to the inner box that the corner arcs are centred on, so one
  // formula serves edges and corners. With hx = hy = 5 and r = 2, the corner pixel at (4.5, 4.5)
  // gives q = (1.5, 1.5), d = 2.12 - 2 = 0.12 and a coverage of 0.38. With r = 0, the pixel at
  // (4.5, 0.5) gives d = -0.5 and full coverage.
  float qx = std::fabs(x) - (hx - r), qy = std::fabs(y) - (hy - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A static texture from RGBA bytes, stored as ARGB8888: the renderers' own format, so that
// copies blend without a conversion per pixel (the software renderer's fast path).
SDL_Texture* MakeTexture(SDL_Renderer* r, int w, int h, const std::uint8_t* rgba) {
  // The caller owns the result and must handle null, which means SDL could not create the texture.
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  std::vector<Uint32> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    // Packed by shifts into one 32-bit value, which is how SDL defines ARGB8888, so the result
    // does not depend on the machine's byte order.
    argb[i] = (Uint32{p[3]} << 24) | (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | Uint32{p[2]};
  }
  SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
  return t;
}

// The cache keys are written into strings kept from call to call, so that a steady frame,
// which finds every key it makes, allocates nothing for them.
void AppendInt(std::string& s, long v) {
  // A 64-bit long needs at most 20 characters with its sign, so the conversion cannot run out of
  // room. to_chars writes no terminator, hence the append by range.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
}

// Radii and edges to a quarter pixel, so that nearly equal boxes share one texture.
void AppendQuarter(std::string& s, float v) { AppendInt(s, std::lround(v * 4.0f)); }

void AppendColorKey(std::string& s, ui::Color c) {
  for (float v : {c.r, c.g, c.b, c.a}) {
    AppendInt(s, static_cast<long>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f));
    s += ',';
  }
}

SDL_Color ToSdl(ui::Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return SDL_Color{b(c.r), b(c.g), b(c.b), b(c.a)};
}

// t is not clamped; callers keep it within 0..1.
ui::Color Lerp(ui::Color a, ui::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Outward unit normals at each vertex of a convex outline, with the miter length folded in so
// that offsetting by them moves every edge by one unit.
std::vector<ui::Vec2> VertexNormals(const std::vector<ui::Vec2>& pts) {
  // The outline must not be empty, since the centroid divides by n; FillConvexPixels turns away
  // anything under three points.
  const std::size_t n = pts.size();
  // The mean of the vertices lies inside a convex outline, which lets the normals be pointed
  // outward whichever way round the points are listed.
  ui::Vec2 centroid{};
  for (auto p : pts) centroid = centroid + p;
  centroid = centroid * (1.0f / static_cast<float>(n));
  auto edgeNormal = [&](std::size_t i) {
    ui::Vec2 a = pts[i], b = pts[(i + 1) % n];
    ui::Vec2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero normal marks an edge without length; the loops below look for exactly this value.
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
    // `prev` is the edge ending at this vertex and `next` the one starting there. Each walks away
    // from the vertex until it meets a usable edge, and stops after one round when every edge is
    // degenerate.
    for (std::size_t k = 2; k < n && prev.x == 0 && prev.y == 0; ++k) prev = edges[(i + n - k) % n];
    for (std::size_t k = 1; k < n && next.x == 0 && next.y == 0; ++k) next = edges[(i + k) % n];
    ui::Vec2 sum = prev + next;
    float len = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    // Opposite normals cancel out at a fold, so there is no direction to normalise; one edge's
    // normal is used instead of dividing by almost zero.
    if (len < 1e-6f) {
      out[i] = next;
      continue;
    }
    ui::Vec2 nrm = sum * (1.0f / len);
    // Moving both edges out by one unit moves the corner by 1 / cos(half the angle between the
    // normals). For a square corner with normals (1, 0) and (0, 1) the cosine is 0.707 and the
    // result is (1, 1). The floor of 0.3 keeps a very sharp corner from shooting out further than
    // 3.33 units.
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

// A non-empty environment variable wins without a check that its file exists. Otherwise the first
// existing candidate is taken, and if none exists the first one is returned anyway, so that a
// later failure to open it can name a path.
std::string ExistingOr(const char* env, const std::vector<std::string>& candidates) {
  if (const char* e = std::getenv(env); e && *e) return e;
  for (const auto& c : candidates) {
    // The error_code form makes an unreadable path count as absent instead of throwing.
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

// Null `sprites` selects the shared library. The renderer and the library are held by pointer and
// must outlive this object, whose destructor still frees textures of that renderer.
SdlDrawContext::SdlDrawContext(SDL_Renderer* renderer, FontFiles fonts, ui::SpriteLibrary* sprites)
    : renderer_(renderer), fontFiles_(std::move(fonts)), sprites_(sprites ? sprites : &ui::SpriteLibrary::Shared()) {
  if (TTF_Init() != 0) {
    Logger::Get().Warning("render", std::string("fonts unavailable: ") + TTF_GetError());
  } else {
    // Kept apart from fontsOk_: once TTF has started it must be shut down, even if no font could
    // be opened.
    ttfStarted_ = true;
    fontsOk_ = true;
    // A trial opening of the regular font, which also stays in the font cache. If it fails,
    // fontsOk_ turns measuring over to estimates and makes Text return null, so layout goes on
    // working without fonts.
    if (!Font(24, false)) {
      Logger::Get().Warning("render", "cannot open the font " + fontFiles_.regular + "; texts are not drawn");
      fontsOk_ = false;
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  // With the software renderer, colours are written into the pixels and become part of the cache
  // keys; otherwise textures are shared and tinted at each copy. `info` is read only after the
  // call has filled it in.
  bake_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlDrawContext::~SdlDrawContext() {
  // Textures go first, then the fonts, and TTF last, because a font must be closed while TTF is
  // still running.
  DropTextures();
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

// Empties the three texture caches; the next draw of each item makes its texture again. Measured
// widths and layouts are kept.
void SdlDrawContext::DropTextures() {
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.texture);
  texts_.clear();
  // Sprite enters its record before the texture is made, so a failed creation can leave a null
  // here.
  for (auto& [k, t] : spriteTextures_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  spriteTextures_.clear();
  for (auto& [k, t] : shapes_) SDL_DestroyTexture(t.texture);
  shapes_.clear();
}

// The tint stays on the texture after the copy, so any shared texture has to be tinted again
// before each use, even with white.
void SdlDrawContext::Tint(SDL_Texture* t, ui::Color c) const {
  SDL_Color sc = ToSdl(c);
  SDL_SetTextureColorMod(t, sc.r, sc.g, sc.b);
  SDL_SetTextureAlphaMod(t, sc.a);
}

void SdlDrawContext::SetTransform(float scale, float offsetX, float offsetY) {
  // A zero, negative or NaN scale becomes 1, since text measuring divides by the scale.
  scale_ = scale > 0 ? scale : 1.0f;
  ox_ = offsetX;
  oy_ = offsetY;
}

void SdlDrawContext::BeginFrame() {
  // The counter is the clock for every cache: entries are stamped with it when used, and their age
  // is the difference. Text and shape textures are evicted only in this method, so a pointer
  // obtained while drawing a frame stays good for that frame.
  ++frame_;
  // Clips left over from an unbalanced PushClip do not reach the new frame.
  clips_.clear();
  clippedOut_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // With 800 entries only those unused for more than 120 frames go. With 1600, entries are dropped
  // in map order whatever their age until 1500 remain, and from there on only the old ones.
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
  // Widths carry no time stamp, so the whole map is dropped at once and refilled as texts are
  // measured.
  if (widths_.size() > 8192) widths_.clear();
  if (layouts_.size() > kTextCacheLimit) {
    for (auto it = layouts_.begin(); it != layouts_.end();) {
      if (frame_ - it->second.lastFrame > kTextKeepFrames) it = layouts_.erase(it);
      else ++it;
    }
    // If too many layouts are still in recent use, all are dropped; they cost only a new layout.
    if (layouts_.size() > kTextCacheLimit) layouts_.clear();
  }
  if (spriteTextures_.size() > 64) {
    for (auto it = spriteTextures_.begin(); it != spriteTextures_.end();) {
      // Only scaled and tinted copies age out. Textures of sprites in their own size and colours
      // stay until the sprite's revision changes or DropTextures runs.
      if (it->second.baked && frame_ - it->second.lastFrame > kShapeKeepFrames) {
        SDL_DestroyTexture(it->second.texture);
        it = spriteTextures_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (shapes_.size() > kShapeCacheLimit / 2) {
    for (auto it = shapes_.begin(); it != shapes_.end();) {
      if (frame_ - it->second.lastFrame > kShapeKeepFrames || shapes_.size() > kShapeCacheLimit) {
        SDL_DestroyTexture(it->second.texture);
        it = shapes_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

// ---- shapes ----

void SdlDrawContext::FillConvexPixels(const std::vector<ui::Vec2>& pts, const std::vector<ui::Color>& colors) {
  // Takes pixel coordinates of a convex outline and one colour for each point. The inside is a fan
  // around the centroid, and a strip along the outline fades out to give a soft edge.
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
  // Vertex order, which the indices below rely on: 0 is the centroid, 1..n the inner ring, n+1..2n
  // the outer ring.
  v.push_back(Vertex(centroid, ToSdl(cc)));
  // Half a pixel inward here and half a pixel outward below make the fade one pixel wide, centred
  // on the true edge.
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(pts[i] - normals[i] * 0.5f, ToSdl(colors[i])));
  for (std::size_t i = 0; i < n; ++i) v.push_back(Vertex(pts[i] + normals[i] * 0.5f, ToSdl(colors[i].Faded(0.0f))));
  std::vector<int> idx;
  idx.reserve(9 * n);
  for (std::size_t i = 0; i < n; ++i) {
    int a = static_cast<int>(1 + i), b = static_cast<int>(1 + (i + 1) % n);
    int oa = static_cast<int>(1 + n + i), ob = static_cast<int>(1 + n + (i + 1) % n);
    // Each side gets one fan triangle and two for its strip of soft edge. For the last side of a
    // quad (n = 4, i = 3) the modulo closes the ring: a = 4, b = 1, oa = 8, ob = 5.
    idx.insert(idx.end(), {0, a, b, a, b, ob, a, ob, oa});
  }
  // Without a texture SDL uses the renderer's draw blend mode, so that must be BLEND here or the
  // soft edge would be written solid.
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

SdlDrawContext::PixelRect SdlDrawContext::Snap(const ui::Rect& r) const {
  // The edges are rounded, not the size, so boxes that share an edge meet without gap or overlap.
  // At scale 1, x = 0.4 and width 10.2 give edges 0 and 11, and a neighbour starting at 10.6 also
  // starts at 11. A thin box can come out with no width, which callers check for.
  ui::Vec2 a = ToPixels({r.x, r.y}), b = ToPixels({r.Right(), r.Bottom()});
  int x0 = static_cast<int>(std::lround(a.x)), y0 = static_cast<int>(std::lround(a.y));
  int x1 = static_cast<int>(std::lround(b.x)), y1 = static_cast<int>(std::lround(b.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Returns the cached texture of a rounded box, or makes it. `ring` is 0 for a filled shape,
// otherwise the thickness of an outline measured inward. `opaque` is set only when a texture is
// returned. The size must be positive.
SDL_Texture* SdlDrawContext::Shape(int w, int h, float radius, float ring, ui::Color top, ui::Color bottom, bool mask,
                                   bool& opaque) {
  std::string& key = shapeKey_;
  // A 40 x 20 mask with radius 4 and no ring has the key "40x20r16e0". Coloured shapes go on with
  // 'c' and their colours, so they never match a mask.
  key.clear();
  AppendInt(key, w);
  key += 'x';
  AppendInt(key, h);
  key += 'r';
  AppendQuarter(key, radius);
  key += 'e';
  AppendQuarter(key, ring);
  if (!mask) {
    key += 'c';
    AppendColorKey(key, top);
    key += '/';
    AppendColorKey(key, bottom);
  }
  if (auto it = shapes_.find(key); it != shapes_.end()) {
    it->second.lastFrame = frame_;
    opaque = it->second.opaque;
    return it->second.texture;
  }
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  const float hx = static_cast<float>(w) * 0.5f, hy = static_cast<float>(h) * 0.5f;
  const float r = std::clamp(radius, 0.0f, std::min(hx, hy));
  // The inner corner is rounded less by the ring's thickness, which keeps the band equally wide
  // around the bend.
  const float ir = std::max(0.0f, r - ring);
  bool allOpaque = true;
  // Pixels this far inside every edge (and out of the corners) are fully covered: the distance
  // is below -0.75 there, so the coverage would come out as exactly 1.
  const float inX = hx - std::max(r, 0.75f), inY = hy - std::max(r, 0.75f);
  const float edgeX = hx - 0.75f, edgeY = hy - 0.75f;
  for (int y = 0; y < h; ++y) {
    float cy = static_cast<float>(y) + 0.5f - hy;
    // Dividing by h - 1 gives the first row exactly `top` and the last exactly `bottom`; a single
    // row takes `top` and avoids dividing by zero.
    ui::Color c = mask ? ui::Color::White() : Lerp(top, bottom, h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f);
    for (int x = 0; x < w; ++x) {
      float cx = static_cast<float>(x) + 0.5f - hx;
      const float ax = std::fabs(cx), ay = std::fabs(cy);
      // A wide and a tall bar that together leave out the corners. For 100 x 40 with radius 8, inX
      // is 42 and edgeY 19.25, so the pixel at (41.5, 18.5) skips the distance calculation. Rings
      // always take the full path because their middle is empty.
      const bool inside = ring <= 0 && ((ax <= inX && ay <= edgeY) || (ax <= edgeX && ay <= inY));
      float cov = inside ? 1.0f : BoxCoverage(cx, cy, hx, hy, r);
      // What the outer box covers, less what the inner box covers.
      if (ring > 0 && cov > 0) cov *= 1.0f - BoxCoverage(cx, cy, hx - ring, hy - ring, ir);
      float a = cov * c.a;
      // 0.999 still rounds to 255 in the stored byte, so a texture marked opaque really has no
      // lower alpha.
      if (a < 0.999f) allOpaque = false;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
      p[0] = static_cast<std::uint8_t>(c.r * 255.0f + 0.5f);
      p[1] = static_cast<std::uint8_t>(c.g * 255.0f + 0.5f);
      p[2] = static_cast<std::uint8_t>(c.b * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  SDL_Texture* t = MakeTexture(renderer_, w, h, px.data());
  // A failure is not cached, so the next call tries again.
  if (!t) return nullptr;
  // A box without a transparent pixel is copied, not blended: much faster in software.
  SDL_SetTextureBlendMode(t, allOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  shapes_[key] = ShapeTexture{t, allOpaque, frame_};
  opaque = allOpaque;
  return t;
}

void SdlDrawContext::DrawShape(const PixelRect& px, float radius, float ring, ui::Color top, ui::Color bottom) {
  if (px.w <= 0 || px.h <= 0 || clippedOut_) return;
  // Multiplied as long long, since the product of two large ints could overflow. The limit
  // corresponds to 64 MiB of RGBA pixels.
  if (static_cast<long long>(px.w) * px.h > 4096LL * 4096LL) return;  // beyond any screen
  // Flat boxes share a white mask tinted per copy, except where colours are baked.
  bool mask = top == bottom && !bake_;
  bool opaque = false;
  SDL_Texture* t = Shape(px.w, px.h, radius, ring, top, bottom, mask, opaque);
  if (!t) return;
  if (mask) {
    Tint(t, top);
    // An opaque mask tinted with a see-through colour must blend.
    SDL_SetTextureBlendMode(t, opaque && ToSdl(top).a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  SDL_Rect d{px.x, px.y, px.w, px.h};
  SDL_RenderCopy(renderer_, t, nullptr, &d);
}

namespace {
// `src` over `dst`, straight alpha.
ui::Color Over(ui::Color dst, ui::Color src) {
  // Two layers of alpha 0.5 give 0.75, with `src` weighing 2/3 and `dst` 1/3 in the colour. Fully
  // clear results leave early, as the division by `a` would be 0 / 0.
  float a = src.a + dst.a * (1.0f - src.a);
  if (a <= 0.0f) return ui::Color::Clear();
  auto mix = [&](float s, float d) { return (s * src.a + d * dst.a * (1.0f - src.a)) / a; };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
}
}  // namespace

void SdlDrawContext::DrawBox(const ui::Rect& r, const ui::BoxStyle& b) {
  if (r.Empty() || clippedOut_) return;
  const bool shadow = b.shadow.a > 0;
  const bool border = b.borderWidth > 0 && b.border.a > 0;
  // Without shadow or border the cheaper shared shapes will do. Otherwise shadow, fill and border
  // are painted into one texture, so a cached box costs a single copy.
  if (!shadow && !border) {
    FillRoundedRect(r, b.radius, b.top, b.bottom);
    return;
  }
  PixelRect px = Snap(r);
  if (px.w <= 0 || px.h <= 0 || static_cast<long long>(px.w) * px.h > 4096LL * 4096LL) return;
  const float rp = std::clamp(b.radius * scale_, 0.0f, std::min(px.w, px.h) * 0.5f);
  const float bw = border ? std::clamp(b.borderWidth * scale_, 1.0f, std::min(px.w, px.h) * 0.5f) : 0.0f;
  // The shadow moves by whole pixels.
  const float off = shadow ? std::round(b.shadowOffset * scale_) : 0.0f;
  const float blur = shadow ? std::max(1.0f, b.shadowBlur * scale_) : 0.0f;
  // Room around the box for the shadow. With an offset of 4 and a blur of 10 the padding is 10 at
  // each side, 6 above and 14 below. Without a shadow it is 0.
  const int padX = static_cast<int>(std::ceil(blur));
  const int padT = std::max(0, static_cast<int>(std::ceil(blur - off)));
  const int padB = static_cast<int>(std::ceil(off + blur));
  const int w = px.w + 2 * padX, h = px.h + padT + padB;

  std::string& key = shapeKey_;
  // The prefix separates these keys from those of Shape, which start with a digit in the same map.
  // Both build in shapeKey_, so Shape must not be called between here and the store below.
  key.assign("box");
  AppendInt(key, px.w);
  key += 'x';
  AppendInt(key, px.h);
  key += 'r';
  AppendQuarter(key, rp);
  key += 'b';
  AppendQuarter(key, bw);
  key += 'o';
  AppendQuarter(key, off);
  key += 's';
  AppendQuarter(key, blur);
  for (ui::Color c : {b.top, b.bottom, b.border, b.shadow}) AppendColorKey(key, c);
  SDL_Texture* tex = nullptr;
  if (auto it = shapes_.find(key); it != shapes_.end()) {
    it->second.lastFrame = frame_;
    tex = it->second.texture;
  } else {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const float hx = static_cast<float>(px.w) * 0.5f, hy = static_cast<float>(px.h) * 0.5f;
    const float ir = std::max(0.0f, rp - bw);
    for (int y = 0; y < h; ++y) {
      // Positions are taken from the centre of the box itself, not of the padded texture.
      float by = static_cast<float>(y - padT) + 0.5f - hy;
      // Clamped because rows in the padding lie above or below the gradient.
      float along = px.h > 1 ? std::clamp(static_cast<float>(y - padT) / static_cast<float>(px.h - 1), 0.0f, 1.0f) : 0.0f;
      ui::Color fill = Lerp(b.top, b.bottom, along);
      for (int x = 0; x < w; ++x) {
        float bx = static_cast<float>(x - padX) + 0.5f - hx;
        ui::Color c = ui::Color::Clear();
        if (shadow) {
          // A soft edge `blur` pixels wide around the box moved down.
          float qx = std::fabs(bx) - (hx - rp), qy = std::fabs(by - off) - (hy - rp);
          float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
          float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rp;
          // The ramp is centred on the shadow's edge: with a blur of 10 it runs from 1 at d = -5
          // through 0.5 at the edge to 0 at d = 5. The polynomial below flattens both ends, so
          // 0.25 becomes 0.16.
          float t = std::clamp(0.5f - d / blur, 0.0f, 1.0f);
          c = b.shadow.Faded(t * t * (3.0f - 2.0f * t));
        }
        float cov = BoxCoverage(bx, by, hx, hy, rp);
        if (cov > 0) {
          // Painted from back to front: the fill covers the shadow and the border covers the fill.
          // The shadow therefore shows through a see-through fill.
          if (fill.a > 0) c = Over(c, fill.Faded(cov));
          if (border) c = Over(c, b.border.Faded(cov * (1.0f - BoxCoverage(bx, by, hx - bw, hy - bw, ir))));
        }
        std::uint8_t* p = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
        p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    }
    tex = MakeTexture(renderer_, w, h, out.data());
    if (!tex) return;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Marked as not opaque without looking; boxes are always blended and this flag is not read for
    // them.
    shapes_[key] = ShapeTexture{tex, false, frame_};
  }
  // Moved back by the padding, so that the box itself lands on `px`.
  SDL_Rect d{px.x - padX, px.y - padT, w, h};
  SDL_RenderCopy(renderer_, tex, nullptr, &d);
}

void SdlDrawContext::FillRoundedRect(const ui::Rect& r, float radius, ui::Color top, ui::Color bottom) {
  // A gradient is skipped only when both ends are invisible.
  if (r.Empty() || clippedOut_ || (top.a <= 0 && bottom.a <= 0)) return;
  PixelRect px = Snap(r);
  if (px.w <= 0 || px.h <= 0) return;
  float rp = std::clamp(radius * scale_, 0.0f, std::min(px.w, px.h) * 0.5f);
  // A flat box whose corners are too small to see is a plain rectangle fill and needs no texture.
  if (rp < 0.75f && top == bottom) {
    SDL_Color c = ToSdl(top);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_Rect fr{px.x, px.y, px.w, px.h};
    SDL_RenderFillRect(renderer_, &fr);
    // Put back at once, because FillConvexPixels draws with whatever mode is set here.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return;
  }
  DrawShape(px, rp, 0.0f, top, bottom);
}

void SdlDrawContext::StrokeRoundedRect(const ui::Rect& r, float radius, float width, ui::Color c) {
  if (r.Empty() || clippedOut_ || c.a <= 0) return;
  PixelRect px = Snap(r);
  if (px.w <= 0 || px.h <= 0) return;
  float wp = std::clamp(width * scale_, 1.0f, std::min(px.w, px.h) * 0.5f);
  float rp = std::clamp(radius * scale_, 0.0f, std::min(px.w, px.h) * 0.5f);
  // The ring grows inward from the rectangle's edge, so the stroke never reaches outside it.
  DrawShape(px, rp, wp, c, c);
}

void SdlDrawContext::DrawLine(ui::Vec2 a, ui::Vec2 b, float width, ui::Color c) {
  if (clippedOut_ || c.a <= 0) return;
  ui::Vec2 pa = ToPixels(a), pb = ToPixels(b);
  ui::Vec2 d = pb - pa;
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // A line without length has no direction, and the division below needs one.
  if (len < 1e-4f) return;
  // Thin lines are kept at least one pixel wide.
  float hw = std::max(0.5f, width * scale_ * 0.5f);
  // Perpendicular to the line and half its width long. From (0, 0) to (10, 0) with width 4 at
  // scale 1 it is (0, 2), and the four corners below run once around the outline.
  ui::Vec2 n{-d.y / len * hw, d.x / len * hw};
  std::vector<ui::Vec2> pts{pa + n, pb + n, pb - n, pa - n};
  FillConvexPixels(pts, std::vector<ui::Color>(4, c));
}

void SdlDrawContext::FillCircle(ui::Vec2 center, float radius, ui::Color c) {
  // Written as a negation so that a NaN radius is refused too.
  if (clippedOut_ || c.a <= 0 || !(radius > 0)) return;
  PixelRect px = Snap({center.x - radius, center.y - radius, 2 * radius, 2 * radius});
  // A circle is a box whose corner radius is half its shorter side.
  DrawShape(px, static_cast<float>(std::min(px.w, px.h)) * 0.5f, 0.0f, c, c);
}

void SdlDrawContext::StrokeCircle(ui::Vec2 center, float radius, float width, ui::Color c) {
  if (clippedOut_ || c.a <= 0 || !(radius > 0)) return;
  // Unlike StrokeRoundedRect, the stroke is centred on the radius: radius 10 and width 4 cover 8
  // to 12.
  float outer = radius + width * 0.5f;
  PixelRect px = Snap({center.x - outer, center.y - outer, 2 * outer, 2 * outer});
  float wp = std::clamp(width * scale_, 1.0f, static_cast<float>(std::min(px.w, px.h)) * 0.5f);
  DrawShape(px, static_cast<float>(std::min(px.w, px.h)) * 0.5f, wp, c, c);
}

// The points must form a convex outline, as the fill fans out from their centroid.
void SdlDrawContext::FillPolygon(std::span<const ui::Vec2> points, ui::Color c) {
  if (points.size() < 3 || clippedOut_ || c.a <= 0) return;
  std::vector<ui::Vec2> pts;
  pts.reserve(points.size());
  for (ui::Vec2 p : points) pts.push_back(ToPixels(p));
  FillConvexPixels(pts, std::vector<ui::Color>(pts.size(), c));
}

// ---- sprites ----

namespace {

// Pre-scaled copies are kept for sprites drawn up to this size (in pixels, each side).
constexpr int kMaxScaledSide = 2048;

bool AllOpaque(const std::vector<std::uint8_t>& rgba) {
  // Alpha is every fourth byte, starting at index 3.
  for (std::size_t i = 3; i < rgba.size(); i += 4)
    if (rgba[i] != 255) return false;
  return true;
}

std::vector<std::uint8_t> TintedPixels(const ui::SpriteImage& img, ui::Color tint) {
  std::vector<std::uint8_t> px = img.rgba;
  const float k[4] = {tint.r, tint.g, tint.b, tint.a};
  // i % 4 picks the tint's channel, alpha included: a byte of 200 under 0.5 becomes 100.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(px[i] * std::clamp(k[i % 4], 0.0f, 1.0f) + 0.5f);
  return px;
}

// `src` (sw x sh RGBA) resampled to w x h: nearest for pixel art, bilinear on premultiplied
// colour for smooth sprites (as the renderers scale them), mirrored left to right on request.
std::vector<std::uint8_t> Resample(const std::vector<std::uint8_t>& src, int sw, int sh, int w, int h, bool smooth,
                                   bool flipX) {
  // All four sizes must be positive. DrawSprite checks the target size before it gets here.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  auto at = [&](int x, int y) { return &src[(static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x)) * 4]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Only the column written to is mirrored; sampling is the same either way.
      const int ox = flipX ? w - 1 - x : x;
      std::uint8_t* o = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ox)) * 4];
      // Pixel centres are mapped, not corners. From 2 to 4 columns, the targets 0..3 read at 0.25,
      // 0.75, 1.25 and 1.75.
      const float fx = (static_cast<float>(x) + 0.5f) * static_cast<float>(sw) / static_cast<float>(w);
      const float fy = (static_cast<float>(y) + 0.5f) * static_cast<float>(sh) / static_cast<float>(h);
      if (!smooth) {
        const std::uint8_t* p = at(std::min(sw - 1, static_cast<int>(fx)), std::min(sh - 1, static_cast<int>(fy)));
        std::copy(p, p + 4, o);
        continue;
      }
      // Shifted by half a pixel because source colours sit at pixel centres. In the same 2 to 4
      // case, column 1 gives gx = 0.25, a mix of 3/4 of pixel 0 and 1/4 of pixel 1. Clamping
      // repeats the border pixels.
      const float gx = std::clamp(fx - 0.5f, 0.0f, static_cast<float>(sw - 1));
      const float gy = std::clamp(fy - 0.5f, 0.0f, static_cast<float>(sh - 1));
      const int x0 = static_cast<int>(gx), y0 = static_cast<int>(gy);
      const int x1 = std::min(sw - 1, x0 + 1), y1 = std::min(sh - 1, y0 + 1);
      const float tx = gx - static_cast<float>(x0), ty = gy - static_cast<float>(y0);
      const std::uint8_t* q[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
      const float wgt[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
      float a = 0, c[3] = {0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Colours are weighted by their alpha and divided by the total further down, so the hidden
        // colour of transparent pixels does not bleed into the edges.
        const float pa = static_cast<float>(q[k][3]) * wgt[k];
        a += pa;
        for (int ch = 0; ch < 3; ++ch) c[ch] += static_cast<float>(q[k][ch]) * pa;
      }
      for (int ch = 0; ch < 3; ++ch) o[ch] = a > 0 ? static_cast<std::uint8_t>(std::clamp(c[ch] / a, 0.0f, 255.0f) + 0.5f) : 0;
      o[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f) + 0.5f);
    }
  return out;
}

}  // namespace

const SdlDrawContext::SpriteTexture* SdlDrawContext::Sprite(std::string_view name, const std::string& bakedKey, ui::Color tint) {
  const ui::SpriteImage* img = sprites_->Find(name);
  std::string& key = spriteKey_;
  // `bakedKey` refers to tintedKey_ of the caller, so this key needs a string of its own.
  key.assign(bakedKey.empty() ? name : std::string_view(bakedKey));
  if (!img) {
    // Each missing name is logged once, not on every frame.
    if (std::find(missingSprites_.begin(), missingSprites_.end(), std::string(name)) == missingSprites_.end()) {
      missingSprites_.emplace_back(name);
      Logger::Get().Warning("render", "no sprite '" + std::string(name) + "'");
    }
    return nullptr;
  }
  std::uint64_t rev = sprites_->Revision(name);
  // The record is created before its texture. If making the texture fails, it stays with a null
  // one and the next call tries again.
  SpriteTexture& t = spriteTextures_[key];
  t.lastFrame = frame_;
  // A changed revision means the library has new pixels for this name, so the old texture is
  // replaced.
  if (t.texture && t.revision == rev) return &t;
  if (t.texture) SDL_DestroyTexture(t.texture);
  // This also clears the frame stamp, which is why it is set a second time below.
  t = {};
  if (bakedKey.empty()) {
    t.texture = MakeTexture(renderer_, img->width, img->height, img->rgba.data());
    t.opaque = AllOpaque(img->rgba);
  } else {
    std::vector<std::uint8_t> px = TintedPixels(*img, tint);
    t.texture = MakeTexture(renderer_, img->width, img->height, px.data());
    t.opaque = AllOpaque(px);
  }
  if (!t.texture) return nullptr;
  SDL_SetTextureBlendMode(t.texture, t.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.texture, img->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  t.revision = rev;
  t.baked = !bakedKey.empty();
  t.lastFrame = frame_;
  // DrawSprite multiplies its 0..1 source rectangle by this size.
  t.w = img->width;
  t.h = img->height;
  return &t;
}

const SdlDrawContext::SpriteTexture* SdlDrawContext::Scaled(std::string_view name, int w, int h, bool flipX) {
  std::string& key = scaledKey_;
  // Keys look like "name@64x32", with an 'f' added for a mirrored copy.
  key.assign(name);
  key += '@';
  AppendInt(key, w);
  key += 'x';
  AppendInt(key, h);
  if (flipX) key += 'f';
  const ui::SpriteImage* img = sprites_->Find(name);
  if (!img) return nullptr;
  const std::uint64_t rev = sprites_->Revision(name);
  if (auto it = spriteTextures_.find(key); it != spriteTextures_.end() && it->second.revision == rev && it->second.texture) {
    it->second.lastFrame = frame_;
    return &it->second;
  }
  // Made only for a size asked for on an earlier frame as well.
  auto [req, fresh] = scaleRequests_.try_emplace(key, frame_);
  // On the first request, and on repeats within that frame, null sends DrawSprite to the ordinary
  // scaled copy. A sprite whose size changes on each frame thus does not fill the cache with
  // copies used once. Clearing the requests only delays a copy.
  if (fresh || req->second == frame_) {
    if (scaleRequests_.size() > 4096) scaleRequests_.clear();
    return nullptr;
  }
  scaleRequests_.erase(req);
  std::vector<std::uint8_t> px = Resample(img->rgba, img->width, img->height, w, h, img->smooth, flipX);
  SpriteTexture& t = spriteTextures_[key];
  if (t.texture) SDL_DestroyTexture(t.texture);
  t = {};
  t.texture = MakeTexture(renderer_, w, h, px.data());
  // The empty record is removed, so no entry without a texture stays behind.
  if (!t.texture) {
    spriteTextures_.erase(key);
    return nullptr;
  }
  t.opaque = AllOpaque(px);
  SDL_SetTextureBlendMode(t.texture, t.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  t.revision = rev;
  // Lets BeginFrame free the copy once that size is no longer drawn.
  t.baked = true;
  t.lastFrame = frame_;
  t.w = w;
  t.h = h;
  return &t;
}

void SdlDrawContext::DrawSprite(std::string_view name, const ui::Rect& dst, ui::Color tint, bool flipX, bool flipY,
                                const ui::Rect& uv) {
  if (clippedOut_ || dst.Empty() || tint.a <= 0) return;
  SDL_Color c = ToSdl(tint);
  // Judged after rounding to bytes, so a tint of 0.999 counts as white.
  bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  // A whole sprite drawn at another size than its own is copied from a copy made at that size:
  // a 1:1 copy costs a fraction of a scaled one. The size is the one the window gives it, so
  // copies are made again only when the window changes size.
  ui::Vec2 p = ToPixels({dst.x, dst.y});
  const int pw = static_cast<int>(std::lround(dst.w * scale_)), ph = static_cast<int>(std::lround(dst.h * scale_));
  // Scaled copies hold the whole image and at most a left-right flip; parts and upside-down
  // drawing take the general path.
  const bool whole = uv.x == 0 && uv.y == 0 && uv.w == 1 && uv.h == 1 && !flipY;
  if (whole && pw > 0 && ph > 0 && pw <= kMaxScaledSide && ph <= kMaxScaledSide) {
    const ui::SpriteImage* img = sprites_->Find(name);
    // Not for colours baked in (flashes and fades would make a copy per colour).
    const bool baked = bake_ && !plain;
    if (img && !baked && (img->width != pw || img->height != ph)) {
      if (const SpriteTexture* s = Scaled(name, pw, ph, flipX)) {
        // One scaled copy serves all tints, so colour and blend mode are set for each draw.
        Tint(s->texture, tint);
        SDL_SetTextureBlendMode(s->texture, s->opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_Rect d{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), pw, ph};
        SDL_RenderCopy(renderer_, s->texture, nullptr, &d);
        return;
      }
    }
  }
  // When baking, a tinted sprite is a sprite of its own.
  std::string& tinted = tintedKey_;
  // An empty string tells Sprite to use the untinted pixels. It stays empty unless colours are
  // baked and the tint changes something.
  tinted.clear();
  if (bake_ && !plain) {
    tinted.assign(name);
    tinted += '|';
    AppendColorKey(tinted, tint);
  }
  const SpriteTexture* t = Sprite(name, tinted, tint);
  if (!t) return;
  // A baked texture already has the colour in its pixels; tinting it again would apply the colour
  // twice.
  if (tinted.empty()) Tint(t->texture, tint);
  // Opaque sprites are copied, not blended, unless the tint makes them see-through.
  SDL_SetTextureBlendMode(t->texture, t->opaque && (!tinted.empty() || c.a == 255) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // On a 64-pixel-wide sprite, uv.x = 0.5 and uv.w = 0.25 select 16 columns from column 32. At
  // least one pixel is taken, however small the part.
  SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(t->w))),
               static_cast<int>(std::lround(uv.y * static_cast<float>(t->h))),
               std::max(1, static_cast<int>(std::lround(uv.w * static_cast<float>(t->w)))),
               std::max(1, static_cast<int>(std::lround(uv.h * static_cast<float>(t->h))))};
  SDL_FRect d{p.x, p.y, dst.w * scale_, dst.h * scale_};
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(renderer_, t->texture, &src, &d, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// ---- text ----

int SdlDrawContext::PixelSize(float size) const { return std::clamp(static_cast<int>(std::lround(size * scale_)), 4, 400); }

TTF_Font* SdlDrawContext::Font(int pixelSize, bool bold) const {
  auto key = std::make_pair(pixelSize, bold);
  // A null from an earlier failure is returned as well, so a font that cannot be opened is tried
  // once per size and weight, not at each call.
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
  std::string& key = widthKey_;
  key.clear();
  AppendInt(key, px);
  key += bold ? 'b' : 'r';
  key.append(utf8);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  float w;
  TTF_Font* f = fontsOk_ ? Font(px, bold) : nullptr;
  int pw = 0, ph = 0;
  // Copied into a string because the view need not end in a zero byte, which SDL_ttf expects.
  if (f && TTF_SizeUTF8(f, std::string(utf8).c_str(), &pw, &ph) == 0) {
    w = static_cast<float>(pw) / scale_;
  } else {
    // Without a font, half the text size per byte: 10 bytes at size 20 count as 100.
    w = static_cast<float>(utf8.size()) * size * 0.5f;
  }
  widths_.emplace(key, w);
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

const SdlDrawContext::TextTexture* SdlDrawContext::Text(const std::string& text, int pixelSize, bool bold, ui::Color color) {
  std::string& key = textKey_;
  key.clear();
  AppendInt(key, pixelSize);
  key += bold ? 'b' : 'r';
  // When baking, each colour has its own texture. Otherwise one white texture per text, size and
  // weight serves every colour.
  if (bake_) {
    AppendColorKey(key, color);
    key += '|';
  }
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
  if (bake_ && s->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(s) == 0) {
    // White glyphs to coloured ones: every channel times the colour's.
    SDL_Color c = ToSdl(color);
    for (int y = 0; y < s->h; ++y) {
      // Rows are stepped by the pitch in bytes, as a surface may have padding at the end of a row.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        Uint32 p = row[x];
        // Adding 127 before dividing rounds to nearest; a full 255 yields exactly the colour's own
        // value.
        Uint32 a = ((p >> 24) * c.a + 127) / 255;
        Uint32 r = (((p >> 16) & 0xFF) * c.r + 127) / 255, g = (((p >> 8) & 0xFF) * c.g + 127) / 255, b = ((p & 0xFF) * c.b + 127) / 255;
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
    SDL_UnlockSurface(s);
  }
  TextTexture t;
  t.texture = SDL_CreateTextureFromSurface(renderer_, s);
  t.w = s->w;
  t.h = s->h;
  t.lastFrame = frame_;
  // Freed before the check below, so that it is released on failure too; the size has been read by
  // then.
  SDL_FreeSurface(s);
  if (!t.texture) return nullptr;
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  return &texts_.emplace(key, t).first->second;
}

std::vector<ui::RichRun> SdlDrawContext::Runs(std::string_view text, const ui::TextStyle& style) const {
  // Text that is not rich becomes a single run, so any markup in it is shown as written.
  if (style.rich) return ui::ParseRichText(text, style.color, style.size, style.bold);
  return {ui::RichRun{ui::RichRun::Kind::Text, std::string(text), style.color, style.size, style.bold}};
}

const ui::TextLayout& SdlDrawContext::CachedLayout(std::string_view richText, const ui::TextStyle& style, float maxWidth) {
  // What the layout depends on: the text, how it is read, its base colour, size and weight,
  // the width it wraps at and the scale it is measured at.
  std::string& key = layoutKey_;
  key.clear();
  key += style.rich ? 'r' : 'p';
  key += style.bold ? 'b' : 'n';
  // Exactly: a width a hair narrower may wrap a line.
  for (float v : {style.size, maxWidth, scale_}) {
    // The float's bits are taken as they are, so widths of 10.0 and 10.01 get separate layouts.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    AppendInt(key, static_cast<long>(bits));
    key += '/';
  }
  key += '/';
  // Opacity, shadow and alignment are left out because DrawText applies them after the layout;
  // texts differing only in those share one entry.
  AppendColorKey(key, style.color);
  key += '|';
  key.append(richText);
  auto it = layouts_.find(key);
  // The layout is given this object to measure with, while `key` is still needed for the new
  // entry. That works because TextWidth builds its keys in another string.
  if (it == layouts_.end())
    it = layouts_.emplace(key, LayoutEntry{ui::LayoutRichText(Runs(richText, style), maxWidth, *this, sprites_), 0}).first;
  it->second.lastFrame = frame_;
  return it->second.layout;
}

void SdlDrawContext::DrawText(std::string_view richText, const ui::Rect& box, const ui::TextStyle& style) {
  if (richText.empty() || clippedOut_ || style.opacity <= 0) return;
  // The laid-out text is copied into a layout kept from call to call, whose pieces' strings
  // keep their room: a steady frame lays out nothing and allocates nothing here.
  ui::TextLayout& layout = layoutScratch_;
  // Aligning changes the layout, so it is done on a copy and the cached one can serve boxes
  // elsewhere. A width of 0 is passed for text that does not wrap.
  layout = CachedLayout(richText, style, style.wrap ? box.w : 0.0f);
  ui::AlignTextLayout(layout, box, style.align, style.valign);
  auto drawPieces = [&](ui::Vec2 offset, const ui::Color* only) {
    for (const ui::TextPiece& p : layout.pieces) {
      if (p.kind == ui::RichRun::Kind::Sprite) {
        // Sprites within the text cast no shadow; the shadow pass has `only` set.
        if (!only) DrawSprite(p.text, p.box.Translated(offset), ui::Color::White().Faded(style.opacity), false, false, ui::Rect{0, 0, 1, 1});
        continue;
      }
      // Pieces of nothing but spaces have nothing to draw.
      if (p.text.find_first_not_of(' ') == std::string::npos) continue;
      ui::Color col = (only ? *only : p.color).Faded(style.opacity);
      if (col.a <= 0) continue;
      // The colour includes the opacity, so when baking, each step of a fade makes a texture of
      // its own.
      const TextTexture* t = Text(p.text, PixelSize(p.size), p.bold, col);
      if (!t) continue;
      if (!bake_) Tint(t->texture, col);
      ui::Vec2 px = ToPixels({p.box.x + offset.x, p.box.y + offset.y});
      // Whole pixels and the texture's own size give a 1:1 copy, which keeps the glyphs sharp.
      SDL_FRect d{std::round(px.x), std::round(px.y), static_cast<float>(t->w), static_cast<float>(t->h)};
      SDL_RenderCopyF(renderer_, t->texture, nullptr, &d);
    }
  };
  if (style.shadow.a > 0) {
    // At least one screen pixel, which is 1 / scale_ in layout units. At scale 1 a size of 24
    // gives 1.44.
    float off = std::max(1.0f / scale_, style.size * 0.06f);
    ui::Color sh = style.shadow;
    drawPieces({off, off}, &sh);
  }
  drawPieces({0, 0}, nullptr);
}

ui::Vec2 SdlDrawContext::MeasureText(std::string_view richText, const ui::TextStyle& style, float maxWidth) {
  // Uses the same cache as DrawText, so measuring a text and then drawing it at that width lays it
  // out once.
  const ui::TextLayout& layout = CachedLayout(richText, style, maxWidth);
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
  // Rounded outward, so partly covered pixels stay visible: 10.3 to 20.2 becomes 10 to 21.
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.Right())), y1 = static_cast<int>(std::ceil(r.Bottom()));
  // SDL reads an empty clip rect as no clipping at all, so an empty one skips drawing instead.
  clippedOut_ = x1 <= x0 || y1 <= y0;
  // SDL keeps the clip it had before; the drawing methods check clippedOut_ and return, so nothing
  // is drawn under the old one.
  if (clippedOut_) return;
  SDL_Rect c{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderSetClipRect(renderer_, &c);
}

void SdlDrawContext::PushClip(const ui::Rect& r) {
  ui::Vec2 p = ToPixels({r.x, r.y});
  ui::Rect px{p.x, p.y, r.w * scale_, r.h * scale_};
  // Each entry is already cut to the one around it, so a nested clip can only shrink and the top
  // entry is all ApplyClip needs. They are stored in pixels, so a later SetTransform does not move
  // them.
  clips_.push_back(clips_.empty() ? px : clips_.back().Intersect(px));
  ApplyClip();
}

void SdlDrawContext::PopClip() {
  // A pop without a matching push is ignored and leaves drawing unclipped.
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

}  // namespace dd::platform::sdl

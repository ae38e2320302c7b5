// Frame time of drawing a screen full of widgets with SDL's software renderer (the slowest
// renderer the game may get, and the one of offscreen runs), at the design size and at twice
// that (a high-DPI phone), the layout and hit-test pass alone, and the first frame of a fresh
// renderer (font opening and text textures included).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/package.h"
#include "platform/ui/painter.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

namespace {

using namespace dd::platform;

// A home-like screen: a top bar of counters with icons, a grid of 18 item cards, a settings
// strip and a bottom menu of icon buttons.
constexpr const char* kScreen = R"({
  "styles": {
    "card": {"fill": "#34405a", "gradient": "#283249", "radius": 12, "border": "#56637f", "borderWidth": 2, "shadow": "#00000055"},
    "menu": {"fill": "#3f86f0", "gradient": "#2a62c8", "radius": 14, "fontSize": 18, "shadow": "#00000055"}
  },
  "components": {
    "Screen": {
      "type": "panel", "style": {"fill": "#1d2433", "gradient": "#0e121b"},
      "children": [
        {"type": "panel", "name": "topBar", "rect": {"anchor": "stretch-top", "size": [0, 70]}, "style": {"fill": "#00000088"},
         "children": [
           {"type": "text", "name": "gold", "text": "<sprite name=coin> 12,345,678", "rect": {"anchor": "left", "pos": [16, 0], "size": [170, 40]}, "style": {"align": "left", "fontSize": 22}},
           {"type": "text", "name": "gems", "text": "<sprite name=gem> <color=cyan>4,321</color>", "rect": {"anchor": "center", "size": [150, 40]}, "style": {"fontSize": 22}},
           {"type": "text", "name": "tickets", "text": "<sprite name=ticket> 17<size=70%>/20</size>", "rect": {"anchor": "right", "pos": [-16, 0], "size": [150, 40]}, "style": {"align": "right", "fontSize": 22}}
         ]},
        {"type": "text", "name": "title", "text": "Inventory", "rect": {"anchor": "stretch-top", "pos": [0, 80], "size": [0, 50]}, "style": {"fontSize": 32, "bold": true, "shadow": "#00000088"}},
        {"type": "list", "name": "grid", "item": "Card", "count": 18, "columns": 3, "spacing": 10, "padding": 10,
         "rect": {"anchor": "stretch", "margin": [10, 140, 10, 250]}, "style": {"fill": "#00000044", "radius": 14}},
        {"type": "slider", "name": "bgm", "value": 0.6, "rect": {"anchor": "bottom", "pos": [0, -190], "size": [420, 36]}},
        {"type": "toggle", "name": "sfx", "on": true, "text": "Effects", "rect": {"anchor": "bottom", "pos": [0, -140], "size": [420, 36]}},
        {"type": "panel", "name": "menu", "rect": {"anchor": "stretch-bottom", "size": [0, 110]}, "style": {"fill": "#00000099"},
         "children": [
           {"type": "button", "name": "m0", "class": "menu", "sprite": "star", "text": "Up", "rect": {"anchor": "left", "pos": [12, 0], "size": [96, 80]}},
           {"type": "button", "name": "m1", "class": "menu", "sprite": "gem", "text": "Shop", "rect": {"anchor": "left", "pos": [117, 0], "size": [96, 80]}},
           {"type": "button", "name": "m2", "class": "menu", "text": "<b>GO</b>", "rect": {"anchor": "center", "size": [96, 80]}, "style": {"fill": "#f0a53f", "gradient": "#d0802a", "fontSize": 30}},
           {"type": "button", "name": "m3", "class": "menu", "sprite": "heart", "text": "Fame", "rect": {"anchor": "right", "pos": [-117, 0], "size": [96, 80]}},
           {"type": "button", "name": "m4", "class": "menu", "sprite": "gear", "rect": {"anchor": "right", "pos": [-12, 0], "size": [96, 80]}}
         ]}
      ]
    },
    "Card": {
      "type": "panel", "class": "card", "rect": {"anchor": "top-left", "size": [160, 130]},
      "children": [
        {"type": "image", "name": "icon", "sprite": "gem", "keepAspect": true, "rect": {"anchor": "top", "pos": [0, 8], "size": [56, 56]}},
        {"type": "text", "name": "name", "text": "Blue crystal", "rect": {"anchor": "stretch-top", "pos": [0, 66], "size": [-10, 24]}, "style": {"fontSize": 16}},
        {"type": "button", "name": "use", "text": "x<color=gold>99</color>", "rect": {"anchor": "bottom", "pos": [0, -6], "size": [120, 30]}, "style": {"fontSize": 16, "radius": 10}}
      ]
    }
  }
})";

struct Screen {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  ui::PackageLibrary lib;
  ui::UiRoot* uiRoot = nullptr;

  Screen() {
    lib.LoadFromText("Bench", kScreen);
    uiRoot = &ui::CreateWidget<ui::UiRoot>(world, "UIRoot");
    lib.CreateComponent(world, "Bench", "Screen", &uiRoot->gameObject());
  }
};

// A software renderer drawing into plain memory: no window, no display.
struct SoftwareTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  explicit SoftwareTarget(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~SoftwareTarget() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

void DrawFrame(SDL_Renderer* r, dd::platform::sdl::SdlDrawContext& dc, ui::UiRoot& uiRoot) {
  dc.BeginFrame();
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  ui::PaintUiRoot(dc, uiRoot);
  SDL_RenderFlush(r);  // the software renderer queues commands; this rasterises them
}

void RenderScreen(benchmark::State& state, int scale) {
  Screen screen;
  SoftwareTarget target(540 * scale, 960 * scale);
  dd::platform::sdl::SdlDrawContext dc(target.renderer);
  dc.SetTransform(static_cast<float>(scale), 0, 0);
  DrawFrame(target.renderer, dc, *screen.uiRoot);  // warm the text and sprite textures
  for (auto _ : state) DrawFrame(target.renderer, dc, *screen.uiRoot);
  state.counters["texts"] = static_cast<double>(dc.CachedTexts());
}

void BM_RenderWidgetScreen(benchmark::State& state) { RenderScreen(state, 1); }
BENCHMARK(BM_RenderWidgetScreen)->Unit(benchmark::kMillisecond);

void BM_RenderWidgetScreenHighDpi(benchmark::State& state) { RenderScreen(state, 2); }
BENCHMARK(BM_RenderWidgetScreenHighDpi)->Unit(benchmark::kMillisecond);

void BM_LayoutAndHitTest(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    screen.uiRoot->Layout();
    benchmark::DoNotOptimize(screen.uiRoot->HitTest({270, 400}));
  }
}
BENCHMARK(BM_LayoutAndHitTest)->Unit(benchmark::kMicrosecond);

// A fresh renderer and draw context: fonts open, every text and sprite texture is made.
void BM_FirstFrame(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    SoftwareTarget target(540, 960);
    dd::platform::sdl::SdlDrawContext dc(target.renderer);
    DrawFrame(target.renderer, dc, *screen.uiRoot);
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

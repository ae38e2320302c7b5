// The window, its renderer and the letterbox.
#include "platform/sdl/window.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/log.h"
#include "platform/ui/draw_hash.h"
#include "platform/ui/painter.h"

namespace dd::platform::sdl {

namespace {
constexpr int kMinWidth = 180, kMinHeight = 320;

// The OpenGL renderer's own name (Mesa's rasterisers call themselves "llvmpipe", "softpipe" or
// "Software Rasterizer"), read from the context the SDL renderer just made current.
std::string GlRendererName() {
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Whether the machine has a graphics device at all (a render node or card of the kernel's
// graphics layer, or the proprietary driver's device): without one, OpenGL can only run on the
// CPU, and loading its rasteriser alone costs tens of megabytes and a good part of the start.
bool HasGpuDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string n = e.path().filename().string();
    if (n.starts_with("renderD") || n.starts_with("card")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
#else
  return true;
#endif
}

bool IsSoftwareRasteriser(const std::string& gl) {
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SwiftShader"})
    if (gl.find(soft) != std::string::npos) return true;
  return false;
}
}  // namespace

// Opens an SDL window with a renderer and draws a fixed design area into it, scaled and centred.
// Create sets up SDL video, the window, the renderer and the draw context in that order, and the
// destructor undoes them in reverse. The letterbox is worked out afresh from the current output
// size for each frame and each coordinate conversion, so a resize needs no handling here.
// RenderFrame fills the back buffer, which Present then shows.
Letterbox ComputeLetterbox(int outW, int outH, ui::Vec2 design) {
  Letterbox lb;
  // The default scale of 1 is kept here, so WindowToDesign does not divide by zero.
  if (outW <= 0 || outH <= 0 || design.x <= 0 || design.y <= 0) return lb;
  // A 100 x 200 design in 300 x 400 pixels gets min(3, 2) = 2, so it covers 200 x 400 with
  // 50-pixel bars left and right.
  lb.scale = std::min(static_cast<float>(outW) / design.x, static_cast<float>(outH) / design.y);
  lb.w = design.x * lb.scale;
  lb.h = design.y * lb.scale;
  lb.x = (static_cast<float>(outW) - lb.w) * 0.5f;
  lb.y = (static_cast<float>(outH) - lb.h) * 0.5f;
  return lb;
}

WindowSize FitWindowToArea(int width, int height, int areaW, int areaH, int minW, int minH) {
  // Room for the title bar and the frame, which the window manager adds around the window.
  constexpr int kFrameW = 16, kFrameH = 56;
  WindowSize out{std::max(1, width), std::max(1, height)};
  const int roomW = areaW - kFrameW, roomH = areaH - kFrameH;
  if (roomW <= 0 || roomH <= 0) return out;
  const double scale = std::min({1.0, static_cast<double>(roomW) / out.width, static_cast<double>(roomH) / out.height});
  out.width = std::max(minW, static_cast<int>(std::floor(out.width * scale)));
  out.height = std::max(minH, static_cast<int>(std::floor(out.height * scale)));
  return out;
}

std::filesystem::path FindWindowIcon(const std::string& iconName) {
  std::error_code ec;
  const std::filesystem::path exeDir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec || iconName.empty()) return {};
  for (const char* size : {"128x128", "256x256", "64x64", "48x48"}) {
    for (const auto& candidate : {exeDir / ".." / "share" / "icons" / "hicolor" / size / "apps" / (iconName + ".png"),
                                  exeDir / "icons" / size / (iconName + ".png")}) {
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate.lexically_normal();
    }
  }
  return {};
}

namespace {
std::atomic<bool> gRaiseRequested{false};
extern "C" void OnRaiseSignal(int) { gRaiseRequested.store(true); }
}  // namespace

void InstallRaiseRequestHandler() {
  struct sigaction action {};
  action.sa_handler = OnRaiseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

bool TakeRaiseRequest() { return gRaiseRequested.exchange(false); }

bool ShowErrorMessage(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

namespace {

void SetIcon(SDL_Window* window, const std::string& iconName) {
  const std::filesystem::path file = FindWindowIcon(iconName);
  if (file.empty()) {
    Logger::Get().Info("window", "no icon file for the window");
    return;
  }
  std::string why;
  std::optional<RgbaImage> icon = ReadPng(file, &why);
  if (!icon) {
    Logger::Get().Warning("window", "cannot read the icon " + file.string() + ": " + why);
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                            icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  auto fail = [error](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    Logger::Get().Error("window", why);
    return nullptr;
  };
  if (options.offscreen) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Offscreen windows would otherwise draw through an EGL context; plain memory is enough.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  }
  // Touches are handled as touches; no synthesised mouse events on top (nor the other way).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!options.appId.empty()) {
    // X11 takes its class from the application's name (else SDL_VIDEO_X11_WMCLASS, else the
    // executable's name); Wayland's app id from its own hint.
    SDL_SetHint(SDL_HINT_APP_NAME, options.appId.c_str());
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", options.appId.c_str());
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("cannot start SDL video: ") + SDL_GetError());
  if (!options.offscreen) {
    // Without a display SDL may fall back to a driver that shows nothing; say so instead of
    // running a game nobody can see.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy" || name == "evdev") {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return fail("no display to open the window on (video driver '" + name + "')");
    }
  }

  std::unique_ptr<Window> w(new Window());
  w->options_ = options;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  WindowSize size{std::max(1, options.width), std::max(1, options.height)};
  if (!options.offscreen) {
    // The first window fits inside the usable area (less the panels) of the screen it opens
    // on, the primary one; a 960-point-high window would otherwise run off a laptop's screen.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
      size = FitWindowToArea(size.width, size.height, usable.w, usable.h, kMinWidth, kMinHeight);
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                size.height, flags);
  if (!w->window_) {
    std::string why = std::string("cannot open the window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(why);
  }
  SDL_SetWindowMinimumSize(w->window_, kMinWidth, kMinHeight);
  SetIcon(w->window_, options.iconName);
  bool software = options.software || options.offscreen;
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool userPicked = asked != nullptr && *asked != '\0';
  if (!software && !userPicked && !HasGpuDevice()) {
    Logger::Get().Info("window", "no graphics device: drawing with the software renderer");
    software = true;
  }
  if (!software) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED;
    if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, rflags);
    if (!w->renderer_) Logger::Get().Warning("window", std::string("no accelerated renderer, drawing in software: ") + SDL_GetError());
    SDL_RendererInfo info;
    if (w->renderer_ && SDL_GetRendererInfo(w->renderer_, &info) == 0 && std::string(info.name).starts_with("opengl")) {
      // Without a GPU the "accelerated" renderer is a rasteriser on the CPU, which costs more
      // than SDL's own software renderer for the same frames (measured: about twice the CPU
      // for a running screen). A renderer the user picked through SDL_RENDER_DRIVER is kept.
      std::string gl = GlRendererName();
      if (IsSoftwareRasteriser(gl) && !userPicked) {
        Logger::Get().Info("window", "OpenGL runs on the CPU here (" + gl + "): drawing with the software renderer");
        SDL_DestroyRenderer(w->renderer_);
        w->renderer_ = nullptr;
      } else {
        w->rendererName_ = std::string(info.name) + " (" + gl + ")";
      }
    }
  }
  if (!w->renderer_) {
    // The software renderer draws into the window's surface, which SDL would otherwise show
    // through an OpenGL texture: on a machine where OpenGL runs on the CPU that costs a second
    // rasteriser and its library; the display's own shared-memory images are cheaper.
    if (!userPicked && !options.offscreen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!w->renderer_) {
    std::string why = std::string("cannot create a renderer: ") + SDL_GetError();
    w.reset();
    return fail(why);
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
    w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (w->rendererName_.empty()) w->rendererName_ = info.name;
  }
  w->draw_ = std::make_unique<SdlDrawContext>(w->renderer_);
  SDL_StartTextInput();
  return w;
}

Window::~Window() {
  // The draw context goes first, since its textures belong to the renderer, and the renderer goes
  // before its window.
  draw_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

std::uint32_t Window::Id() const { return SDL_GetWindowID(window_); }

bool Window::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Logger::Get().Warning("window", std::string("cannot switch full screen: ") + SDL_GetError());
    return false;
  }
  return true;
}

Letterbox Window::CurrentLetterbox() const {
  int w = 0, h = 0;
  // Measured in pixels, not window points; if the query leaves zeros, the default letterbox
  // results.
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return ComputeLetterbox(w, h, options_.designSize);
}

ui::Vec2 Window::WindowToDesign(float wx, float wy) const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  // Points to pixels (high-DPI), then pixels into the letterbox.
  float px = wx * static_cast<float>(pw) / static_cast<float>(std::max(1, ww));
  float py = wy * static_cast<float>(ph) / static_cast<float>(std::max(1, wh));
  Letterbox lb = ComputeLetterbox(pw, ph, options_.designSize);
  // With 540 points over 1080 pixels, x = 270 becomes pixel 540; a 40-pixel bar and scale 2 then
  // give 250. Points on the bars fall outside the design area and are not clamped.
  return {(px - lb.x) / lb.scale, (py - lb.y) / lb.scale};
}

ui::Vec2 Window::DesignToWindow(ui::Vec2 d) const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  Letterbox lb = ComputeLetterbox(pw, ph, options_.designSize);
  float px = lb.x + d.x * lb.scale, py = lb.y + d.y * lb.scale;
  // The same steps as WindowToDesign in reverse: letterbox first, then pixels back to points.
  return {px * static_cast<float>(ww) / static_cast<float>(std::max(1, pw)), py * static_cast<float>(wh) / static_cast<float>(std::max(1, ph))};
}

void Window::RenderFrame(ui::UiRoot& uiRoot, ui::DrawContext* through) {
  Letterbox lb = CurrentLetterbox();
  uiRoot.designSize = options_.designSize;
  // Drops every clip, so it has to run before the PushClip below.
  draw_->BeginFrame();
  SDL_Color bars{static_cast<Uint8>(options_.barColor.r * 255), static_cast<Uint8>(options_.barColor.g * 255),
                 static_cast<Uint8>(options_.barColor.b * 255), 255};
  SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
  // Clears the whole output in the bar colour; the background then covers the design area, leaving
  // just the bars.
  SDL_RenderClear(renderer_);
  // Set before PushClip, because clips are stored in pixels.
  draw_->SetTransform(lb.scale, lb.x, lb.y);
  ui::Rect design{0, 0, options_.designSize.x, options_.designSize.y};
  draw_->PushClip(design);
  draw_->FillRect(design, options_.background);
  // Only the widgets go through the other context; the clip and background were already sent
  // straight to draw_.
  ui::PaintUiRoot(through != nullptr ? *through : static_cast<ui::DrawContext&>(*draw_), uiRoot);
  draw_->PopClip();
}

bool Window::RenderIfChanged(ui::UiRoot& uiRoot, bool force) {
  Letterbox lb = CurrentLetterbox();
  // What is drawn outside the widgets goes into the seed: the letterbox and the colours.
  ui::HashingDrawContext seedHash(*draw_);
  seedHash.Reset();
  seedHash.FillRoundedRect({lb.x, lb.y, lb.w, lb.h}, lb.scale, options_.barColor, options_.background);
  std::uint64_t seed = seedHash.Hash();
  if (!force && haveShown_ && !lastChanged_) {
    // A still screen: paint into the hash alone.
    uiRoot.designSize = options_.designSize;
    ui::HashingDrawContext hash(*draw_);
    hash.Reset(seed);
    ui::PaintUiRoot(hash, uiRoot);
    if (hash.Hash() == shownHash_) return false;
  }
  ui::HashingDrawContext drawn(*draw_, true);
  drawn.Reset(seed);
  RenderFrame(uiRoot, &drawn);
  bool changed = force || !haveShown_ || drawn.Hash() != shownHash_;
  shownHash_ = drawn.Hash();
  haveShown_ = true;
  lastChanged_ = changed;
  return changed;
}

void Window::Present() { SDL_RenderPresent(renderer_); }

RgbaImage Window::Capture() const {
  RgbaImage img;
  SDL_GetRendererOutputSize(renderer_, &img.width, &img.height);
  img.rgba.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
  // Rows are packed with no padding, so the pitch is the width times 4; RGBA32 means R, G, B, A in
  // byte order on any machine.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
    Logger::Get().Warning("window", std::string("cannot read the frame: ") + SDL_GetError());
    // A failed read still returns an image of the right size, which the loop below turns opaque
    // black.
    img.rgba.assign(img.rgba.size(), 0);
  }
  // The frame is opaque whatever the renderer kept in its alpha channel.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace dd::platform::sdl

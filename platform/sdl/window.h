// The game window: a portrait, resizable, high-DPI aware SDL window with a renderer, showing
// the design area as large as fits with bars on the other sides. With the offscreen option it
// runs on SDL's offscreen video driver and needs no display (tests, scripted runs).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/png.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/ui/ui_root.h"

struct SDL_Window;
struct SDL_Renderer;

namespace dd::platform::sdl {

// The settings key that keeps whether the window is full screen (1) or not (0).
inline constexpr const char* kFullscreenSettingKey = "WindowFullscreen";

struct WindowOptions {
  std::string title = "Deepdelve";
  // The window's class (X11 WM_CLASS, Wayland app id): the desktop entry's id, so that a desktop
  // matches the window with its launcher and icon.
  std::string appId = "org.deepdelve.deepdelve";
  // The icon's name in the hicolor theme (share/icons/hicolor/NxN/apps/NAME.png beside the
  // executable's folder, or icons/NxN/NAME.png in a build folder); set on the window.
  std::string iconName = "deepdelve";
  bool fullscreen = false;
  // The window's size in screen points (its pixels may be more on a high-DPI display).
  int width = 540;
  int height = 960;
  bool offscreen = false;
  bool vsync = true;
  // SDL's software renderer (always used offscreen).
  bool software = false;
  ui::Vec2 designSize{ui::UiRoot::kDesignWidth, ui::UiRoot::kDesignHeight};
  ui::Color barColor = ui::Color::Black();
  ui::Color background{0.09f, 0.10f, 0.14f, 1.0f};
};

// Where the design area sits in an output of `outW` x `outH` pixels: as large as fits with its
// aspect kept, centred, bars above and below or left and right.
struct Letterbox {
  float scale = 1.0f;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};
Letterbox ComputeLetterbox(int outW, int outH, ui::Vec2 designSize);

// A window of `width` x `height` points shrunk, its aspect kept, to fit inside a usable area of
// `areaW` x `areaH` (the screen less its panels) with room for the title bar and frame; never
// grown, never below `minW` x `minH`.
struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize FitWindowToArea(int width, int height, int areaW, int areaH, int minW, int minH);

// The icon file for `iconName` found from the executable's folder; empty when there is none.
std::filesystem::path FindWindowIcon(const std::string& iconName);

// A message box (e.g. for a start that cannot go on); false when there is no display for it.
bool ShowErrorMessage(const std::string& title, const std::string& text);

// A second start asks the running game to bring its window to the front with SIGUSR1. The game
// installs the handler before it takes its data folder, so any process that holds the folder
// takes the signal; the event pump raises the window at its next pass.
void InstallRaiseRequestHandler();
bool TakeRaiseRequest();

class Window {
 public:
  // Null with the reason in `error` when SDL's video, the window or a renderer cannot be had.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* Native() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  SdlDrawContext& Draw() { return *draw_; }
  std::uint32_t Id() const;
  const WindowOptions& Options() const { return options_; }
  bool VsyncOn() const { return vsync_; }
  bool Fullscreen() const;
  // Full screen on the desktop's resolution, or back to the window; false when refused.
  bool SetFullscreen(bool on);

  Letterbox CurrentLetterbox() const;
  // Window coordinates (points, as mouse events give them) to design units and back.
  ui::Vec2 WindowToDesign(float wx, float wy) const;
  ui::Vec2 DesignToWindow(ui::Vec2 design) const;

  // Draws a frame of the UI root into the back buffer (not shown yet). With `through`, the
  // widgets are painted through that context, which passes its calls on to Draw() (an audit).
  void RenderFrame(ui::UiRoot& uiRoot, ui::DrawContext* through = nullptr);
  // Draws a frame only when it would differ from the last one drawn this way: the frame is
  // painted into a hash first (nothing rasterised), and drawn only when the hash changed or
  // `force` is set (the window was exposed or resized). After a drawn frame the next is drawn
  // and hashed in one pass, as a screen in motion goes on changing. True when a changed frame
  // was drawn and wants presenting.
  bool RenderIfChanged(ui::UiRoot& uiRoot, bool force = false);
  // The renderer SDL gave the window ("software", "opengl", ...) and, for OpenGL, the GL
  // renderer's own name.
  const std::string& RendererName() const { return rendererName_; }
  // Shows the drawn frame.
  void Present();
  // The drawn frame's pixels (between RenderFrame and Present).
  RgbaImage Capture() const;

 private:
  Window() = default;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlDrawContext> draw_;
  bool vsync_ = false;
  std::string rendererName_;
  // The hash of the last frame drawn by RenderIfChanged, and whether the frame before this one
  // changed (then this one is drawn and hashed in one pass).
  std::uint64_t shownHash_ = 0;
  bool haveShown_ = false;
  bool lastChanged_ = true;
};

}  // namespace dd::platform::sdl

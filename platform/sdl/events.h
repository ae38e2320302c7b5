// SDL events into the UI root and the world: mouse and touch presses in design units, the
// wheel, keys and typed text; focus, minimising and the app lifecycle as application pause
// and focus; the window's close as quit.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scene.h"
#include "platform/sdl/window.h"
#include "platform/ui/ui_root.h"

union SDL_Event;

namespace dd::platform::sdl {

// Where input goes: the current UI root, which a scene load may replace (null: none yet).
using UiRootSource = std::function<ui::UiRoot*()>;

class EventPump {
 public:
  EventPump(Window& window, UiRootSource uiRoot, World& world);

  // Handles every waiting event. False once the window was closed.
  bool Pump();
  void Handle(const SDL_Event& e);

  bool QuitRequested() const { return quit_; }
  // Unfocused or minimised: the app is in the background (SendApplicationPause(true) was sent).
  bool InBackground() const { return background_; }
  // How many events were handled so far (the loop answers input at once while it sleeps).
  std::uint64_t EventsHandled() const { return handled_; }
  // The window was exposed, resized or lost its textures since the last call: the next frame
  // must be drawn even if nothing in it changed.
  bool TakeRedraw() {
    bool r = redraw_;
    redraw_ = false;
    return r;
  }

 private:
  void UpdateBackground();
  ui::Vec2 Design(float wx, float wy) const { return window_.WindowToDesign(wx, wy); }

  Window& window_;
  UiRootSource uiRoot_;
  World& world_;
  bool quit_ = false;
  bool redraw_ = false;
  std::uint64_t handled_ = 0;
  bool focused_ = true;
  bool minimized_ = false;
  bool background_ = false;
  bool fingerDown_ = false;
  std::int64_t finger_ = 0;
  ui::Vec2 lastMouse_{};
};

}  // namespace dd::platform::sdl

// Event translation.
#include "platform/sdl/events.h"

#include <SDL.h>

#include "platform/settings_store.h"

namespace dd::platform::sdl {

namespace {

// Different SDL codes may share one UI key: the Android back button acts as Escape and the
// keypad's Enter as Enter. Shift is not seen here, so Handle turns Tab into BackTab itself.
ui::Key KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return ui::Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ui::Key::Enter;
    case SDLK_BACKSPACE: return ui::Key::Backspace;
    case SDLK_TAB: return ui::Key::Tab;
    case SDLK_LEFT: return ui::Key::Left;
    case SDLK_RIGHT: return ui::Key::Right;
    case SDLK_UP: return ui::Key::Up;
    case SDLK_DOWN: return ui::Key::Down;
    case SDLK_DELETE: return ui::Key::Delete;
    case SDLK_F9: return ui::Key::F9;
    case SDLK_SPACE: return ui::Key::Space;
    // Letters and digits end up here; their characters reach the UI through SDL_TEXTINPUT instead.
    default: return ui::Key::Other;
  }
}

}  // namespace

EventPump::EventPump(Window& window, UiRootSource uiRoot, World& world)
    : window_(window), uiRoot_(std::move(uiRoot)), world_(world) {}

bool EventPump::Pump() {
  // Another start of the game asked for this window.
  if (TakeRaiseRequest()) {
    SDL_RestoreWindow(window_.Native());
    SDL_RaiseWindow(window_.Native());
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  // A quit doesn't cut the loop short: events queued behind it are still handled. Nothing resets
  // quit_, so each later call returns false too.
  return !quit_;
}

// Folds focus and minimising into one pause state and tells the world only when it flips. Losing
// focus and then being minimised sends one pause; the resume waits until the window is both
// focused and not minimised.
void EventPump::UpdateBackground() {
  bool bg = !focused_ || minimized_;
  if (bg == background_) return;
  background_ = bg;
  world_.SendApplicationPause(bg);
}

// Works in two stages. The first switch serves the window, the app's lifecycle and the full screen
// keys, with or without a UI; what it leaves by break goes on to the second, which needs a root.
void EventPump::Handle(const SDL_Event& e) {
  ui::UiRoot* uiRoot = uiRoot_ ? uiRoot_() : nullptr;
  ++handled_;
  switch (e.type) {
    case SDL_QUIT: quit_ = true; return;
    case SDL_APP_WILLENTERBACKGROUND:
      minimized_ = true;
      UpdateBackground();
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      minimized_ = false;
      UpdateBackground();
      return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_.Draw().DropTextures();
      redraw_ = true;
      return;
    case SDL_WINDOWEVENT:
      // Events of another window must not change this one's state.
      if (e.window.windowID != window_.Id()) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The flag starts true and is checked before sending, so a repeated focus event, or a
          // gain as the window opens, sends nothing.
          if (focused_) world_.SendApplicationFocus(false);
          focused_ = false;
          if (uiRoot) uiRoot->PointerCancel();
          UpdateBackground();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!focused_) world_.SendApplicationFocus(true);
          focused_ = true;
          UpdateBackground();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimized_ = true;
          UpdateBackground();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimized_ = false;
          UpdateBackground();
          break;
        case SDL_WINDOWEVENT_LEAVE:
          if (uiRoot) uiRoot->PointerLeave();
          break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        default: break;
      }
      // What the window shows must be drawn again after these, changed or not.
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: redraw_ = true; break;
        default: break;
      }
      return;
    case SDL_KEYDOWN: {
      // F11 and Alt+Enter switch full screen, in any screen; the choice is kept in the settings
      // and saved with the game's next save.
      const SDL_Keycode k = e.key.keysym.sym;
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // Returning here keeps the Enter of Alt+Enter from also reaching the UI.
      if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
        // A held key would flip the mode over and over, so repeats are swallowed. The setting is
        // written only after a successful switch, from the state the window then reports.
        if (!e.key.repeat && window_.SetFullscreen(!window_.Fullscreen()) && world_.HasSettings())
          world_.settings().SetInt(kFullscreenSettingKey, window_.Fullscreen() ? 1 : 0);
        return;
      }
      break;
    }
    default: break;
  }
  if (!uiRoot) return;  // no UI yet: input goes nowhere
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL also reports touches as mouse events; the finger cases below handle them, so taking
      // both would press twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      lastMouse_ = Design(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      uiRoot->PointerMove(lastMouse_);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      lastMouse_ = Design(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) uiRoot->PointerDown(lastMouse_);
      else uiRoot->PointerUp(lastMouse_);
      break;
    case SDL_MOUSEWHEEL: {
      // preciseY carries fractions of a notch; when it is zero the whole count is used. A flipped
      // wheel reporting 1 gives -1.
      float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      uiRoot->Wheel(lastMouse_, notches);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // One finger drives the pointer; others are ignored until it lifts.
      if (e.type == SDL_FINGERDOWN && fingerDown_) break;
      // With finger 1 down, finger 2's moves and lift are dropped, so they can't end finger 1's
      // press.
      if (e.type != SDL_FINGERDOWN && (!fingerDown_ || e.tfinger.fingerId != finger_)) break;
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_.Native(), &ww, &wh);
      // Touch positions run from 0 to 1 across the window: 0.5 in a window 800 wide is 400, which
      // Design then converts as it does for the mouse.
      ui::Vec2 p = Design(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      if (e.type == SDL_FINGERDOWN) {
        fingerDown_ = true;
        finger_ = e.tfinger.fingerId;
        uiRoot->PointerDown(p);
      } else if (e.type == SDL_FINGERMOTION) {
        uiRoot->PointerMove(p);
      } else {
        fingerDown_ = false;
        uiRoot->PointerUp(p);
        uiRoot->PointerLeave();  // a lifted finger hovers nothing
      }
      break;
    }
    case SDL_KEYDOWN: {
      ui::Key key = KeyOf(e.key.keysym.sym);
      // Other keys do repeat, so holding Backspace keeps sending it.
      if (key == ui::Key::Escape && e.key.repeat) break;  // one back per press
      if (key == ui::Key::Tab && (e.key.keysym.mod & KMOD_SHIFT) != 0) key = ui::Key::BackTab;
      uiRoot->KeyDown(key);
      break;
    }
    case SDL_TEXTINPUT: uiRoot->TextEntered(e.text.text); break;
    default: break;
  }
}

}  // namespace dd::platform::sdl

// The windowed main loop and the script runner.
#include "platform/sdl/app.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/log.h"
#include "platform/ui/layout.h"

namespace dd::platform::sdl {

namespace {

// BackTab shares SDLK_TAB with Tab; PushKey tells them apart by adding the shift modifier. The
// switch has no default label, so a compiler's switch warning can point out an enumerator that
// lacks a case.
SDL_Keycode KeycodeOf(ui::Key k) {
  switch (k) {
    case ui::Key::Escape: return SDLK_ESCAPE;
    case ui::Key::Enter: return SDLK_RETURN;
    case ui::Key::Backspace: return SDLK_BACKSPACE;
    case ui::Key::Tab: return SDLK_TAB;
    case ui::Key::Left: return SDLK_LEFT;
    case ui::Key::Right: return SDLK_RIGHT;
    case ui::Key::Up: return SDLK_UP;
    case ui::Key::Down: return SDLK_DOWN;
    case ui::Key::Delete: return SDLK_DELETE;
    case ui::Key::F9: return SDLK_F9;
    case ui::Key::BackTab: return SDLK_TAB;
    case ui::Key::Space: return SDLK_SPACE;
    case ui::Key::Other: return SDLK_UNKNOWN;
  }
  return SDLK_UNKNOWN;
}

}  // namespace

// The returned function keeps `world` by reference, so the world must outlive it. The handle sits
// behind a shared_ptr, so copies of the function share one cached answer.
UiRootSource UiRootNamed(World& world, std::string name) {
  auto cached = std::make_shared<Handle<ui::UiRoot>>();
  return [&world, name, cached]() -> ui::UiRoot* {
    // The name is compared on each call, so a root renamed since it was cached is searched for
    // again.
    if (ui::UiRoot* c = cached->Get(); c && c->gameObject().Name() == name) return c;
    GameObject* o = world.Find(name);
    // An object without a UiRoot counts as not found: the cache is emptied, and the next call
    // searches again.
    ui::UiRoot* c = o ? o->GetComponent<ui::UiRoot>() : nullptr;
    *cached = c ? c->HandleAs<ui::UiRoot>() : Handle<ui::UiRoot>{};
    return c;
  };
}

// Returns 0 after a normal run, 1 when the script fails and 2 when no window could be made.
// `window` is declared before `app`, which holds a reference to it, so it is destroyed after it.
int RunWindowed(World& world, const RunOptions& options, std::string* error) {
  std::string why;
  auto window = Window::Create(options.window, &why);
  if (!window) {
    if (error) *error = why;
    return 2;
  }
  App app(world, UiRootNamed(world, options.uiRootName), *window);
  if (options.script.empty()) {
    app.Run();
    return 0;
  }
  App::StepHook after;
  if (options.afterStep)
    after = [&](const ui::ScriptStep& step, std::size_t index) { return options.afterStep(app, step, index); };
  ScriptResult r = app.RunScriptFile(options.script, options.screenshotDir, after);
  // Run sends the quit itself, but the script runner does not. It comes before the result is
  // looked at, so components get OnApplicationQuit after a failed script too.
  app.Quit();
  if (!r.ok) {
    if (error) *error = r.error;
    return 1;
  }
  Logger::Get().Info("script", "ran " + std::to_string(r.frames) + " frames, " + std::to_string(r.shots.size()) + " shots");
  return 0;
}

App::App(World& world, UiRootSource uiRoot, Window& window)
    : world_(world), uiRoot_(uiRoot), window_(window), events_(window, uiRoot, world), loop_(world) {}

void App::Quit() {
  if (quitSent_) return;
  // Set before the call, so a component that gets back here from its quit hook does not send the
  // event twice.
  quitSent_ = true;
  world_.SendApplicationQuit();
}

bool App::Stopping() const { return events_.QuitRequested() || world_.QuitRequested(); }

bool App::Frame(double realSeconds) {
  events_.Pump();
  if (Stopping()) return false;
  loop_.Advance(realSeconds);
  // Checked again because a component may ask to quit during the advance; such a frame is not
  // drawn.
  if (Stopping()) return false;
  bool force = events_.TakeRedraw();
  drew_ = false;
  if (ui::UiRoot* c = uiRoot_ ? uiRoot_() : nullptr) {
    drew_ = window_.RenderIfChanged(*c, force);
  } else if (force) {
    // With no UI root, a requested redraw still presents, and Run counts the frame as a drawn one.
    drew_ = true;
  }
  if (drew_) window_.Present();
  return true;
}

double App::IdleWait(double frameSeconds) const {
  // Something changed on the screen lately, or input came in: go on at the frame rate, as the
  // next frame is likely to change too (a tween, a scroll, a pressed button).
  if (stillFrames_ < kSettleFrames) return frameSeconds;
  // A still screen: sleep until input comes or the wall clock reaches its next whole second
  // (the timers on screen count seconds), looking in now and then for what the game's logic
  // shows of its own accord (a run's end, an answer from the services).
  using namespace std::chrono;
  std::int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // At 250 ms past the second this gives 0.752 s. The extra 2 ms make the wake-up land just after
  // the new second instead of just before it.
  double toSecond = static_cast<double>(1000 - ms % 1000) / 1000.0 + 0.002;
  return std::min(kIdleWaitSeconds, toSecond);
}

// A negative `maxFrames` means no limit. The result counts completed frames; the one that stops
// the loop is left out.
std::int64_t App::Run(std::int64_t maxFrames) {
  SteadyClock clock;
  double last = clock.Seconds();
  std::int64_t shown = 0;
  std::uint64_t handled = events_.EventsHandled();
  while (maxFrames < 0 || shown < maxFrames) {
    double start = clock.Seconds();
    if (!Frame(start - last)) break;
    // Time is measured from start to start, so the next frame's step includes this frame's work
    // and its wait.
    last = start;
    ++shown;
    if (drew_ && !firstShown_) {
      firstShown_ = true;
      // The start-up benchmark times the process up to this line.
      Logger::Get().Info("window", "first frame shown");
    }
    bool input = events_.EventsHandled() != handled;
    stillFrames_ = (drew_ || input) ? 0 : stillFrames_ + 1;
    // Without vsync, hold the frame rate at the world's target; in the background, lower.
    int fps = events_.InBackground() ? 20 : std::max(1, world_.TargetFrameRate());
    // The target is held to at least 1, so a target of 0 or -1 gives one frame a second and no
    // division by zero.
    double frame = 1.0 / fps;
    // A presented frame has waited for the display already when vsync is on.
    if (drew_ && window_.VsyncOn() && !events_.InBackground()) {
      handled = events_.EventsHandled();
      continue;
    }
    // The time already spent comes off the wait: at 60 fps, a frame that took 5 ms leaves about
    // 11.7 ms.
    double wait = IdleWait(frame) - (clock.Seconds() - start);
    if (wait > 0.0005) {
      if (stillFrames_ < kSettleFrames) {
        SDL_Delay(static_cast<Uint32>(wait * 1000.0));
      } else {
        // Asleep on the event queue: the first event wakes the loop at once.
        SDL_Event e;
        // The wait takes the event off the queue, so the next Pump would not see it; it has to be
        // handled here. Rounding up keeps a 0.7 ms wait from becoming a timeout of 0, which would
        // return at once.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000.0))) == 1) events_.Handle(e);
      }
    }
    handled = events_.EventsHandled();
  }
  Quit();
  return shown;
}

// One scripted frame. It advances by the fixed step however long the real one took, so a script's
// timing does not depend on the machine's speed.
bool App::Tick(bool render) {
  events_.Pump();
  if (Stopping()) return false;
  loop_.Advance(FrameLoop::kStepSeconds);
  if (Stopping()) return false;
  if (render) {
    if (ui::UiRoot* c = uiRoot_ ? uiRoot_() : nullptr) window_.RenderFrame(*c);
    window_.Present();
  }
  return true;
}

bool App::Screenshot(const std::filesystem::path& file, std::string* error) {
  ui::UiRoot* c = uiRoot_ ? uiRoot_() : nullptr;
  if (!c) {
    if (error) *error = "no UI root to draw";
    return false;
  }
  window_.RenderFrame(*c);
  // Captured before Present, as SDL does not promise that the back buffer keeps its contents
  // afterwards.
  RgbaImage img = window_.Capture();
  window_.Present();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return WritePng(file, img, error);
}

// Only queues the events: they take effect when the next frame pumps them. The motion goes first,
// so the pointer is at the spot when the button changes.
void App::PushPointer(ui::Vec2 design, bool down) {
  ui::Vec2 w = window_.DesignToWindow(design);
  int x = static_cast<int>(std::lround(w.x)), y = static_cast<int>(std::lround(w.y));
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.windowID = window_.Id();
  m.motion.x = x;
  m.motion.y = y;
  m.motion.state = down ? SDL_BUTTON_LMASK : 0;
  SDL_PushEvent(&m);
  SDL_Event b{};
  b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  b.button.windowID = window_.Id();
  b.button.button = SDL_BUTTON_LEFT;
  b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  b.button.clicks = 1;
  b.button.x = x;
  b.button.y = y;
  SDL_PushEvent(&b);
}

void App::PushKey(ui::Key key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = window_.Id();
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = KeycodeOf(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  if (key == ui::Key::BackTab) e.key.keysym.mod = KMOD_LSHIFT;
  SDL_PushEvent(&e);
  // The same event is reused, so the release carries the same key and modifier as the press.
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void App::PushText(const std::string& utf8) {
  // SDL carries typed text in pieces of at most 31 bytes, cut between characters.
  std::size_t i = 0;
  while (i < utf8.size()) {
    // With three-byte characters, 31 bytes would end inside the eleventh one, so n steps back to
    // 30 and that character starts the next piece.
    std::size_t n = std::min<std::size_t>(utf8.size() - i, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
    while (n > 0 && i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) --n;
    // Reached when a whole piece is continuation bytes (malformed text); without it `i` would
    // stand still and the loop never end.
    if (n == 0) break;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_.Id();
    std::memcpy(e.text.text, utf8.data() + i, n);
    e.text.text[n] = '\0';
    SDL_PushEvent(&e);
    i += n;
  }
}

ScriptResult App::RunScript(const ui::Script& script, const std::filesystem::path& shotDir, const StepHook& after) {
  ScriptResult result;
  auto fail = [&result](const ui::ScriptStep& s, const std::string& why) {
    result.ok = false;
    result.error = "line " + std::to_string(s.line) + ": " + why;
    Logger::Get().Error("script", result.error);
  };
  // Draws at most the last frame of a batch. When the app stops, it sets `quit` but leaves `ok`
  // alone, so a quit is not reported as a script error.
  auto frames = [&](std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
      if (!Tick(drawSteps_ && i == n - 1)) {
        result.quit = true;
        return false;
      }
      ++result.frames;
    }
    return true;
  };
  for (std::size_t index = 0; index < script.steps.size(); ++index) {
    const ui::ScriptStep& s = script.steps[index];
    // Looked up for each step, as an earlier step may have changed the scene.
    ui::UiRoot* uiRoot = uiRoot_ ? uiRoot_() : nullptr;
    switch (s.kind) {
      case ui::ScriptStep::Kind::Click:
      case ui::ScriptStep::Kind::Expect: {
        GameObject* obj = world_.Find(s.arg);
        ui::Widget* w = obj ? ui::WidgetOf(*obj) : nullptr;
        if (!w || !obj->ActiveInHierarchy()) {
          fail(s, "no visible widget '" + s.arg + "'");
          return result;
        }
        if (s.kind == ui::ScriptStep::Kind::Expect) break;
        if (!uiRoot) {
          fail(s, "no UI root");
          return result;
        }
        // Brings the rectangles up to date before the centre is taken from one. A covered widget
        // only causes a warning; the press is still sent.
        uiRoot->Layout();
        ui::Vec2 at = w->screenRect.Center();
        if (ui::Widget* top = uiRoot->HitTest(at); top != w)
          Logger::Get().Warning("script", "click " + s.arg + ": the press lands on '" +
                                              (top ? top->gameObject().Name() : std::string("nothing")) + "'");
        // Press and release get a frame each, so components can see the button held in between.
        PushPointer(at, true);
        if (!frames(1)) return result;
        PushPointer(at, false);
        if (!frames(1)) return result;
        break;
      }
      case ui::ScriptStep::Kind::Wait:
        // Rounded to the nearest step; a wait under half a step runs no frame.
        if (!frames(static_cast<std::int64_t>(std::llround(s.seconds / FrameLoop::kStepSeconds)))) return result;
        break;
      case ui::ScriptStep::Kind::Frames:
        if (!frames(s.frames)) return result;
        break;
      case ui::ScriptStep::Kind::Key:
        PushKey(s.key);
        if (!frames(1)) return result;
        break;
      case ui::ScriptStep::Kind::Type:
        PushText(s.arg);
        if (!frames(1)) return result;
        break;
      case ui::ScriptStep::Kind::Shot: {
        std::filesystem::path file = shotDir / (s.arg + ".png");
        std::string err;
        if (!Screenshot(file, &err)) {
          fail(s, "cannot write " + file.string() + ": " + err);
          return result;
        }
        result.shots.push_back(file);
        break;
      }
    }
    // The hook runs after a step that succeeded, and returning false ends the script early without
    // marking it failed.
    if (after && !after(s, index)) break;
  }
  return result;
}

ScriptResult App::RunScriptFile(const std::filesystem::path& file, const std::filesystem::path& shotDir,
                                const StepHook& after) {
  ScriptResult result;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    result.ok = false;
    result.error = "cannot read the script " + file.string();
    return result;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string err;
  auto script = ui::ParseScript(ss.str(), err);
  if (!script) {
    result.ok = false;
    result.error = file.filename().string() + ": " + err;
    return result;
  }
  return RunScript(*script, shotDir, after);
}

}  // namespace dd::platform::sdl

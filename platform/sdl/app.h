// The windowed driver: runs the world in the window on real time (vsync, or the world's
// target frame rate), or runs a UI script deterministically, one fixed logic step a frame,
// with screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/scene.h"
#include "platform/sdl/events.h"
#include "platform/sdl/sdl_clipboard.h"
#include "platform/sdl/window.h"
#include "platform/ui/script.h"

namespace dd::platform::sdl {

struct ScriptResult {
  bool ok = true;
  std::string error;  // "line N: ..." when a step failed
  std::vector<std::filesystem::path> shots;
  std::int64_t frames = 0;
  bool quit = false;  // the world asked to quit, or the window was closed, before the end
};

// The UI root on the object named "UIRoot" (or another name); looked up again once the one
// found is gone (a scene load rebuilt it).
UiRootSource UiRootNamed(World& world, std::string name = "UIRoot");

class App;

// How the app runs in a window.
struct RunOptions {
  WindowOptions window;
  // A UI script to run instead of the interactive loop (empty: interactive).
  std::filesystem::path script;
  // Where the script's shots go.
  std::filesystem::path screenshotDir = ".";
  // The object carrying the UI root.
  std::string uiRootName = "UIRoot";
  // Runs after each script step (false stops the script), with the app running it.
  std::function<bool(App& app, const ui::ScriptStep& step, std::size_t index)> afterStep;
};

// Opens the window and runs the world in it until it closes or the world quits (the quit is
// sent to the world), or runs the script. Returns 0 on success; 1 when a script step failed;
// 2 when no window could be opened (`error` says why; the caller may run headless instead).
int RunWindowed(World& world, const RunOptions& options, std::string* error = nullptr);

class App {
 public:
  App(World& world, UiRootSource uiRoot, Window& window);

  FrameLoop& Loop() { return loop_; }
  EventPump& Events() { return events_; }
  Window& GetWindow() { return window_; }

  // Runs until the window closes or the world asks to quit (then sends the quit to the world).
  // Stops after `maxFrames` turns of the loop when that is not negative; returns the turns.
  // A turn draws only a frame that changed; while nothing changes the loop sleeps on the event
  // queue.
  std::int64_t Run(std::int64_t maxFrames = -1);
  // One turn: the events, `realSeconds` through the fixed-step loop, and the frame drawn and
  // shown when it differs from the one on the screen. False once the app should quit.
  bool Frame(double realSeconds);

  // Called after each step that ran, with its index; false stops the script there (the result
  // stays ok).
  using StepHook = std::function<bool(const ui::ScriptStep& step, std::size_t index)>;
  // Runs the steps; a shot writes <shotDir>/<name>.png.
  ScriptResult RunScript(const ui::Script& script, const std::filesystem::path& shotDir, const StepHook& after = {});
  ScriptResult RunScriptFile(const std::filesystem::path& file, const std::filesystem::path& shotDir,
                             const StepHook& after = {});

  // Whether the last Frame drew and showed a frame.
  bool Drew() const { return drew_; }

  // Draws a frame and writes it as a PNG.
  bool Screenshot(const std::filesystem::path& file, std::string* error = nullptr);

  // Queues real SDL input events, handled at the next frame: a click at a design point
  // (motion, press, release), a key press, typed text.
  void PushPointer(ui::Vec2 design, bool down);
  void PushKey(ui::Key key);
  void PushText(const std::string& utf8);

  // Sends the quit to the world, once.
  void Quit();

  // Off: script steps run their frames without drawing them (shots still draw); for replays
  // that only need to reach a state.
  void SetDrawingSteps(bool on) { drawSteps_ = on; }

 private:
  // One frame of one logic step; draws when asked.
  bool Tick(bool render);
  bool Stopping() const;
  // How long the loop may sleep after a turn with nothing drawn.
  double IdleWait(double frameSeconds) const;

  // Turns without a change before the loop sleeps longer than a frame.
  static constexpr int kSettleFrames = 10;
  // The longest sleep on a still screen.
  static constexpr double kIdleWaitSeconds = 0.1;

  World& world_;
  UiRootSource uiRoot_;
  Window& window_;
  EventPump events_;
  FrameLoop loop_;
  bool quitSent_ = false;
  bool drawSteps_ = true;
  bool drew_ = false;
  bool firstShown_ = false;
  int stillFrames_ = 0;
  // The game copies to and pastes from SDL's clipboard while the window runs.
  SdlClipboard clipboard_;
};

}  // namespace dd::platform::sdl

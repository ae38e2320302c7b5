// UI scripts: a text file of steps driven against the world and the window, for scripted runs
// and screenshots. One step a line; '#' starts a comment.
//
//   click NAME      press and release the pointer at the centre of the widget named NAME
//   wait SECONDS    run frames covering that much time
//   frames N        run N frames
//   shot NAME       write a screenshot NAME.png
//   key KEY         press a key: esc, enter, backspace, tab, left, right, up, down, delete
//   type TEXT       type the rest of the line into the focused text field
//   expect NAME     fail unless a widget named NAME is visible
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_root.h"

namespace dd::platform::ui {

struct ScriptStep {
  enum class Kind : int { Click, Wait, Frames, Shot, Key, Type, Expect };
  Kind kind = Kind::Frames;
  std::string arg;       // widget name, shot name or typed text
  double seconds = 0.0;  // Wait
  int frames = 0;        // Frames
  Key key = Key::Other;  // Key
  int line = 0;          // in the file, for messages
};

struct Script {
  std::vector<ScriptStep> steps;
};

// A step runs at most an hour of game at 60 frames a second, so no script line can hang a run.
inline constexpr double kMaxScriptWaitSeconds = 3600.0;
inline constexpr int kMaxScriptFrames = 216'000;

// Null on a bad line, with "line N: reason" in `error`.
std::optional<Script> ParseScript(std::string_view text, std::string& error);
std::optional<Key> ParseKeyName(std::string_view name);

}  // namespace dd::platform::ui

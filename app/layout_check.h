// The layout check of the game's screens: runs a screenshot script in an offscreen window of a
// given size on a fresh data folder, with the shell the game starts (a script named
// "<name>-restart" plays on the folder that "<name>.script" left), and audits every screen a shot step shows (texts in their boxes,
// nothing covering them, readable contrast against the pixels drawn under them, windows in the
// order they opened, a way to close the topmost window), and whether Esc closes each window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/layout_audit.h"

namespace dd::app {

struct ScreenReport {
  std::string script;  // file name
  std::string shot;
  int width = 0, height = 0;
  std::vector<platform::ui::AuditFinding> findings;
  std::filesystem::path image;  // the screen as drawn, written when there are findings
};

struct LayoutCheckOptions {
  int width = 540;
  int height = 960;
  std::uint64_t seed = 7;
  // Where the images of failing screens go.
  std::filesystem::path outDir;
  // Also press Esc on every shot that shows a window (on a fresh game played up to it): the
  // window must close. The key does not depend on the window's size, so one size is enough.
  bool checkBackKey = false;
  // Seconds the player was away before the game starts (the save's last-save time lies that
  // far back). A script asks for it with a line "# away SECONDS", to reach the pop-up that
  // reports what was produced meanwhile.
  std::int64_t awaySeconds = 0;
  // How the gem shop sells, over the configuration's choice: a script asks for it with a line
  // "# store sandbox" (or "# store web"), as `--store` does for the game.
  std::optional<bool> iapModel;
  // A save that has made every decoration and holds every ore (and crystal) at a nine-digit
  // count, and every bag item: a script asks for it with a line "# home decorated".
  bool decoratedHome = false;
};

// Audits every shot of the script, and checks Esc when asked. A script that stops before its end
// is a finding of its own.
std::vector<ScreenReport> CheckScriptScreens(const std::filesystem::path& script, const LayoutCheckOptions& options);

// One line per finding: "script shot WxH: kind: widgets: detail (image)".
std::string FormatReports(const std::vector<ScreenReport>& reports);

}  // namespace dd::app

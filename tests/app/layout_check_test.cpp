// Every screen the screenshot scripts reach, at the design size and at a small window: texts
// inside their boxes and uncovered, readable against what is drawn under them, windows stacked
// in the order they opened, and each window closable by a visible control and by Esc. A failure
// names the screen, the widgets and the image of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/layout_check.h"
#include "game/assets.h"

namespace dd::app {
namespace {

std::vector<std::filesystem::path> Scripts() {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(game::AssetDir().parent_path() / "docs"))
    if (e.path().extension() == ".script") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::filesystem::path OutDir() { return std::filesystem::path(::testing::TempDir()) / "deepdelve-layout-check"; }

TEST(LayoutCheck, EveryScriptedScreenIsReadableAtTheDesignSizeAndInASmallWindow) {
  ASSERT_FALSE(Scripts().empty());
  std::vector<ScreenReport> reports;
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{400, 700}})
    for (const auto& script : Scripts()) {
      LayoutCheckOptions o;
      o.width = w;
      o.height = h;
      o.outDir = OutDir();
      auto r = CheckScriptScreens(script, o);
      reports.insert(reports.end(), r.begin(), r.end());
    }
  EXPECT_TRUE(reports.empty()) << FormatReports(reports);
}

TEST(LayoutCheck, EscClosesEveryWindowTheScriptsOpen) {
  std::vector<ScreenReport> reports;
  for (const auto& script : Scripts()) {
    LayoutCheckOptions o;
    o.outDir = OutDir();
    auto r = CheckBackKey(script, o);
    reports.insert(reports.end(), r.begin(), r.end());
  }
  EXPECT_TRUE(reports.empty()) << FormatReports(reports);
}

}  // namespace
}  // namespace dd::app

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

std::string CheckAll(int width, int height, bool backKey) {
  std::vector<ScreenReport> reports;
  for (const auto& script : Scripts()) {
    LayoutCheckOptions o;
    o.width = width;
    o.height = height;
    o.outDir = OutDir();
    o.checkBackKey = backKey;
    auto r = CheckScriptScreens(script, o);
    reports.insert(reports.end(), r.begin(), r.end());
  }
  return FormatReports(reports);
}

TEST(LayoutCheck, EveryScriptedScreenIsReadableAndEscClosesItsWindowAtTheDesignSize) {
  ASSERT_FALSE(Scripts().empty());
  EXPECT_EQ(CheckAll(540, 960, true), "");
}

TEST(LayoutCheck, EveryScriptedScreenIsReadableInASmallWindow) { EXPECT_EQ(CheckAll(400, 700, false), ""); }

}  // namespace
}  // namespace dd::app

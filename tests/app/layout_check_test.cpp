// Every screen the screenshot scripts reach, at the design size and at a small window: texts
// inside their boxes and uncovered, readable against what is drawn under them, windows stacked
// in the order they opened, and each window closable by a visible control and by Esc (checked
// at the design size; the key does not depend on the size). A failure names the screen, the
// widgets and the image of the screen. One test per script and size, so they run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/layout_check.h"
#include "game/assets.h"
#include "support/temp_dir.h"

namespace dd::app {
namespace {

std::vector<std::string> Scripts() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(game::AssetDir().parent_path() / "docs"))
    if (e.path().extension() == ".script") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct Size {
  int width, height;
};

class LayoutCheck : public ::testing::TestWithParam<std::tuple<std::string, Size>> {};

TEST_P(LayoutCheck, EveryShotIsReadableLabelledAndClosable) {
  const auto& [script, size] = GetParam();
  LayoutCheckOptions o;
  o.width = size.width;
  o.height = size.height;
  o.outDir = std::filesystem::path(::testing::TempDir()) / "deepdelve-layout-check";
  o.checkBackKey = size.width == 540;
  const auto reports = CheckScriptScreens(game::AssetDir().parent_path() / "docs" / (script + ".script"), o);
  EXPECT_TRUE(reports.empty()) << FormatReports(reports);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LayoutCheck,
                         ::testing::Combine(::testing::ValuesIn(Scripts()),
                                            ::testing::Values(Size{540, 960}, Size{400, 700})),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param) + "_" +
                                              std::to_string(std::get<1>(info.param).width) + "x" +
                                              std::to_string(std::get<1>(info.param).height);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The menu's windows in every order: a window opened after another one has been opened and
// closed meets what that one left behind (a bar it asked for, a dim layer, a focus). A walk
// through the menu's entries in which each entry follows each other one exactly once (an Euler
// circuit of the complete directed graph of the entries) covers every pair with the fewest
// openings; it is cut into stretches that overlap by one entry and run side by side, each from a
// fresh game. Esc closes each window (the menu stays open under it), then the next one opens.
const std::vector<std::string>& MenuEntries() {
  static const std::vector<std::string> entries = {
      "MenuStatusBtn",      "MenuSettingBtn", "MenuChallengeBtn", "MenuShopBtn",       "MenuSkillBtn",
      "MenuTimePieceBtn",   "MenuOreBlessBtn", "MenuProficiencyBtn", "MenuStatsBtn",    "MenuFameBtn",
      "MenuUpgradeBtn",     "MenuAutoMiningBtn", "MenuRebornBtn",  "MenuMushroomBtn",   "MenuAlchemyBtn",
      "MenuTranscendBtn"};
  return entries;
}

std::vector<int> EveryOrderWalk(int n) {
  std::vector<std::vector<int>> next(static_cast<std::size_t>(n));
  for (int a = 0; a < n; ++a)
    for (int b = n - 1; b >= 0; --b)
      if (b != a) next[static_cast<std::size_t>(a)].push_back(b);
  std::vector<int> stack{0}, walk;
  while (!stack.empty()) {
    auto& out = next[static_cast<std::size_t>(stack.back())];
    if (out.empty()) {
      walk.push_back(stack.back());
      stack.pop_back();
    } else {
      stack.push_back(out.back());
      out.pop_back();
    }
  }
  std::reverse(walk.begin(), walk.end());
  return walk;
}

constexpr int kOrderStretches = 8;

TEST(LayoutCheckOrders, TheWalkHasEveryPairOnce) {
  const int n = static_cast<int>(MenuEntries().size());
  const std::vector<int> walk = EveryOrderWalk(n);
  ASSERT_EQ(walk.size(), static_cast<std::size_t>(n * (n - 1) + 1));
  std::vector<int> seen(static_cast<std::size_t>(n * n), 0);
  for (std::size_t i = 1; i < walk.size(); ++i) ++seen[static_cast<std::size_t>(walk[i - 1] * n + walk[i])];
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) EXPECT_EQ(seen[static_cast<std::size_t>(a * n + b)], a == b ? 0 : 1) << a << " " << b;
}

class LayoutCheckOrder : public ::testing::TestWithParam<int> {};

TEST_P(LayoutCheckOrder, EveryMenuWindowAfterEveryOther) {
  const std::vector<std::string>& entries = MenuEntries();
  const std::vector<int> walk = EveryOrderWalk(static_cast<int>(entries.size()));
  const std::size_t per = (walk.size() - 1 + kOrderStretches - 1) / kOrderStretches;
  const std::size_t from = static_cast<std::size_t>(GetParam()) * per;
  const std::size_t to = std::min(walk.size() - 1, from + per);
  std::string script = "# The menu's windows in the order of a stretch of the walk.\nframes 30\nwait 5\nclick MenuIconBtn\nwait 0.5\n";
  for (std::size_t i = from; i <= to; ++i) {
    const std::string& e = entries[static_cast<std::size_t>(walk[i])];
    script += "click " + e + "\nwait 0.6\nshot " + std::to_string(i) + "-" + e.substr(4) + "\nkey esc\nwait 0.4\nexpect " +
              "MenuPopUpCloseBtn\n";
  }
  testsupport::TempDir dir("dd-layout-orders");
  const auto file = dir.path / ("orders-" + std::to_string(GetParam()) + ".script");
  std::ofstream(file) << script;
  LayoutCheckOptions o;
  o.outDir = std::filesystem::path(::testing::TempDir()) / "deepdelve-layout-check";
  const auto reports = CheckScriptScreens(file, o);
  EXPECT_TRUE(reports.empty()) << FormatReports(reports);
}

INSTANTIATE_TEST_SUITE_P(Stretches, LayoutCheckOrder, ::testing::Range(0, kOrderStretches));

TEST(LayoutCheckScripts, TheScriptsAreThere) { EXPECT_GE(Scripts().size(), 3u); }

}  // namespace
}  // namespace dd::app

// Every screen the screenshot scripts reach, at the design size and at a small window: texts
// inside their boxes and uncovered, readable against what is drawn under them, windows stacked
// in the order they opened, and each window closable by a visible control and by Esc (checked
// at the design size; the key does not depend on the size). A failure names the screen, the
// widgets and the image of the screen. One test per script and size, so they run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/layout_check.h"
#include "game/assets.h"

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

TEST(LayoutCheckScripts, TheScriptsAreThere) { EXPECT_GE(Scripts().size(), 3u); }

}  // namespace
}  // namespace dd::app

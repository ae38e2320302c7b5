// The game in an offscreen window: the committed screenshot script plays from home through
// hiring and a run to the result screen with real SDL input, and every shot is a drawn screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/assets.h"
#include "game/presentation_screens.h"
#include "game/window_art.h"
#include "platform/sdl/app.h"
#include "platform/sdl/png.h"
#include "platform/sdl/window.h"
#include "support/game_fixture.h"

namespace dd::game {
namespace {

namespace sdl = platform::sdl;

// Distinct colours in the image, counted up to `cap`.
std::size_t DistinctColours(const sdl::RgbaImage& img, std::size_t cap) {
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 3 < img.rgba.size() && seen.size() < cap; i += 4)
    seen.insert(static_cast<std::uint32_t>(img.rgba[i]) << 16 | static_cast<std::uint32_t>(img.rgba[i + 1]) << 8 |
                img.rgba[i + 2]);
  return seen.size();
}

TEST(WindowRun, TheScreenshotScriptPlaysFromHomeToTheResultAndShootsEveryScreen) {
  test::GameWorld g(WithFieldView(GameSceneSettings{}));
  g.Load();
  sdl::WindowOptions options;
  options.offscreen = true;
  std::string error;
  auto window = sdl::Window::Create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  sdl::App app(g.world, sdl::UiRootNamed(g.world, kUiRootName), *window);

  const std::filesystem::path shots = std::filesystem::path(::testing::TempDir()) / "deepdelve-window-run";
  std::filesystem::remove_all(shots);
  const std::filesystem::path script = AssetDir().parent_path() / "docs" / "screens.script";
  sdl::ScriptResult r = app.RunScriptFile(script, shots);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.quit);

  std::set<std::vector<std::uint8_t>> different;
  for (const char* shot : {"home", "stages", "hiring", "crew", "run", "pause", "result"}) {
    SCOPED_TRACE(shot);
    auto img = sdl::ReadPng(shots / (std::string(shot) + ".png"), &error);
    ASSERT_TRUE(img.has_value()) << error;
    EXPECT_EQ(img->width * 960, img->height * 540);
    // A drawn screen has its panels, texts and icons, not a cleared frame.
    EXPECT_GE(DistinctColours(*img, 64), 64u);
    different.insert(img->rgba);
  }
  EXPECT_EQ(different.size(), 7u) << "two screens came out the same";
  app.Quit();
}

}  // namespace
}  // namespace dd::game

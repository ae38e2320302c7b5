// The window as a desktop program: its first size fits the screen's usable area, F11 or
// Alt+Enter switch full screen and keep the choice in the settings, and a second start's
// request to raise the window is taken.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <memory>
#include <string>

#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/events.h"
#include "platform/sdl/window.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::sdl;

TEST(FitWindowToAreaTest, ShrinksWithItsAspectToTheUsableArea) {
  struct Case {
    int w, h, areaW, areaH;
    WindowSize want;
  };
  const Case cases[] = {
      {540, 960, 1920, 1080, {540, 960}},    // fits: unchanged (1080 - 56 leaves room for 960)
      {540, 960, 1366, 740, {384, 684}},     // a laptop less its panel: 684 = 740 - 56, aspect kept
      {1280, 720, 1024, 740, {1008, 567}},   // too wide: the width decides
      {540, 960, 200, 300, {180, 320}},      // tiny screen: never below the minimum size
      {540, 960, 0, 0, {540, 960}},          // no usable area known: as asked
  };
  for (const Case& c : cases) {
    WindowSize got = FitWindowToArea(c.w, c.h, c.areaW, c.areaH, 180, 320);
    EXPECT_EQ(got.width, c.want.width) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
    EXPECT_EQ(got.height, c.want.height) << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH;
  }
}

TEST(WindowFullscreenTest, F11AndAltEnterToggleAndAreKeptInTheSettings) {
  Random random{1};
  ManualWallClock wall;
  MemorySettingsStore settings;
  World world{WorldServices{&random, &wall, &settings}};
  WindowOptions o;
  o.offscreen = true;
  std::string err;
  auto window = Window::Create(o, &err);
  ASSERT_NE(window, nullptr) << err;
  EventPump events(*window, nullptr, world);
  auto press = [&](SDL_Keycode key, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window->Id();
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    events.Handle(e);
  };
  ASSERT_FALSE(window->Fullscreen());
  press(SDLK_F11, KMOD_NONE);
  EXPECT_TRUE(window->Fullscreen());
  EXPECT_EQ(settings.GetInt(kFullscreenSettingKey, -1), 1);
  // A held key repeats: no flicker between the two.
  press(SDLK_F11, KMOD_NONE, 1);
  EXPECT_TRUE(window->Fullscreen());
  press(SDLK_RETURN, KMOD_LALT);
  EXPECT_FALSE(window->Fullscreen());
  EXPECT_EQ(settings.GetInt(kFullscreenSettingKey, -1), 0);
  // Enter alone is the UI's key, not the window's.
  press(SDLK_RETURN, KMOD_NONE);
  EXPECT_FALSE(window->Fullscreen());
}

TEST(RaiseRequestTest, ASecondStartsSignalIsTakenOnce) {
  InstallRaiseRequestHandler();
  EXPECT_FALSE(TakeRaiseRequest());
  // What a second start sends to the game that holds the data folder: taken, not fatal.
  ASSERT_EQ(::raise(SIGUSR1), 0);
  EXPECT_TRUE(TakeRaiseRequest());
  EXPECT_FALSE(TakeRaiseRequest());
}

// Sprites on SDL's software renderer: a sprite drawn at another size is copied from a copy made
// at that size once the size repeats, and looks as when SDL scaled it; opaque sprites cover what
// is below, see-through ones are blended with it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/sdl_draw.h"

namespace dd::platform::sdl {
namespace {

namespace ui = platform::ui;

ui::SpriteImage Image(int w, int h, std::vector<std::uint32_t> rgba) {
  ui::SpriteImage img;
  img.width = w;
  img.height = h;
  img.smooth = false;
  for (std::uint32_t p : rgba)
    for (int shift : {24, 16, 8, 0}) img.rgba.push_back(static_cast<std::uint8_t>(p >> shift));
  return img;
}

struct Target {
  Target() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  std::vector<std::uint32_t> Pixels() const {
    const auto* p = static_cast<const std::uint32_t*>(surface->pixels);
    return {p, p + 64};
  }
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST(SdlDrawSprites, ScaledCopiesMatchSdlScalingAndOpaqueOnesCoverWhatIsBelow) {
  ui::SpriteLibrary lib;
  lib.Add("checker", Image(2, 2, {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffffffff}));
  lib.Add("half", Image(2, 2, {0xffffff80, 0xffffff80, 0xffffff80, 0xffffff80}));
  Target target;
  ASSERT_NE(target.renderer, nullptr);
  SdlDrawContext dc(target.renderer, FindDefaultFonts(), &lib);
  auto frame = [&] {
    dc.BeginFrame();
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    dc.DrawSprite("checker", {0, 0, 4, 4}, ui::Color::White(), false, false, {0, 0, 1, 1});
    dc.DrawSprite("checker", {4, 0, 4, 4}, ui::Color::White(), true, false, {0, 0, 1, 1});
    dc.DrawSprite("half", {0, 4, 4, 4}, ui::Color::White(), false, false, {0, 0, 1, 1});
    SDL_RenderFlush(target.renderer);
    return target.Pixels();
  };
  const std::vector<std::uint32_t> scaledBySdl = frame();
  EXPECT_EQ(scaledBySdl[0], 0xffff0000u);       // red, copied as it is
  EXPECT_EQ(scaledBySdl[4], 0xff00ff00u);       // the flipped copy starts with green
  const std::uint32_t halfOverBlack = scaledBySdl[4 * 8];
  EXPECT_NE(halfOverBlack, 0xffffffffu);        // blended with the black below
  EXPECT_NE(halfOverBlack & 0x00ffffffu, 0u);
  // The size repeats: copied from a copy at that size. Opaque pixels come out the same; SDL's
  // 1:1 blending rounds a little differently from its scaled one (by 2 in 255 at most).
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {24, 16, 8, 0}) {
      int d = static_cast<int>((a >> shift) & 0xffu) - static_cast<int>((b >> shift) & 0xffu);
      if (d < -2 || d > 2) return false;
    }
    return true;
  };
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::uint32_t> copied = frame();
    for (std::size_t p = 0; p < 32; ++p) EXPECT_EQ(copied[p], scaledBySdl[p]) << "pixel " << p;
    for (std::size_t p = 32; p < copied.size(); ++p) EXPECT_TRUE(near(copied[p], scaledBySdl[p])) << "pixel " << p;
  }
}

}  // namespace
}  // namespace dd::platform::sdl

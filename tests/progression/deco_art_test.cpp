// The decorations' pictures: one drawn picture per decoration under its sprite name, with
// something on it, and nothing for an id outside the eight.
#include <gtest/gtest.h>

#include "progression/alchemy_data.h"
#include "progression/deco_art.h"

using namespace dd;
using namespace dd::game;

TEST(DecoArt, EveryDecorationHasAPictureUnderItsSpriteName) {
  platform::ui::SpriteLibrary lib;
  RegisterDecoArt(lib);
  for (int id = 0; id < Enum::DECO_CNT; ++id) {
    const platform::ui::SpriteImage* img = lib.Find(DecoSprite(id));
    ASSERT_NE(img, nullptr) << DecoSprite(id);
    ASSERT_TRUE(img->Valid());
    int opaque = 0;
    for (int y = 0; y < img->height; ++y)
      for (int x = 0; x < img->width; ++x) opaque += img->At(x, y).a > 0.5f ? 1 : 0;
    EXPECT_GT(opaque, img->width * img->height / 8) << DecoSprite(id) << " is nearly empty";
    EXPECT_LT(opaque, img->width * img->height) << DecoSprite(id) << " has no outline against the scene";
  }
  EXPECT_FALSE(DecoPicture(8).Valid());
  EXPECT_FALSE(DecoPicture(-1).Valid());
  EXPECT_EQ(DecoSprite(3), "DECO_GORILLA_4");
}

// The sprite library's lazy sprites: made once, at the first look-up, and only then; a maker
// that gives nothing leaves no sprite; a plain add replaces a lazy one.
#include <gtest/gtest.h>

#include "platform/ui/sprites.h"

namespace dd::platform::ui {
namespace {

SpriteImage Dot() {
  SpriteImage img;
  img.width = img.height = 1;
  img.rgba = {1, 2, 3, 4};
  return img;
}

TEST(SpriteLibraryLazy, MadeOnceAtTheFirstLookUp) {
  SpriteLibrary lib;
  int made = 0;
  lib.AddLazy("dot", [&made] {
    ++made;
    return Dot();
  });
  lib.AddLazy("nothing", [] { return SpriteImage{}; });
  lib.AddLazy("replaced", [] { return Dot(); });
  const std::uint64_t revision = lib.Revision("dot");
  EXPECT_EQ(lib.Names(), (std::vector<std::string>{"dot", "nothing", "replaced"}));
  EXPECT_EQ(made, 0);

  ASSERT_NE(lib.Find("dot"), nullptr);
  EXPECT_EQ(lib.Find("dot")->rgba, Dot().rgba);
  EXPECT_TRUE(lib.Has("dot"));
  EXPECT_EQ(lib.Aspect("dot"), 1.0f);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(lib.Revision("dot"), revision);  // the same sprite, made later

  EXPECT_FALSE(lib.Has("nothing"));
  EXPECT_EQ(lib.Names(), (std::vector<std::string>{"dot", "replaced"}));

  SpriteImage wide = Dot();
  wide.width = 2;
  wide.rgba = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_TRUE(lib.Add("replaced", wide));
  EXPECT_EQ(lib.Find("replaced")->width, 2);
}

}  // namespace
}  // namespace dd::platform::ui

// The skills on screen: the shake moves the field while an earthquake builds, its cracks take
// the grade's colour, every meteor strike sends one meteor per block, the skip darkens the
// floor and opens its portal; the icons exist.
#include <gtest/gtest.h>

#include "platform/ui/draw.h"
#include "progression/skill_view.h"
#include "progression/support/skill_fixture.h"

namespace dd::game {
namespace {

namespace ui = platform::ui;
using test::SkillWorld;

constexpr ui::Rect kField{0, 0, 540, 960};

// Runs the game and draws it. The statistics describe the latest drawn frame, so a check has to
// follow Frame() or For(), not a bare advance of the world.
struct Viewer {
  SkillView view;
  ui::RecordingDrawContext dc;
  ui::Rect shaken;
  void Frame(SkillWorld& g) {
    g.Frames(1);
    // The recorder is emptied first so that it holds a single frame's commands, and the drawing
    // gets the shaken rectangle, not kField.
    dc.Clear();
    shaken = view.Shaken(g.world, kField);
    view.Draw(dc, g.world, shaken, 1.0f);
  }
  // Converts seconds at 60 frames each; adding 0.5 rounds to the nearest frame instead of cutting
  // one off.
  void For(SkillWorld& g, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) Frame(g);
  }
};

TEST(SkillView, TheEarthquakeShakesAndCracksTheFieldAndMeteorsFallOnEveryBlock) {
  SkillWorld g(SkillWorld::Save(2));
  g.StartOreRun();
  // With a million hit points the blocks outlast the quake and the meteors, so the block count
  // read at the end still equals the number struck.
  for (Ore* o : g.mine().Blocks()) o->MaxHp = o->Hp = 1'000'000;
  g.CrewOf(Enum::GRADE::UNIQUE);
  Viewer v;
  v.Frame(g);
  EXPECT_FALSE(v.view.LastStats().shaking);
  EXPECT_EQ(v.view.LastStats().quakeGrade, -1);

  g.skc().FireSkill(SkillCate::Attack);
  v.For(g, 0.5);
  EXPECT_TRUE(v.view.LastStats().shaking);
  EXPECT_FALSE(v.shaken.x == kField.x && v.shaken.y == kField.y) << "the field is drawn off its place";
  v.For(g, 0.6);
  EXPECT_EQ(v.view.LastStats().quakeGrade, 3) << "the cracks of a unique quake";
  // Takes the peak over one second, because a single frame need not show all the meteors of a
  // strike.
  int most = 0;
  for (int i = 0; i < 60; ++i) {
    v.Frame(g);
    most = std::max(most, v.view.LastStats().meteors);
  }
  EXPECT_EQ(most, g.mine().BlockCount()) << "one meteor per block";
  // By now 6.1 s have passed since the cast, more than the 5 s of meteors at level 2, so the
  // effects must have ended.
  v.For(g, 4.0);
  EXPECT_FALSE(v.view.LastStats().shaking);
  EXPECT_EQ(v.view.LastStats().quakeGrade, -1);
}

TEST(SkillView, TheSkipDarkensTheFloorAndOpensThePortalOfItsGrade) {
  // Skip level 4 is the lowest that brings bonus chests; the MYTH crew set below gives the portal
  // grade index 5.
  SkillWorld g(SkillWorld::Save(1, 1, 4));
  g.StartOreRun();
  g.CrewOf(Enum::GRADE::MYTH);
  Viewer v;
  v.Frame(g);
  g.skc().FireSkill(SkillCate::Skip);
  v.For(g, 0.8);
  EXPECT_TRUE(v.view.LastStats().darkFade);
  EXPECT_EQ(v.view.LastStats().portalGrade, 5);
  EXPECT_GT(v.view.LastStats().chests, 0) << "level 4 rains chests";
  v.For(g, 5.0);
  EXPECT_FALSE(v.view.LastStats().darkFade);
  EXPECT_EQ(v.view.LastStats().portalGrade, -1);
}

TEST(SkillView, TheSkillIconsAreDrawn) {
  ui::SpriteLibrary lib;
  RegisterSkillArt(lib);
  for (SkillCate c : {SkillCate::Attack, SkillCate::Buff, SkillCate::Skip}) {
    const ui::SpriteImage* img = lib.Find(skill_ui::CateIconSprite(c));
    // Stops before the pointer is used when an icon is not registered.
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->Valid());
    EXPECT_EQ(img->At(32, 32).a, 1.0f) << "filled in the middle";
    EXPECT_EQ(img->At(0, 0).a, 0.0f) << "round";
  }
}

}  // namespace
}  // namespace dd::game

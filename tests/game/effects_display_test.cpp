// Pooled effects, damage numbers, the version caption and the display helpers.
#include <gtest/gtest.h>

#include <limits>

#include "game/display_helpers.h"
#include "game/game_effect_manager.h"
#include "game/support/presentation_fixture.h"
#include "game/version.h"

using namespace dd;
using namespace dd::game;
using EFIDX = GameEffectManager::EFIDX;

namespace {

// The manager is read from GM::_ only after Load. The pointer is borrowed, and g has to outlive
// its use.
struct EffectFixture : ::testing::Test {
  EffectFixture() {
    g.Load();
    efm = GM::_->efm.Get();
  }
  test::PresentationWorld g;
  GameEffectManager* efm = nullptr;
};

}  // namespace

TEST_F(EffectFixture, AnEffectIsPlacedFlatAndReturnsAfterASecondOfGameTime) {
  ASSERT_NE(efm, nullptr);
  // The z of 3 is there to be dropped: the effect keeps x and y, but its world position below has
  // z 0.
  efm->ShowEF(EFIDX::OreBrokenEF3, {1.0f, 2.0f, 3.0f});
  platform::ObjectPool* pool = efm->Pool(EFIDX::OreBrokenEF3);
  ASSERT_EQ(pool->CountActive(), 1u);
  platform::GameObject* ef = efm->gameObject().FindChild("OreBrokenEF3(Clone)");
  ASSERT_NE(ef, nullptr);
  EXPECT_EQ(ef->WorldPosition(), (platform::Vec3{1.0f, 2.0f, 0.0f}));

  g.world.SetTimeScale(0.0f);
  // Two real seconds are twice the effect's lifetime, so an effect timed by the real clock would
  // be gone by the next check.
  g.RealSeconds(2.0);
  EXPECT_EQ(pool->CountActive(), 1u) << "game time stands still while paused";
  g.world.SetTimeScale(1.0f);
  g.RealSeconds(1.05);
  EXPECT_EQ(pool->CountActive(), 0u);
  EXPECT_EQ(pool->CountInactive(), 1u);
  // ef may still be read here because the pool kept the object, only inactive, instead of
  // destroying it.
  EXPECT_FALSE(ef->ActiveSelf());
}

// The maximum limits what a pool keeps, not what it hands out. With 7 shown at once, all 7 are
// created, and on their return 5 stay and 2 are dropped. The treasure row returns just 3 and keeps
// them all.
TEST_F(EffectFixture, PoolsKeepAtMostTheirMaximum) {
  struct Case {
    EFIDX idx;
    int shown;
    std::size_t kept;
  };
  for (Case c : {Case{EFIDX::OreBrokenEF1, 7, 5}, Case{EFIDX::TreasureBrokenEF, 3, 3}, Case{EFIDX::DmgTxtEF, 60, 50}}) {
    for (int i = 0; i < c.shown; ++i) {
      // Damage numbers need their own call, since ShowEF shows nothing for DmgTxtEF.
      if (c.idx == EFIDX::DmgTxtEF) efm->ShowDmgTxtEF({}, i);
      else efm->ShowEF(c.idx, {});
    }
    g.RealSeconds(1.05);
    EXPECT_EQ(efm->Pool(c.idx)->Created(), static_cast<std::size_t>(c.shown));
    EXPECT_EQ(efm->Pool(c.idx)->CountInactive(), c.kept);
  }
}

// A run given up sends every effect back at once; the effects' own returns, a second later,
// leave alone the objects that have been taken out again for new effects meanwhile.
TEST_F(EffectFixture, ReturnAllThenLateReturnsLeaveReusedEffectsOut) {
  // The timeline: three effects start at 0 s and are sent back at 0.5 s, when two of them are
  // shown again. At 1.1 s the first three would have ended by themselves, while the new two last
  // until 1.5 s and are gone at the final check at 1.6 s.
  for (int i = 0; i < 3; ++i) efm->ShowEF(EFIDX::OreBrokenEF2, {});
  efm->ShowDmgTxtEF({}, 7);
  g.RealSeconds(0.5);
  platform::ObjectPool* pool = efm->Pool(EFIDX::OreBrokenEF2);
  ASSERT_EQ(pool->CountActive(), 3u);
  efm->ReturnAll();
  EXPECT_EQ(pool->CountActive(), 0u);
  EXPECT_EQ(efm->Pool(EFIDX::DmgTxtEF)->CountActive(), 0u);
  for (int i = 0; i < 2; ++i) efm->ShowEF(EFIDX::OreBrokenEF2, {});  // the kept objects again
  g.RealSeconds(0.6);  // the first three effects end now
  EXPECT_EQ(pool->CountActive(), 2u) << "a late return took back an effect on show";
  // Still 3 after five shows, so the last two reused kept objects. Without that reuse the late
  // returns would have nothing to take back wrongly.
  EXPECT_EQ(pool->Created(), 3u);
  g.RealSeconds(0.5);
  EXPECT_EQ(pool->CountActive(), 0u);
}

TEST_F(EffectFixture, DamageNumbersShowTheValueAndRestartTheirTween) {
  efm->ShowDmgTxtEF({4.0f, 5.0f, 0.0f}, 1234);
  platform::GameObject* ef = efm->gameObject().FindChild("DmgTxtEF(Clone)");
  ASSERT_NE(ef, nullptr);
  // d stays valid across the return below, because the pool hands the same object out again. That
  // is why the second text and restart count are read through it.
  auto* d = ef->GetComponent<DmgTextEF>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->txt->GetText(), "1234");
  EXPECT_EQ(d->tweenRestarts, 1);
  g.RealSeconds(1.05);
  efm->ShowDmgTxtEF({}, -7);
  EXPECT_EQ(d->txt->GetText(), "-7") << "the returned number is reused";
  EXPECT_EQ(d->tweenRestarts, 2);
}

TEST_F(EffectFixture, NoEffectForNullOrUnknownIndexes) {
  // Three kinds of index that ShowEF ignores: the null one, one whose pool exists but is served by
  // ShowDmgTxtEF, and one outside the enum.
  for (EFIDX idx : {EFIDX::NULL_, EFIDX::DmgTxtEF, static_cast<EFIDX>(42)}) efm->ShowEF(idx, {});
  for (int i = 0; i < GameEffectManager::kPoolCnt; ++i)
    EXPECT_EQ(efm->Pool(static_cast<EFIDX>(i))->CountAll(), 0u) << i;
}

TEST(VersionTest, CaptionNamesTheBuildKind) {
  // Built from the constants, so a new version number does not break the test; only the caption's
  // format is fixed here.
  const std::string numbers = std::to_string(Version::MAJOR) + "." + std::to_string(Version::MINOR) + "." +
                              std::to_string(Version::REVISION);
  EXPECT_EQ(Version::Caption(true), "VER. " + numbers + "(PC)");
  EXPECT_EQ(Version::Caption(false), "VER. " + numbers + "(MB)");
  test::PresentationWorld g;
  g.Load();
  EXPECT_EQ(g.Widget<platform::ui::Text>(presentation_ui::kVersionTxt, presentation_ui::kVersionTxt).GetText(),
            Version::Caption(true));
}

// For 2000x1000 the aspect is 2, so the width shrinks to 1.7778 / 2 = 0.8889 and each side bar
// takes (1 - 0.8889) / 2 = 0.0556. For 1600x1200 the height becomes 1.3333 / 1.7778 = 0.75, with
// bars of 0.125.
TEST(DisplayHelpersTest, ViewportKeepsTheTargetAspect) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float w, h, target;
    Viewport want;
  };
  const Case cases[] = {
      {2000, 1000, 16.0f / 9.0f, {0.0556f, 0.0f, 0.8889f, 1.0f}},  // wider: bars left and right
      {1600, 1200, 16.0f / 9.0f, {0.0f, 0.125f, 1.0f, 0.75f}},     // narrower: bars above and below
      {1920, 1080, 16.0f / 9.0f, {0.0f, 0.0f, 1.0f, 1.0f}},
      {0, 0, 16.0f / 9.0f, {}},  // a screen of no size: the full viewport, no division by zero
      {1920, 0, 16.0f / 9.0f, {}},
      {1920, 1080, 0.0f, {}},
      {nan, 1080, 16.0f / 9.0f, {}},
  };
  for (const Case& c : cases) {
    Viewport v = ComputeViewport(c.w, c.h, c.target);
    // The expected values are rounded to four decimals, hence the tolerance.
    EXPECT_NEAR(v.x, c.want.x, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(v.y, c.want.y, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(v.width, c.want.width, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(v.height, c.want.height, 1e-4) << c.w << "x" << c.h;
  }
}

// The order is the negated rounded y, so a lower object gets a higher order. Ties go to the even
// number: 2.5 gives -2 and 3.5 gives -4. Values beyond int stop at maxI or -maxI, never at the
// lowest int.
TEST(DisplayHelpersTest, SortingOrderRoundsHalvesToEvenAndSaturates) {
  struct Case {
    float y;
    int order;
  };
  const int maxI = std::numeric_limits<int>::max();
  for (Case c : {Case{2.5f, -2}, Case{3.5f, -4}, Case{-2.5f, 2}, Case{0.4f, 0}, Case{-7.6f, 8}, Case{1e10f, -maxI},
                 Case{-1e10f, maxI}})
    EXPECT_EQ(SortingOrderForY(c.y), c.order) << c.y;
}

TEST(DisplayHelpersTest, ComponentsFollowTheFrame) {
  test::PresentationWorld g;
  g.Load();
  auto& camera = g.world.CreateObject("Camera").AddComponent<AspectRatio>();
  camera.screenWidth = 2000;
  camera.screenHeight = 1000;
  g.Frames(2);
  // A copy, to compare with after the camera's own viewport has had a frame at width 0.
  Viewport good = camera.viewport;
  EXPECT_NEAR(good.width, 0.8889f, 1e-4);
  camera.screenWidth = 0;  // minimised
  g.Frames(1);
  EXPECT_EQ(camera.viewport, good) << "the last good viewport stays";

  auto& chara = g.world.CreateObject("Chara").AddComponent<CharaSortingLayer>();
  chara.gameObject().localPosition = {0, 4.5f, 0};
  g.Frames(1);
  // 4.5 is a tie and rounds to the even 4, hence -4 and not -5.
  EXPECT_EQ(chara.sortingOrder, -4);

  auto& bg = g.world.CreateObject("Bg").AddComponent<BgPatternController>();
  bg.gameObject().localPosition = {0, 1.0f, 0};
  g.Frames(1);  // Start records the starting position
  // Taken after the first frame, which has already moved the pattern a little below 1, so the
  // speed is measured from here and not from 1.
  const float y0 = bg.gameObject().localPosition.y;
  EXPECT_LT(y0, 1.0f);
  g.RealSeconds(1.0);
  EXPECT_NEAR(bg.gameObject().localPosition.y, y0 - 1.5f, 1e-3) << "1.5 units per second";
  // One second brought y to about -0.5. Half a second more would take it to about -1.25, past the
  // limit of -1, so it jumps back up near 1.
  g.RealSeconds(0.5);  // below -1: back to the start
  EXPECT_GT(bg.gameObject().localPosition.y, 0.0f);
}

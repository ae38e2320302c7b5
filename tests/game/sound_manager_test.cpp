// The sound manager: sound data, volumes and the music object, effect channels, random effects.
#include <gtest/gtest.h>

#include <set>

#include "game/assets.h"
#include "game/setting_manager.h"
#include "game/sound_manager.h"
#include "game/support/game_fixture.h"
#include "game/support/presentation_fixture.h"

using namespace dd;
using namespace dd::game;
using namespace dd::game::presentation_ui;
using SFX = SoundManager::SFX;
using BGM = SoundManager::BGM;
using platform::ui::Slider;

TEST(SoundSettingsTest, ShippedDataHasEveryClip) {
  std::vector<std::string> problems;
  SoundSettings s = SoundSettings::Load(AssetPath(kSoundSettingsFile), &problems);
  // The message after the check is evaluated only on failure, when the list has at least one
  // entry, so front() is never called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_GT(s.channels, 0);
  for (const auto& c : s.bgm) EXPECT_TRUE(c.present && c.length > 0.0);
  for (const auto& c : s.sfx) EXPECT_TRUE(c.present && c.length > 0.0);
}

// Numbers out of range are pulled to the nearest limit: 1000 channels become kMaxChannels, -2
// becomes 0, volume 3 becomes 1 and -1 becomes 0. Values of the wrong type, such as the channel
// count written as text, fall back to the default and do not stop the rest from being read.
TEST(SoundSettingsTest, MalformedDataKeepsDefaultsAndIsReported) {
  struct Case {
    const char* text;
    int channels;
    float bgm, sfx;
    const char* problem;
  };
  const Case cases[] = {
      {"not json", 8, 0.5f, 0.4f, "not a JSON object"},
      {R"({"channels": 1000, "bgmVolume": 3, "sfxVolume": -1})", SoundSettings::kMaxChannels, 1.0f, 0.0f,
       "out of 0..64"},
      {R"({"channels": -2, "bgmVolume": 0.2, "sfxVolume": 0.1, "bgm": {}, "sfx": {"Nope": {}}})", 0, 0.2f, 0.1f,
       "unknown clip name Nope"},
      {R"({"channels": "8", "sfx": {"Tap1SFX": {"file": "t.ogg", "length": -3}}})", 8, 0.5f, 0.4f,
       "Tap1SFX has no usable length"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    SoundSettings s = SoundSettings::Parse(c.text, &problems);
    EXPECT_EQ(s.channels, c.channels) << c.text;
    EXPECT_EQ(s.bgmVolume, c.bgm) << c.text;
    EXPECT_EQ(s.sfxVolume, c.sfx) << c.text;
    bool found = false;
    // One text can cause several reports, so the expected words may stand in any of them.
    for (const auto& p : problems) found = found || p.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << c.text << " should report: " << c.problem;
  }
}

namespace {

// Sets up the full presentation scene with recorded audio; the sliders are looked up at each use,
// so the tests drive the sound manager through the same widgets as a player.
struct SoundFixture : ::testing::Test {
  SoundFixture() {
    g.Load();
    sm = SoundManager::_;
  }
  Slider& BgmSlider() { return g.Widget<Slider>(kSettingWindow, kBgmSlider); }
  Slider& SfxSlider() { return g.Widget<Slider>(kSettingWindow, kSfxSlider); }
  test::PresentationWorld g;
  SoundManager* sm = nullptr;
};

}  // namespace

TEST_F(SoundFixture, HomeMusicLoopsOnceTheSaveExists) {
  ASSERT_NE(sm, nullptr);
  // Exactly one start matters: a second Play would make the music begin again from its first note.
  EXPECT_EQ(g.audio.PlayCount("Home"), 1);
  EXPECT_TRUE(sm->BgmPlayer()->IsPlaying());
  EXPECT_TRUE(sm->BgmPlayer()->Loop());
  EXPECT_EQ(sm->BgmPlayer()->Volume(), 0.5f) << "the saved music volume";
  EXPECT_EQ(sm->SfxPlayers().size(), static_cast<std::size_t>(sm->channels));
}

TEST_F(SoundFixture, SliderSnapsToOneDecimalHalvesToEven) {
  struct Case {
    float moved;
    int tenths;
  };
  // Tenths are rounded with halves going to the even digit: 0.25 is 2.5 tenths and gives 2, 0.15
  // is 1.5 and also gives 2, 0.05 gives 0 and 0.35 gives 4. The last two are ordinary rounding,
  // 4.4 to 4 and 9.7 to 10.
  for (Case c : {Case{0.25f, 2}, Case{0.15f, 2}, Case{0.05f, 0}, Case{0.35f, 4}, Case{0.44f, 4}, Case{0.97f, 10}}) {
    BgmSlider().SetValue(c.moved);
    SfxSlider().SetValue(c.moved);
    // Dividing whole tenths by 10 in float gives the very value the slider should hold, so exact
    // comparison works.
    const float want = static_cast<float>(c.tenths) / 10.0f;
    EXPECT_EQ(BgmSlider().Value(), want) << c.moved;
    EXPECT_EQ(SfxSlider().Value(), want) << c.moved;
    // At 0 the sound objects are switched off instead, so the players' volume is checked only
    // above it.
    if (c.tenths > 0) {
      EXPECT_EQ(sm->BgmPlayer()->Volume(), want) << c.moved;
      EXPECT_EQ(sm->SfxPlayers().front()->Volume(), want) << c.moved;
    }
  }
}

TEST_F(SoundFixture, MusicOffAtZeroAndBackAtATenth) {
  BgmSlider().SetValue(0.0f);
  EXPECT_FALSE(sm->bgmObj->ActiveSelf());
  EXPECT_FALSE(sm->BgmPlayer()->IsPlaying());

  // A stage starting while the music is off sets its clip; it sounds once the music is back.
  sm->PlayBgm(BGM::Stage3, true);
  EXPECT_FALSE(sm->BgmPlayer()->IsPlaying());
  BgmSlider().SetValue(0.1f);
  EXPECT_TRUE(sm->bgmObj->ActiveSelf());
  EXPECT_TRUE(sm->BgmPlayer()->IsPlaying());
  // Stage3 and not Home: the clip chosen while the object was inactive replaced the old one and
  // starts on reactivation.
  EXPECT_EQ(sm->BgmPlayer()->Clip(), "Stage3");
  EXPECT_EQ(sm->BgmPlayer()->Volume(), 0.1f);
}

TEST_F(SoundFixture, PausedMusicStaysPausedWhenTheVolumeMoves) {
  sm->PauseBgm(true);
  BgmSlider().SetValue(0.8f);
  EXPECT_TRUE(sm->BgmPlayer()->IsPaused());
  // The one counted start is the one from loading the scene, so moving the slider changed the
  // volume without calling Play again.
  EXPECT_EQ(g.audio.PlayCount("Home"), 1) << "not restarted from the start";
  sm->PauseBgm(false);
  EXPECT_TRUE(sm->BgmPlayer()->IsPlaying());
}

TEST_F(SoundFixture, EffectsTakeFreeChannelsRoundAndDropWhenAllAreBusy) {
  const int n = sm->channels;
  // With a single channel the first and last would be the same, and the search order could not be
  // seen.
  ASSERT_GT(n, 1);
  g.audio.Clear();
  // One more effect than there are channels. The extra one finds them all busy and is dropped
  // without cutting off a running sound, and channelIndex stays on the last channel used.
  for (int i = 0; i < n + 1; ++i) sm->PlaySfx(SFX::EarthQuakeA_SFX);
  EXPECT_EQ(g.audio.PlayCount("EarthQuakeA_SFX"), n) << "the effect past the last free channel is dropped";
  EXPECT_EQ(sm->channelIndex, n - 1);
  EXPECT_EQ(g.audio.Events().front().player, "SFX0");

  g.RealSeconds(2.1);  // every clip has ended
  sm->PlaySfx(SFX::Tap1SFX);
  EXPECT_EQ(g.audio.Events().back().clip, "Tap1SFX");
  // The search begins at the last used channel itself, not the one after it. That channel is free
  // again by now, so it is taken instead of SFX0.
  EXPECT_EQ(g.audio.Events().back().player, "SFX" + std::to_string(n - 1)) << "the search starts at the last channel";
}

TEST_F(SoundFixture, EffectsAreSilentWhileSwitchedOff) {
  SfxSlider().SetValue(0.0f);
  EXPECT_FALSE(sm->sfxObj->ActiveSelf());
  sm->PlaySfx(SFX::Tap1SFX);
  EXPECT_EQ(g.audio.PlayCount("Tap1SFX"), 0);
  SfxSlider().SetValue(0.1f);
  sm->PlaySfx(SFX::Tap1SFX);
  // The count is 1, not 2: an effect asked for while switched off is lost, not kept for later.
  EXPECT_EQ(g.audio.PlayCount("Tap1SFX"), 1);
}

TEST_F(SoundFixture, RandomEffectsCoverTheWholeRangeInclusive) {
  std::set<std::string> heard;
  // Forty draws for three clips make it very unlikely that an even draw misses one: roughly three
  // chances in ten million.
  for (int i = 0; i < 40; ++i) {
    g.audio.Clear();
    if (i % 2 == 0) sm->PlayRandomSfxs(SFX::Jump1SFX, SFX::Jump3SFX);
    else sm->PlayRandomSfxs(SFX::Jump3SFX, SFX::Jump1SFX);  // either order
    ASSERT_EQ(g.audio.PlayedClips().size(), 1u);
    heard.insert(g.audio.PlayedClips().front());
    // Time has to pass between draws, since an effect that finds every channel busy is dropped and
    // the check for one played clip would fail.
    g.Frames(20);
  }
  EXPECT_EQ(heard, (std::set<std::string>{"Jump1SFX", "Jump2SFX", "Jump3SFX"}));
}

TEST(SoundManagerTest, OneInstanceAndASilentDeviceWithoutAudio) {
  test::GameWorld g;  // no audio output in its services
  g.Load();
  ASSERT_NE(SoundManager::_, nullptr);
  SoundManager* first = SoundManager::_;
  first->PlaySfx(SFX::Tap1SFX);
  EXPECT_TRUE(first->SfxPlayers().front()->IsPlaying()) << "the silent device keeps the state";
  g.world.CreateObject("SoundManager").AddComponent<SoundManager>();
  // The static pointer must keep naming the first instance; callers that go through it would
  // otherwise lose the running music and channels.
  EXPECT_EQ(SoundManager::_, first) << "a second sound manager removes itself";
}

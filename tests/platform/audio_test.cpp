// Audio players: clip lengths in real time, looping, pause, volume, and what the recorder sees.
#include <gtest/gtest.h>

#include <limits>

#include "platform/audio.h"
#include "platform/log.h"

using namespace dd::platform;
using Kind = RecordingAudioDevice::Event::Kind;

namespace {

// The tests drive audio players through a recording device whose time moves only when it is
// ticked, so clip lengths can be checked exactly without waiting. The fixture registers a
// half-second and a two-second clip; a test creates players, gives them a clip, plays, runs time
// on and then reads the player's state or the device's list of events.
struct AudioFixture : ::testing::Test {
  AudioFixture() {
    device.RegisterClip("blip", 0.5);
    device.RegisterClip("song", 2.0);
  }
  // Ticks like the frame loop: `seconds` in 1/60 s steps.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest step; plain truncation could lose a tick when the product
    // lands just below a whole number.
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) device.Tick(1.0 / 60.0);
  }
  RecordingAudioDevice device;
};

}  // namespace

TEST_F(AudioFixture, AClipEndsAfterItsLengthUnlessItLoops) {
  AudioPlayer& once = device.CreatePlayer("once");
  AudioPlayer& loop = device.CreatePlayer("loop");
  once.SetClip("blip");
  loop.SetClip("blip");
  loop.SetLoop(true);
  once.Play();
  loop.Play();
  // 27 ticks bring both players to 0.45 s, short of the 0.5 s clip; the 6 ticks after that reach
  // 0.55 s, past its end.
  Run(0.45);
  EXPECT_TRUE(once.IsPlaying());
  Run(0.1);
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(loop.IsPlaying());
  // The looping player has wrapped to about 0.05 s.
  EXPECT_LT(loop.Position(), 0.5);
  Run(10);
  EXPECT_TRUE(loop.IsPlaying());
  ASSERT_FALSE(device.Events().empty());
  EXPECT_EQ(device.Events().back().kind, Kind::Ended) << "only the clip that does not loop ends";
  EXPECT_EQ(device.Events().back().player, "once");
}

TEST_F(AudioFixture, PauseHoldsThePositionAndPlayRestarts) {
  AudioPlayer& p = device.CreatePlayer("music");
  p.SetClip("song");
  p.Play();
  Run(1.0);
  p.Pause();
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_TRUE(p.IsPaused());
  Run(5.0);
  EXPECT_NEAR(p.Position(), 1.0, 1e-6) << "a paused clip does not advance";
  p.UnPause();
  // The clip resumes at 1.0 s, so this reaches 1.9 of its 2 seconds and the next 0.2 s crosses the
  // end.
  Run(0.9);
  EXPECT_TRUE(p.IsPlaying());
  Run(0.2);
  EXPECT_FALSE(p.IsPlaying()) << "it ends after the rest of its length";
  p.Play();
  EXPECT_TRUE(p.IsPlaying());
  EXPECT_EQ(p.Position(), 0.0);
}

TEST_F(AudioFixture, NothingPlaysWithoutAKnownClip) {
  AudioPlayer& p = device.CreatePlayer("p");
  p.Play();
  EXPECT_FALSE(p.IsPlaying()) << "no clip";
  // Starts capturing before the clip is set, so the message is caught whether setting or playing
  // logs it.
  LogCapture log;
  p.SetClip("missing");
  p.Play();
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_TRUE(log.Contains("missing"));
  EXPECT_EQ(device.PlayCount("missing"), 0);
}

TEST_F(AudioFixture, VolumeIsClampedAndRecorded) {
  AudioPlayer& p = device.CreatePlayer("p");
  struct Case {
    float in, out;
  };
  for (Case c : {Case{0.3f, 0.3f}, Case{-1.0f, 0.0f}, Case{7.0f, 1.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
    // Going back to 0.5 before each case means that a call which ignored its input would leave 0.5
    // and fail.
    p.SetVolume(0.5f);
    p.SetVolume(c.in);
    EXPECT_EQ(p.Volume(), c.out) << c.in;
  }
  p.SetClip("song");
  p.SetLoop(true);
  p.Play();
  ASSERT_EQ(device.PlayedClips(), std::vector<std::string>{"song"});
  const auto& e = device.Events().back();
  EXPECT_EQ(e.kind, Kind::Play);
  EXPECT_TRUE(e.loop);
  // The last case of the loop, NaN, left the volume at 0, and the play event carries that value.
  EXPECT_EQ(e.volume, 0.0f);
}

TEST_F(AudioFixture, ChangingTheClipStopsTheOldOneAndDestroyingStops) {
  AudioPlayer& p = device.CreatePlayer("p");
  p.SetClip("song");
  p.Play();
  p.SetClip("blip");
  EXPECT_FALSE(p.IsPlaying());
  // Plays again so that destroying the player has a sound to stop.
  p.Play();
  EXPECT_EQ(device.PlayerCount(), 1u);
  device.DestroyPlayer(p);
  EXPECT_EQ(device.PlayerCount(), 0u);
  EXPECT_EQ(device.Events().back().kind, Kind::Stop);
}

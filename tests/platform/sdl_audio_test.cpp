// The SDL audio device: mixing of synthesised clips by player state and volume, and that a
// missing or unusable output device leaves a working silent device.
#include <gtest/gtest.h>

#include <filesystem>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/synth.h"

using namespace dd::platform;
using namespace dd::platform::sdl;

namespace {

constexpr int kRate = 8000;

float Peak(const std::vector<float>& stereo) {
  float p = 0;
  for (float v : stereo) p = std::max(p, std::fabs(v));
  return p;
}

std::vector<float> MixFrames(SdlAudioDevice& dev, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
  dev.Mix(out.data(), frames);
  return out;
}

// A constant tone of 0.5 for 0.1 s: easy to check levels on.
std::vector<float> Flat(int rate) { return std::vector<float>(static_cast<std::size_t>(rate / 10), 0.5f); }

}  // namespace

TEST(SdlAudioTest, MixesPlayersByStateAndVolume) {
  SdlAudioDevice dev(AudioOptions{kRate, "", false, {}, {}});
  EXPECT_FALSE(dev.HasOutput());
  dev.RegisterSamples("flat", Flat(kRate), kRate);
  EXPECT_NEAR(dev.ClipLength("flat"), 0.1, 1e-9);
  AudioPlayer& p = dev.CreatePlayer("sfx0");
  p.SetClip("flat");

  EXPECT_EQ(Peak(MixFrames(dev, 100)), 0.0f) << "silent before play, and the buffer is overwritten";
  p.Play();
  auto out = MixFrames(dev, 100);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.5f) << "mono to both channels";
  p.SetVolume(0.5f);
  EXPECT_FLOAT_EQ(MixFrames(dev, 10)[0], 0.25f);
  dev.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(MixFrames(dev, 10)[0], 0.125f);
  dev.SetMasterVolume(1.0f);
  p.Pause();
  EXPECT_EQ(Peak(MixFrames(dev, 10)), 0.0f);
  p.UnPause();
  // 120 frames were played of 800; the rest plays, then silence (not looping).
  out = MixFrames(dev, 700);
  EXPECT_FLOAT_EQ(out[2 * 679], 0.25f);
  EXPECT_FLOAT_EQ(out[2 * 680], 0.0f);

  // Looping wraps around; two players add up and the sum is clipped.
  p.SetVolume(1.0f);
  p.SetLoop(true);
  p.Play();
  AudioPlayer& q = dev.CreatePlayer("sfx1");
  q.SetClip("flat");
  q.SetVolume(1.0f);
  q.Play();
  out = MixFrames(dev, 2000);
  EXPECT_FLOAT_EQ(out[2 * 1999], 0.5f) << "the looping one still sounds";
  EXPECT_FLOAT_EQ(out[2 * 10], 1.0f);
  p.Stop();
  EXPECT_EQ(Peak(MixFrames(dev, 10)), 0.0f);

  // The device's own clock ends a clip after its length, as on every device; the output still
  // plays what it had not played yet (a burst of logic steps can start and end a short clip
  // before the output's thread comes round), once, and then falls silent.
  p.SetLoop(false);
  p.Play();
  dev.Tick(0.2);
  EXPECT_FALSE(p.IsPlaying());
  out = MixFrames(dev, 1000);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 799], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 800], 0.0f);
  EXPECT_EQ(Peak(MixFrames(dev, 10)), 0.0f);
  // A stop cuts it at once.
  p.Play();
  dev.Tick(0.2);
  p.Stop();
  p.Play();
  p.Stop();
  EXPECT_EQ(Peak(MixFrames(dev, 10)), 0.0f);
}

TEST(SdlAudioTest, NoDeviceOrAMissingClipNeverStopsTheGame) {
  {
    // The dummy driver opens a device that plays to nowhere.
    SdlAudioDevice dev(AudioOptions{22050, "dummy", true, {}, {}});
    EXPECT_TRUE(dev.HasOutput());
    dev.RegisterSamples("tone", synth::Render(synth::Note{}, 22050), 22050);
    AudioPlayer& p = dev.CreatePlayer("bgm");
    p.SetClip("tone");
    p.Play();
    EXPECT_TRUE(p.IsPlaying());
  }
  {
    // SDL's disk driver writes what is played to a file, so a script run can check its sound.
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "deepdelve-disk-audio.raw";
    std::filesystem::remove(file);
    SdlAudioDevice dev(AudioOptions{22050, "disk", true, {}, file});
    ASSERT_TRUE(dev.HasOutput());
    dev.RegisterSamples("tone", synth::Render(synth::Note{}, 22050), 22050);
    AudioPlayer& p = dev.CreatePlayer("bgm");
    p.SetClip("tone");
    p.Play();
    for (int i = 0; i < 200 && (!std::filesystem::exists(file) || std::filesystem::file_size(file) == 0); ++i)
      SDL_Delay(10);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
  }
  LogCapture log(LogLevel::Warning);
  SdlAudioDevice dev(AudioOptions{22050, "no-such-driver", true, {}, {}});
  EXPECT_FALSE(dev.HasOutput());
  EXPECT_TRUE(log.Contains("no sound"));
  // A clip registered without a sound, or with an unreadable file, is silent for its length.
  dev.RegisterClip("quiet", 0.5);
  dev.RegisterClip("lost", 0.5, "sounds/missing.wav");
  EXPECT_TRUE(log.Contains("missing.wav"));
  EXPECT_DOUBLE_EQ(dev.ClipLength("lost"), 0.5);
  AudioPlayer& p = dev.CreatePlayer("sfx");
  p.SetClip("lost");
  p.Play();
  EXPECT_TRUE(p.IsPlaying());
  EXPECT_EQ(Peak(MixFrames(dev, 64)), 0.0f);
}

TEST(SynthTest, NotesHaveTheirLengthLevelAndEnvelope) {
  synth::Note n;
  n.wave = synth::Wave::Square;
  n.seconds = 0.5f;
  n.volume = 0.5f;
  n.attack = 0.1f;
  n.release = 0.1f;
  auto s = synth::Render(n, kRate);
  ASSERT_EQ(s.size(), 4000u);
  EXPECT_NEAR(std::fabs(s[0]), 0.0f, 1e-6) << "rises from silence";
  EXPECT_NEAR(std::fabs(s[2000]), 0.4f, 1e-6) << "square at 0.8 times the volume";
  EXPECT_LT(std::fabs(s[3999]), 0.01f) << "fades out";
  for (synth::Wave w : {synth::Wave::Sine, synth::Wave::Triangle, synth::Wave::Saw, synth::Wave::Noise}) {
    n.wave = w;
    n.frequencyEnd = 110.0f;
    auto t = synth::Render(n, kRate);
    EXPECT_LE(Peak(t), 0.5f + 1e-6);
    EXPECT_GT(Peak(t), 0.1f);
  }
  n.wave = synth::Wave::Noise;
  EXPECT_EQ(synth::Render(n, kRate), synth::Render(n, kRate)) << "seeded";
  std::vector<float> mix;
  synth::MixInto(mix, {0.75f, 0.75f}, 1, 2.0f);
  EXPECT_EQ(mix, (std::vector<float>{0.0f, 1.0f, 1.0f}));
}

TEST(SdlAudioTest, DeclaringAClipWithoutAFileKeepsItsSynthesisedSamples) {
  // The sound manager declares every clip when it starts; the synthesised sounds registered
  // before must survive that, and a clip whose file cannot be read must not keep old samples.
  SdlAudioDevice dev(AudioOptions{kRate, "", false, {}, {}});
  dev.RegisterSamples("tap", Flat(kRate), kRate);
  dev.RegisterClip("tap", 3.0, "");
  EXPECT_TRUE(dev.HasSound("tap"));
  EXPECT_NEAR(dev.ClipLength("tap"), 0.1, 1e-9) << "the length is the samples', not the declared one";
  dev.RegisterClip("tap", 3.0, "no/such/file.wav");
  EXPECT_FALSE(dev.HasSound("tap"));
}

TEST(SdlAudioTest, SamplesMadeInTheBackgroundReachTheirClipsOnce) {
  SdlAudioDevice dev(AudioOptions{kRate, "", false, {}, {}});
  // The music is declared (and its looping voice started) before its samples exist.
  dev.RegisterClip("music", 0.1, "");
  AudioPlayer& music = dev.CreatePlayer("bgm");
  music.SetClip("music");
  music.SetLoop(true);
  music.Play();
  AudioPlayer& tap = dev.CreatePlayer("sfx");
  tap.SetClip("tap");
  tap.Play();  // an effect played before its samples: not heard late
  EXPECT_EQ(Peak(MixFrames(dev, 100)), 0.0f);

  int made = 0;
  std::vector<SampleJob> jobs;
  // The music at half the output rate, as the game makes it: a ramp, stepped through at half
  // a sample per output frame with the steps between interpolated.
  jobs.push_back({"music", kRate / 2, [&made](const std::atomic<bool>&) {
                    ++made;
                    std::vector<float> ramp(static_cast<std::size_t>(kRate / 20));
                    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.25f + 0.25f * static_cast<float>(i % 2);
                    return ramp;
                  }});
  jobs.push_back({"tap", kRate, [&made](const std::atomic<bool>&) {
                    ++made;
                    return Flat(kRate);
                  }});
  EXPECT_TRUE(dev.MakeInBackground(jobs));
  EXPECT_FALSE(dev.MakeInBackground(jobs)) << "made once for the device";
  dev.WaitForBackground();
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(dev.HasSound("music"));

  auto out = MixFrames(dev, 4);
  EXPECT_FLOAT_EQ(out[0], 0.25f) << "the music sounds once its samples are made";
  EXPECT_FLOAT_EQ(out[2], 0.375f) << "halfway between two half-rate samples";
  EXPECT_FLOAT_EQ(out[4], 0.5f);
  music.Stop();
  EXPECT_EQ(Peak(MixFrames(dev, 10)), 0.0f) << "the effect played before its samples stays silent";

  // A scene built again declares its clips again, a missing file first: the made samples stay.
  dev.RegisterClip("tap", 3.0, "no/such/file.wav");
  EXPECT_FALSE(dev.HasSound("tap"));
  dev.RegisterClip("tap", 3.0, "");
  EXPECT_TRUE(dev.HasSound("tap"));
  EXPECT_NEAR(dev.ClipLength("tap"), 0.1, 1e-9);
  tap.Play();
  EXPECT_FLOAT_EQ(MixFrames(dev, 10)[0], 0.5f);
  EXPECT_EQ(made, 2) << "nothing made again";
}

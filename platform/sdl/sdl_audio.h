// Sound output through SDL's audio: the audio device of platform/audio.h with a mixer. Every
// player is a voice; clips are mono samples (synthesised, or WAV files from the asset folder)
// at the output rate. Without an audio device, or when it cannot be opened, everything runs as
// on the silent device: the players keep their state, nothing is heard, nothing fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace dd::platform::sdl {

// Samples for a clip, made on the device's own thread: `make` returns mono samples at
// `sampleRate` (it may give up early, returning anything, once `stop` is set).
struct SampleJob {
  std::string name;
  int sampleRate = 44100;
  std::function<std::vector<float>(const std::atomic<bool>& stop)> make;
};

struct AudioOptions {
  int sampleRate = 44100;
  // An SDL audio driver by name ("dummy", "pulseaudio", ...); empty lets SDL choose.
  std::string driver;
  // False: no output device at all (the mixer still works, for tests).
  bool openDevice = true;
  // Where clip files are looked up.
  std::filesystem::path assetDir;
  // With the "disk" driver: the file the raw samples are written to (SDL's default when empty).
  std::filesystem::path diskFile;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(AudioOptions options = {});
  ~SdlAudioDevice() override;

  // An output device is open and playing.
  bool HasOutput() const { return device_ != 0; }
  int SampleRate() const { return rate_; }

  // Gives a clip its sound (mono samples at `sampleRate`) and registers it with its length.
  void RegisterSamples(const std::string& name, std::vector<float> mono, int sampleRate);
  // With a file (relative to the asset folder) the clip plays that WAV file; without one, or when
  // the file cannot be read, the clip is silent for its length.
  void RegisterClip(const std::string& name, double lengthSeconds, const std::string& file = {}) override;
  bool HasSound(const std::string& clip) const;

  // Makes the clips' samples on a thread of the device's own, in the order given, so that
  // nothing waits for them: each clip sounds from the moment its samples are made (a looping
  // voice already playing it starts sounding then; an effect played before is not heard). The
  // samples stay with the device: clips registered again later without a file keep them, so
  // they are made once for the device's life. Only the first call starts work (false after).
  // The thread stops and is joined before the device goes.
  bool MakeInBackground(std::vector<SampleJob> jobs);
  // Waits until the background work is done (benchmarks, tests).
  void WaitForBackground();

  // Mixes `frames` stereo frames (interleaved) of every sounding voice into `out`, replacing
  // what was there. The device's thread calls this; tests call it directly.
  void Mix(float* out, int frames);
  // A volume over all voices, 0..1.
  void SetMasterVolume(float volume);

 protected:
  void OnPlay(const AudioPlayer& player) override;
  void OnStop(const AudioPlayer& player) override;
  void OnPause(const AudioPlayer& player) override;
  void OnResume(const AudioPlayer& player) override;
  void OnVolume(const AudioPlayer& player) override;
  void OnEnded(const AudioPlayer& player) override;

 private:
  // Mono samples at their own rate, as 16-bit integers (a quarter of the memory of float samples
  // at the output rate for the half-rate music); the mixer steps through them at the output rate.
  struct Pcm {
    std::vector<std::int16_t> samples;
    int rate = 44100;
    double Seconds() const { return static_cast<double>(samples.size()) / rate; }
  };
  struct Voice {
    std::shared_ptr<const Pcm> pcm;
    std::string clip;
    double position = 0.0;  // in the clip's own samples
    bool loop = false;
    float volume = 1.0f;
    bool paused = false;
  };
  static std::shared_ptr<const Pcm> MakePcm(const std::vector<float>& mono, int sampleRate);
  std::shared_ptr<const Pcm> LoadWav(const std::filesystem::path& file);
  // Gives the made samples to their clip (any thread).
  void StoreMade(const std::string& name, std::vector<float> mono, int sampleRate);

  AudioOptions options_;
  int rate_;
  unsigned device_ = 0;
  bool subsystem_ = false;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Pcm>> sounds_;
  std::map<const AudioPlayer*, Voice> voices_;
  // Samples made for clips (kept when a clip is registered again).
  std::map<std::string, std::shared_ptr<const Pcm>> made_;
  float master_ = 1.0f;
  std::atomic<bool> stop_{false};
  bool started_ = false;
  std::thread worker_;
};

}  // namespace dd::platform::sdl

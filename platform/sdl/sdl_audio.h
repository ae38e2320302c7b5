// Sound output through SDL's audio: the audio device of platform/audio.h with a mixer. Every
// player is a voice; clips are mono samples (synthesised, or WAV files from the asset folder)
// at the output rate. Without an audio device, or when it cannot be opened, everything runs as
// on the silent device: the players keep their state, nothing is heard, nothing fails.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace dd::platform::sdl {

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
  struct Pcm {
    std::vector<float> samples;
  };
  struct Voice {
    std::shared_ptr<const Pcm> pcm;
    std::size_t position = 0;
    bool loop = false;
    float volume = 1.0f;
    bool paused = false;
  };
  static std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate);
  std::shared_ptr<const Pcm> LoadWav(const std::filesystem::path& file);

  AudioOptions options_;
  int rate_;
  unsigned device_ = 0;
  bool subsystem_ = false;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Pcm>> sounds_;
  std::map<const AudioPlayer*, Voice> voices_;
  float master_ = 1.0f;
};

}  // namespace dd::platform::sdl

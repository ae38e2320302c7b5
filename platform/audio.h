// Audio output: a device with named players (voices), each playing one clip at a time with a
// loop flag, a volume and pause/resume. The base device keeps the playing state itself, from
// the clip lengths it knows and the real time it is ticked with, so headless runs and tests see
// a clip end after its duration. Backends override the hooks to drive a real mixer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dd::platform {

class AudioDevice;

// One voice of a device. Created and owned by the device.
class AudioPlayer {
 public:
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  const std::string& Name() const { return name_; }

  // Selects the clip by name; a playing clip stops. "" selects none.
  void SetClip(const std::string& clip);
  const std::string& Clip() const { return clip_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }
  // Clamped to 0..1 (NaN reads as 0).
  void SetVolume(float volume);
  float Volume() const { return volume_; }

  // Plays the clip from its start. Without a clip, or with a clip the device does not know,
  // nothing plays (the latter is logged as a warning).
  void Play();
  void Stop();
  // Holds a playing clip where it is; UnPause continues from there.
  void Pause();
  void UnPause();

  // True while a clip sounds: played, not paused, not stopped, and (unless looping) not past
  // its length.
  bool IsPlaying() const { return playing_ && !paused_; }
  bool IsPaused() const { return playing_ && paused_; }
  // Seconds into the clip.
  double Position() const { return position_; }

 private:
  friend class AudioDevice;
  AudioPlayer(AudioDevice& device, std::string name) : device_(&device), name_(std::move(name)) {}
  void Advance(double seconds);

  AudioDevice* device_;
  std::string name_;
  std::string clip_;
  double length_ = 0.0;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool playing_ = false;
  bool paused_ = false;
  double position_ = 0.0;
};

// The device: a clip catalogue (name and length) and the players.
class AudioDevice {
 public:
  AudioDevice() = default;
  virtual ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Makes a clip known; a backend loads `file` (relative to the asset folder). Registering a
  // name again replaces its entry.
  virtual void RegisterClip(const std::string& name, double lengthSeconds, const std::string& file = {});
  bool HasClip(const std::string& name) const { return clips_.count(name) != 0; }
  // Length in seconds, or a negative value for an unknown clip.
  double ClipLength(const std::string& name) const;

  // A new player; it lives until DestroyPlayer or the device's end.
  AudioPlayer& CreatePlayer(const std::string& name);
  // Stops and removes the player; the reference is invalid afterwards.
  void DestroyPlayer(AudioPlayer& player);
  std::size_t PlayerCount() const { return players_.size(); }

  // Advances every playing clip by `realSeconds` of real time; clips that are not looping end
  // once past their length. Called once per frame by the sound manager.
  void Tick(double realSeconds);

 protected:
  // Backend hooks, called after the player's state has changed.
  virtual void OnPlay(const AudioPlayer& player) { (void)player; }
  virtual void OnStop(const AudioPlayer& player) { (void)player; }
  virtual void OnPause(const AudioPlayer& player) { (void)player; }
  virtual void OnResume(const AudioPlayer& player) { (void)player; }
  virtual void OnVolume(const AudioPlayer& player) { (void)player; }
  // A clip that was not looping reached its end.
  virtual void OnEnded(const AudioPlayer& player) { (void)player; }

 private:
  friend class AudioPlayer;
  struct ClipInfo {
    double length = 0.0;
    std::string file;
  };
  std::map<std::string, ClipInfo> clips_;
  std::vector<std::unique_ptr<AudioPlayer>> players_;
};

// A device that makes no sound: the state is kept, nothing is heard.
class SilentAudioDevice final : public AudioDevice {};

// A headless device that records every change, for tests and headless runs.
class RecordingAudioDevice final : public AudioDevice {
 public:
  struct Event {
    enum class Kind : int { Play, Stop, Pause, Resume, Volume, Ended };
    Kind kind;
    std::string player;
    std::string clip;
    bool loop = false;
    float volume = 0.0f;
  };

  const std::vector<Event>& Events() const { return events_; }
  void Clear() { events_.clear(); }
  // How often `clip` was started (on any player).
  int PlayCount(const std::string& clip) const;
  // Clips started, in order.
  std::vector<std::string> PlayedClips() const;

 protected:
  void OnPlay(const AudioPlayer& p) override { Record(Event::Kind::Play, p); }
  void OnStop(const AudioPlayer& p) override { Record(Event::Kind::Stop, p); }
  void OnPause(const AudioPlayer& p) override { Record(Event::Kind::Pause, p); }
  void OnResume(const AudioPlayer& p) override { Record(Event::Kind::Resume, p); }
  void OnVolume(const AudioPlayer& p) override { Record(Event::Kind::Volume, p); }
  void OnEnded(const AudioPlayer& p) override { Record(Event::Kind::Ended, p); }

 private:
  void Record(Event::Kind kind, const AudioPlayer& p);
  std::vector<Event> events_;
};

}  // namespace dd::platform

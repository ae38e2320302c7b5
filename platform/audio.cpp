// Audio players and the device's clip catalogue and clock.
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace dd::platform {

// ---- AudioPlayer ----

void AudioPlayer::SetClip(const std::string& clip) {
  // Selecting the clip that is already set returns early, so it neither interrupts nor rewinds a
  // playing clip.
  if (clip == clip_) return;
  // Stops before clip_ changes, so OnStop still sees the old clip; a recording device would
  // otherwise log the stop under the new name.
  Stop();
  clip_ = clip;
  length_ = clip.empty() ? 0.0 : device_->ClipLength(clip);
  position_ = 0.0;
}

void AudioPlayer::SetLoop(bool loop) { loop_ = loop; }

void AudioPlayer::SetVolume(float volume) {
  // NaN is handled before the clamp because clamp returns NaN unchanged, and NaN equals nothing,
  // so the comparison below would report a change on each call.
  float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  if (v == volume_) return;
  volume_ = v;
  device_->OnVolume(*this);
}

void AudioPlayer::Play() {
  if (clip_.empty()) return;
  if (!device_->HasClip(clip_)) {
    Logger::Get().Warning("audio", "player '" + name_ + "': unknown clip '" + clip_ + "' not played");
    return;
  }
  // Read again here because the clip may have been registered, or registered with another length,
  // since SetClip ran. Playing a player that already plays restarts it, with OnPlay and no OnStop
  // in between.
  length_ = device_->ClipLength(clip_);
  playing_ = true;
  paused_ = false;
  position_ = 0.0;
  device_->OnPlay(*this);
}

void AudioPlayer::Stop() {
  // A clip that ran out has already cleared playing_, so a later Stop sends no OnStop after
  // OnEnded. A paused clip still counts as playing and is stopped.
  if (!playing_) return;
  playing_ = false;
  paused_ = false;
  position_ = 0.0;
  device_->OnStop(*this);
}

void AudioPlayer::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  device_->OnPause(*this);
}

void AudioPlayer::UnPause() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  device_->OnResume(*this);
}

void AudioPlayer::Advance(double seconds) {
  // Written as a negated comparison so that NaN is refused along with zero and negative times.
  if (!IsPlaying() || !(seconds > 0.0)) return;
  position_ += seconds;
  if (position_ < length_) return;
  if (loop_ && length_ > 0.0) {
    // fmod keeps the overshoot and copes with several laps in one tick: length 2.0 and position
    // 6.4 give 0.4. No hook is called for a wrap.
    position_ = std::fmod(position_, length_);
    return;
  }
  // A looping clip of no length cannot wrap; it ends like any other.
  playing_ = false;
  position_ = 0.0;
  device_->OnEnded(*this);
}

// ---- AudioDevice ----

AudioDevice::~AudioDevice() = default;

void AudioDevice::RegisterClip(const std::string& name, double lengthSeconds, const std::string& file) {
  double len = std::isfinite(lengthSeconds) && lengthSeconds > 0.0 ? lengthSeconds : 0.0;
  clips_[name] = ClipInfo{len, file};
}

double AudioDevice::ClipLength(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? -1.0 : it->second.length;
}

AudioPlayer& AudioDevice::CreatePlayer(const std::string& name) {
  // Plain new is used because the constructor is private and open only to this friend class, which
  // make_unique is not. Each player has its own heap object, so references handed out stay valid
  // when the vector grows.
  players_.push_back(std::unique_ptr<AudioPlayer>(new AudioPlayer(*this, name)));
  return *players_.back();
}

void AudioDevice::DestroyPlayer(AudioPlayer& player) {
  auto it = std::find_if(players_.begin(), players_.end(), [&player](const auto& p) { return p.get() == &player; });
  if (it == players_.end()) return;
  // Must come before the erase: OnStop receives the player, which has to exist still.
  player.Stop();
  players_.erase(it);
}

void AudioDevice::Tick(double realSeconds) {
  // OnEnded can run inside this loop, so a hook must not create or destroy players, which would
  // invalidate the iteration.
  for (auto& p : players_) p->Advance(realSeconds);
}

// ---- RecordingAudioDevice ----

void RecordingAudioDevice::Record(Event::Kind kind, const AudioPlayer& p) {
  events_.push_back(Event{kind, p.Name(), p.Clip(), p.Loop(), p.Volume()});
}

int RecordingAudioDevice::PlayCount(const std::string& clip) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                        [&clip](const Event& e) { return e.kind == Event::Kind::Play && e.clip == clip; }));
}

std::vector<std::string> RecordingAudioDevice::PlayedClips() const {
  std::vector<std::string> out;
  for (const Event& e : events_)
    if (e.kind == Event::Kind::Play) out.push_back(e.clip);
  return out;
}

}  // namespace dd::platform

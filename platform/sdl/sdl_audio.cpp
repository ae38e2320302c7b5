// The SDL audio device and its mixer.
#include "platform/sdl/sdl_audio.h"

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/log.h"

namespace dd::platform::sdl {

namespace {
// Plays clips by mixing mono float samples into the stereo stream that SDL's audio thread asks for
// through this callback. RegisterSamples and RegisterClip fill the table of sounds, converted to
// the output rate beforehand, so Mix only steps through samples one by one. The player hooks turn
// a player's state into a voice keyed by the player's address, and Mix sums the voices. Sounds,
// voices and the master volume are shared between threads and guarded by one mutex. SDL passes the
// length in bytes, 8 per stereo frame: 8192 bytes are 1024 frames.
void Callback(void* self, Uint8* stream, int len) {
  static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

// The rate is raised to at least 8000, so the later divisions by rate_ never meet zero. An early
// return leaves device_ at 0, while the sound table and Mix keep working.
SdlAudioDevice::SdlAudioDevice(AudioOptions options) : options_(std::move(options)), rate_(std::max(8000, options_.sampleRate)) {
  if (!options_.openDevice) return;
  if (!options_.driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, options_.driver.c_str(), SDL_HINT_OVERRIDE);
  // SDL's disk driver reads its output file from the environment.
  if (!options_.diskFile.empty()) setenv("SDL_DISKAUDIOFILE", options_.diskFile.c_str(), 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Logger::Get().Warning("audio", std::string("no sound: ") + SDL_GetError());
    return;
  }
  subsystem_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = rate_;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  want.userdata = this;
  // The last 0 allows no changes to the format, so SDL converts by itself if the hardware differs
  // and the callback sees just what was asked for.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Logger::Get().Warning("audio", std::string("no sound device: ") + SDL_GetError());
    return;
  }
  // SDL opens a device paused; the callback starts running only now.
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  // The device's thread stops before the voices go.
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const SdlAudioDevice::Pcm> SdlAudioDevice::MakePcm(const std::vector<float>& mono, int sampleRate) {
  auto pcm = std::make_shared<Pcm>();
  pcm->rate = std::max(1, sampleRate);
  pcm->samples.resize(mono.size());
  // Full scale is 32768, so that levels such as 0.5 and 0.25 are kept exactly.
  for (std::size_t i = 0; i < mono.size(); ++i)
    pcm->samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(mono[i] * 32768.0f), -32768L, 32767L));
  return pcm;
}

void SdlAudioDevice::RegisterSamples(const std::string& name, std::vector<float> mono, int sampleRate) {
  std::shared_ptr<const Pcm> pcm = MakePcm(mono, sampleRate);
  double length = pcm->Seconds();
  {
    std::lock_guard lock(mutex_);
    sounds_[name] = std::move(pcm);
  }
  AudioDevice::RegisterClip(name, length, {});
}

bool SdlAudioDevice::MakeInBackground(std::vector<SampleJob> jobs) {
  if (started_) return false;
  started_ = true;
  worker_ = std::thread([this, jobs = std::move(jobs)]() {
    for (const SampleJob& job : jobs) {
      if (stop_) return;
      std::vector<float> mono = job.make(stop_);
      if (stop_) return;
      StoreMade(job.name, std::move(mono), job.sampleRate);
    }
  });
  return true;
}

void SdlAudioDevice::WaitForBackground() {
  if (worker_.joinable()) worker_.join();
}

void SdlAudioDevice::StoreMade(const std::string& name, std::vector<float> mono, int sampleRate) {
  std::shared_ptr<const Pcm> made = MakePcm(mono, sampleRate);
  std::lock_guard lock(mutex_);
  made_[name] = made;
  sounds_[name] = made;
  // Music already playing silently starts sounding; an effect is not heard late.
  for (auto& [player, v] : voices_)
    if (!v.pcm && v.loop && v.clip == name) v.pcm = made;
}

std::shared_ptr<const SdlAudioDevice::Pcm> SdlAudioDevice::LoadWav(const std::filesystem::path& file) {
  SDL_AudioSpec spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(file.string().c_str(), &spec, &buf, &len)) {
    Logger::Get().Warning("audio", "cannot read the sound " + file.string() + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_AudioCVT cvt;
  std::shared_ptr<const Pcm> pcm;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, rate_) >= 0) {
    std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
      int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
      std::vector<float> mono(static_cast<std::size_t>(bytes) / sizeof(float));
      std::memcpy(mono.data(), work.data(), mono.size() * sizeof(float));
      pcm = MakePcm(mono, rate_);
    }
  }
  SDL_FreeWAV(buf);
  if (!pcm) Logger::Get().Warning("audio", "cannot convert the sound " + file.string());
  return pcm;
}

void SdlAudioDevice::RegisterClip(const std::string& name, double lengthSeconds, const std::string& file) {
  std::shared_ptr<const Pcm> pcm = file.empty() ? nullptr : LoadWav(options_.assetDir / file);
  {
    std::lock_guard lock(mutex_);
    if (pcm) {
      sounds_[name] = pcm;
    } else if (file.empty()) {
      // A clip declared without a file keeps the samples made for it (synthesised sounds).
      if (auto it = sounds_.find(name); it != sounds_.end()) {
        pcm = it->second;
      } else if (auto m = made_.find(name); m != made_.end()) {
        pcm = m->second;
        sounds_[name] = pcm;
      }
    } else {
      sounds_.erase(name);
    }
  }
  double length = pcm ? pcm->Seconds() : lengthSeconds;
  AudioDevice::RegisterClip(name, length, file);
}

bool SdlAudioDevice::HasSound(const std::string& clip) const {
  std::lock_guard lock(mutex_);
  return sounds_.count(clip) != 0;
}

void SdlAudioDevice::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  // clamp would let a NaN through and spoil the mix, so it becomes silence.
  master_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void SdlAudioDevice::Mix(float* out, int frames) {
  std::fill(out, out + 2 * std::max(0, frames), 0.0f);
  std::lock_guard lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (!v.pcm || v.pcm->samples.empty()) {
      // Music whose samples are still being made waits for them; an effect without any is over.
      if (!v.pcm && v.loop) {
        ++it;
        continue;
      }
      it = voices_.erase(it);
      continue;
    }
    if (v.paused) {
      ++it;
      continue;
    }
    const std::vector<std::int16_t>& s = v.pcm->samples;
    const double size = static_cast<double>(s.size());
    const double step = static_cast<double>(v.pcm->rate) / rate_;
    float gain = v.volume * master_ / 32768.0f;
    bool done = false;
    for (int i = 0; i < frames; ++i) {
      if (v.position >= size) {
        if (!v.loop) {
          done = true;
          break;
        }
        v.position -= size;
        if (v.position >= size) v.position = 0.0;
      }
      // Between two of the clip's samples (the next one wraps round on a loop).
      auto k = static_cast<std::size_t>(v.position);
      float frac = static_cast<float>(v.position - static_cast<double>(k));
      float a = s[k];
      float x = a;
      if (frac > 0.0f) {
        std::size_t n = k + 1 < s.size() ? k + 1 : (v.loop ? 0 : k);
        x = a + (static_cast<float>(s[n]) - a) * frac;
      }
      x *= gain;
      v.position += step;
      out[2 * i] += x;
      out[2 * i + 1] += x;
    }
    if (!v.loop && v.position >= size) done = true;
    it = done ? voices_.erase(it) : std::next(it);
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlAudioDevice::OnPlay(const AudioPlayer& p) {
  std::lock_guard lock(mutex_);
  Voice v;
  if (auto it = sounds_.find(p.Clip()); it != sounds_.end()) v.pcm = it->second;
  v.clip = p.Clip();
  v.loop = p.Loop();
  v.volume = p.Volume();
  voices_[&p] = std::move(v);
}

void SdlAudioDevice::OnStop(const AudioPlayer& p) {
  std::lock_guard lock(mutex_);
  voices_.erase(&p);
}

void SdlAudioDevice::OnEnded(const AudioPlayer& p) {
  // The game's clock says the clip is over, but the output may not have played it yet: a long
  // frame is caught up in a burst of logic steps that can start and end a short click between
  // two calls of the device's thread. The voice plays out its samples and then leaves by itself
  // (a looping one stops here, as its player has).
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(&p); it != voices_.end() && it->second.loop) voices_.erase(it);
}

void SdlAudioDevice::OnPause(const AudioPlayer& p) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(&p); it != voices_.end()) it->second.paused = true;
}

void SdlAudioDevice::OnResume(const AudioPlayer& p) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(&p); it != voices_.end()) it->second.paused = false;
}

void SdlAudioDevice::OnVolume(const AudioPlayer& p) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(&p); it != voices_.end()) it->second.volume = p.Volume();
}

}  // namespace dd::platform::sdl

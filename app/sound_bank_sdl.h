// Renders the game's sound recipes with the SDL platform's synthesiser into its audio device.
// This glue knows both the game and SDL, so it lives with the window app and not in the game;
// only targets that link the SDL platform (the window app, the benchmark) include it. The
// samples are made once, on the device's own thread, while the game starts; each scene build
// only declares the clips with their lengths, after the sound manager has registered its clips
// (it names files that are not shipped, which would silence the synthesised sounds).
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "game/sound_manager.h"
#include "game/view/sound_bank.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/synth.h"

namespace dd::app {

// The recipe's mono samples at `sampleRate`; gives up early (with what it has) once `stop` is set.
inline std::vector<float> RenderSoundRecipe(const game::view::SoundRecipe& recipe, int sampleRate,
                                            const std::atomic<bool>* stop = nullptr) {
  namespace synth = platform::sdl::synth;
  std::vector<float> out;
  if (recipe.music) out.assign(static_cast<std::size_t>(recipe.loopSeconds * static_cast<float>(sampleRate)), 0.0f);
  for (const game::view::SynthTone& t : recipe.tones) {
    if (stop != nullptr && *stop) return out;
    synth::Note n;
    n.wave = static_cast<synth::Wave>(static_cast<int>(t.wave));
    n.frequency = t.frequency;
    n.frequencyEnd = t.frequencyEnd;
    n.seconds = t.seconds;
    n.volume = t.volume;
    n.attack = t.attack;
    n.release = t.release;
    n.decay = t.decay;
    n.dullness = t.dullness;
    n.seed = t.seed;
    std::vector<float> s = synth::Render(n, sampleRate);
    auto offset = static_cast<std::size_t>(t.at * static_cast<float>(sampleRate));
    if (recipe.music && !out.empty()) {
      // Wrap the tail round so that the loop is seamless.
      for (std::size_t i = 0; i < s.size(); ++i) out[(offset + i) % out.size()] += s[i];
    } else {
      synth::MixInto(out, s, offset);
    }
  }
  // Keep the mix out of clipping.
  float peak = 0.0f;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  if (peak > 0.95f)
    for (float& v : out) v *= 0.95f / peak;
  return out;
}

// The rate a recipe is rendered at: the music loops are long and soft-edged, so half the rate is
// plenty and halves the work.
inline int RecipeRate(const game::view::SoundRecipe& r, int deviceRate) { return r.music ? deviceRate / 2 : deviceRate; }

// A job per recipe, in the order the first screen wants them: the effects (short, and the taps
// and clicks are heard at once), the home music, then the other music.
inline std::vector<platform::sdl::SampleJob> SoundSynthesisJobs(int deviceRate) {
  const std::vector<game::view::SoundRecipe>& all = game::view::SoundRecipes();
  std::vector<const game::view::SoundRecipe*> order;
  for (const auto& r : all)
    if (!r.music) order.push_back(&r);
  if (const auto* home = game::view::FindSoundRecipe(std::string(game::SoundManager::BgmName(game::SoundManager::BGM::Home))); home != nullptr) order.push_back(home);
  for (const auto& r : all)
    if (r.music && std::find(order.begin(), order.end(), &r) == order.end()) order.push_back(&r);
  std::vector<platform::sdl::SampleJob> jobs;
  for (const game::view::SoundRecipe* r : order) {
    int rate = RecipeRate(*r, deviceRate);
    jobs.push_back({r->name, rate, [r, rate](const std::atomic<bool>& stop) { return RenderSoundRecipe(*r, rate, &stop); }});
  }
  return jobs;
}

// Starts making every sound on the device's thread (once for the device; later calls do nothing).
inline void StartSoundSynthesis(platform::sdl::SdlAudioDevice& device) {
  device.MakeInBackground(SoundSynthesisJobs(device.SampleRate()));
}

// Declares every SFX and BGM clip with its length; a clip sounds once its samples are made.
inline void RegisterSynthesisedSounds(platform::sdl::SdlAudioDevice& device) {
  StartSoundSynthesis(device);
  for (const game::view::SoundRecipe& r : game::view::SoundRecipes()) device.RegisterClip(r.name, r.Length());
}

}  // namespace dd::app

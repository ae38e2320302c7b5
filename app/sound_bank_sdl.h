// Renders the game's sound recipes with the SDL platform's synthesiser into its audio device.
// This glue knows both the game and SDL, so it lives with the window app and not in the game;
// only targets that link the SDL platform (the window app, the benchmark) include it. Register
// after the sound manager has registered its clips (it names files that are not shipped, which
// would silence the synthesised sounds registered before it).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/view/sound_bank.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/synth.h"

namespace dd::app {

inline std::vector<float> RenderSoundRecipe(const game::view::SoundRecipe& recipe, int sampleRate) {
  namespace synth = platform::sdl::synth;
  std::vector<float> out;
  if (recipe.music) out.assign(static_cast<std::size_t>(recipe.loopSeconds * static_cast<float>(sampleRate)), 0.0f);
  for (const game::view::SynthTone& t : recipe.tones) {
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

// Gives every SFX and BGM clip its synthesised sound.
inline void RegisterSynthesisedSounds(platform::sdl::SdlAudioDevice& device) {
  // The music loops are long and soft-edged: half the rate is plenty and halves the start-up work.
  for (const game::view::SoundRecipe& r : game::view::SoundRecipes()) {
    int rate = r.music ? device.SampleRate() / 2 : device.SampleRate();
    device.RegisterSamples(r.name, RenderSoundRecipe(r, rate), rate);
  }
}

}  // namespace dd::app

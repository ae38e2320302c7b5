// The game's sounds, made by code: a recipe of tones and noise bursts for every effect and
// every music number of the sound manager, named as the sound manager names its clips. The
// recipes are plain data with no audio library behind them; a synthesiser of the front end
// renders them (the window app's is app/sound_bank_sdl.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dd::game::view {

struct SynthTone {
  enum class Wave : int { Sine, Square, Triangle, Saw, Noise };
  Wave wave = Wave::Sine;
  float frequency = 440.0f;
  float frequencyEnd = 0.0f;  // a pitch sweep to this; 0 keeps the pitch
  float seconds = 0.2f;
  float volume = 0.5f;
  float attack = 0.005f;
  float release = 0.05f;
  float decay = 0.0f;     // exponential fall per second (plucks and hits)
  float dullness = 0.0f;  // noise only: 0 bright .. 1 dull
  std::uint32_t seed = 1;
  float at = 0.0f;  // start, in seconds from the start of the sound
};

struct SoundRecipe {
  std::string name;  // the clip name: an SFX or BGM name of the sound manager
  bool music = false;
  // Music loops: its length is exactly this (the tones' tails wrap into the loop's start).
  float loopSeconds = 0.0f;
  std::vector<SynthTone> tones;

  // Seconds until the last tone has ended.
  float Length() const;
};

// One recipe per SFX and BGM name, effects first.
const std::vector<SoundRecipe>& SoundRecipes();
const SoundRecipe* FindSoundRecipe(const std::string& name);

}  // namespace dd::game::view

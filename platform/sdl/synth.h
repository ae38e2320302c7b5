// Sounds made by code: tones with a pitch sweep and an envelope, noise bursts, and sequences
// and mixes of them, as mono float samples in [-1, 1]. Deterministic (the noise is seeded).
#pragma once

#include <cstdint>
#include <vector>

namespace dd::platform::sdl::synth {

enum class Wave : int { Sine, Square, Triangle, Saw, Noise };

struct Note {
  Wave wave = Wave::Sine;
  float frequency = 440.0f;
  // The pitch at the end (a sweep); 0 keeps the start pitch.
  float frequencyEnd = 0.0f;
  float seconds = 0.2f;
  float volume = 0.5f;
  // Rise at the start and fade at the end, in seconds.
  float attack = 0.005f;
  float release = 0.05f;
  // Exponential fall per second over the note (0: none), for plucks and hits.
  float decay = 0.0f;
  // Noise only: 0 bright .. 1 dull (a one-pole low-pass).
  float dullness = 0.0f;
  std::uint32_t seed = 1;
};

std::vector<float> Render(const Note& note, int sampleRate);
// The notes one after another.
std::vector<float> Sequence(const std::vector<Note>& notes, int sampleRate);
// Adds `src` into `dst` from `offset` on (growing `dst` as needed).
void MixInto(std::vector<float>& dst, const std::vector<float>& src, std::size_t offset, float gain = 1.0f);

}  // namespace dd::platform::sdl::synth

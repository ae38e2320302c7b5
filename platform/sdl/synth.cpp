// Tone and noise synthesis.
#include "platform/sdl/synth.h"

#include <algorithm>
#include <cmath>

namespace dd::platform::sdl::synth {

// Turns note descriptions into mono samples, each one a wave shape times an envelope. Render
// builds a single note, Sequence joins Render's results end to end, and MixInto layers one
// finished buffer over another. No state outlives a call, so the same note at the same rate gives
// the same samples.
std::vector<float> Render(const Note& n, int rate) {
  const int count = std::max(0, static_cast<int>(std::lround(n.seconds * static_cast<float>(rate))));
  std::vector<float> out(static_cast<std::size_t>(count));
  const float f1 = n.frequency, f2 = n.frequencyEnd > 0 ? n.frequencyEnd : n.frequency;
  double phase = 0.0;
  std::uint32_t state = n.seed ? n.seed : 1;
  float lowpass = 0.0f;
  const float keep = std::clamp(n.dullness, 0.0f, 0.98f);
  for (int i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    float along = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    // Exponential sweep: even steps in pitch.
    float f = f1 * std::pow(f2 / f1, along);
    // Summing the phase step by step keeps the wave continuous while the pitch sweeps.
    phase += f / static_cast<double>(rate);
    phase -= std::floor(phase);
    float p = static_cast<float>(phase);
    float s = 0.0f;
    switch (n.wave) {
      case Wave::Sine: s = std::sin(p * 6.2831853f); break;
      case Wave::Square: s = p < 0.5f ? 0.8f : -0.8f; break;
      case Wave::Triangle: s = 4.0f * std::fabs(p - 0.5f) - 1.0f; break;
      case Wave::Saw: s = (2.0f * p - 1.0f) * 0.8f; break;
      case Wave::Noise: {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and map to -1 up to just under 1.
        float white = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        lowpass = lowpass * keep + white * (1.0f - keep);
        // Smoothing makes the noise quieter, so the gain rises with it, up to 2.96 at 0.98.
        s = lowpass * (1.0f + keep * 2.0f);
        break;
      }
    }
    float env = 1.0f;
    if (n.attack > 0 && t < n.attack) env = t / n.attack;
    float left = n.seconds - t;
    // With 0.2 s and a 0.05 s release, the fade starts at 0.15 s and halves the level at 0.175 s.
    if (n.release > 0 && left < n.release) env *= std::max(0.0f, left / n.release);
    if (n.decay > 0) env *= std::exp(-n.decay * t);
    out[static_cast<std::size_t>(i)] = std::clamp(s * env * n.volume, -1.0f, 1.0f);
  }
  return out;
}

std::vector<float> Sequence(const std::vector<Note>& notes, int rate) {
  std::vector<float> out;
  for (const Note& n : notes) {
    std::vector<float> s = Render(n, rate);
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

void MixInto(std::vector<float>& dst, const std::vector<float>& src, std::size_t offset, float gain) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  // Clamping happens at each mix, so the order of loud layers can change the result.
  for (std::size_t i = 0; i < src.size(); ++i) dst[offset + i] = std::clamp(dst[offset + i] + src[i] * gain, -1.0f, 1.0f);
}

}  // namespace dd::platform::sdl::synth

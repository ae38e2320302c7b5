// The recipes: short tones and noise bursts for the effects, and a small loop per music number
// (bass, arpeggio and a soft hat; each mine in its own key and tempo).
#include "game/view/sound_bank.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/sound_manager.h"

namespace dd::game::view {

namespace {

using W = SynthTone::Wave;

// The optional arguments run start, end pitch, decay, so a call that wants only a decay still
// passes zeros for the two before it. Attack and dullness keep the struct's defaults.
SynthTone Tone(W wave, float f, float sec, float vol, float at = 0.0f, float fEnd = 0.0f, float decay = 0.0f) {
  SynthTone t;
  t.wave = wave;
  t.frequency = f;
  t.frequencyEnd = fEnd;
  t.seconds = sec;
  t.volume = vol;
  t.at = at;
  t.decay = decay;
  // The release takes at most 40% of the tone, so a short blip isn't all fade: 0.05 s gets 0.02 s,
  // while tones of 0.125 s and longer get the full 0.05 s.
  t.release = std::min(0.05f, sec * 0.4f);
  return t;
}

// Built through Tone so that bursts follow the same release rule. The order differs from Tone's:
// dullness is the third argument and decay comes straight after the start, as noise has no pitch
// to sweep.
SynthTone Noise(float sec, float vol, float dull, float at = 0.0f, float decay = 0.0f, std::uint32_t seed = 1) {
  SynthTone t = Tone(W::Noise, 0.0f, sec, vol, at, 0.0f, decay);
  t.dullness = dull;
  t.seed = seed;
  return t;
}

// Semitones above A4.
float Note(float semis) { return 440.0f * std::pow(2.0f, semis / 12.0f); }

// Plucked notes one after another from `at`, `step` seconds apart.
void Arp(std::vector<SynthTone>& v, W wave, std::initializer_list<float> semis, float at, float step, float vol,
         float len = 0.0f, float decay = 6.0f) {
  // Notes are appended and what `v` already holds stays. With no `len` a note lasts 1.6 steps, so
  // it rings on under the next one: at a step of 0.08 s each lasts 0.128 s, and four notes from 0
  // end at 0.368 s.
  float t = at;
  for (float s : semis) {
    v.push_back(Tone(wave, Note(s), len > 0 ? len : step * 1.6f, vol, t, 0.0f, decay));
    t += step;
  }
}

// Builds the tone list of one effect. Tones may overlap freely, since each carries its own start
// time and the order in the list sets no timing. A value without a case gives an empty list, whose
// length is 0.
std::vector<SynthTone> Effect(SoundManager::SFX sfx) {
  using S = SoundManager::SFX;
  // Within a case, `v = {...}` has to come before any Arp or push_back, because the assignment
  // replaces the whole list and would drop notes added earlier.
  std::vector<SynthTone> v;
  switch (sfx) {
    case S::AttackSFX:
      v = {Noise(0.09f, 0.35f, 0.3f, 0.0f, 18.0f, 3), Tone(W::Sine, 150, 0.12f, 0.5f, 0.01f, 60, 12)};
      break;
    case S::Metal1SFX: case S::Metal2SFX: case S::Metal3SFX: {
      float f = sfx == S::Metal1SFX ? 1760.0f : sfx == S::Metal2SFX ? 1980.0f : 2350.0f;
      // The second partial sits at 2.76 times the first, not at a whole multiple, so the ear hears
      // struck metal and not a musical note. For 1760 Hz it lies at about 4858 Hz, and it dies
      // away faster.
      v = {Tone(W::Triangle, f, 0.28f, 0.28f, 0, 0, 14), Tone(W::Sine, f * 2.76f, 0.18f, 0.12f, 0, 0, 20),
           Noise(0.03f, 0.25f, 0.0f, 0, 40, 5)};
      break;
    }
    case S::BrokenOreSFX:
      v = {Noise(0.35f, 0.5f, 0.55f, 0, 8, 7), Tone(W::Sine, 110, 0.3f, 0.55f, 0, 40, 7),
           Noise(0.12f, 0.25f, 0.1f, 0.04f, 20, 9)};
      break;
    case S::ClickBagSFX: v = {Noise(0.14f, 0.35f, 0.65f, 0, 14, 11), Tone(W::Sine, 520, 0.06f, 0.2f, 0.02f)}; break;
    case S::EnterSFX: Arp(v, W::Triangle, {3, 7, 10, 15}, 0, 0.08f, 0.35f); break;
    case S::ErrorSFX:
      v = {Tone(W::Square, 220, 0.12f, 0.22f, 0), Tone(W::Square, 175, 0.18f, 0.22f, 0.13f)};
      break;
    case S::FameCompleteSFX:
      Arp(v, W::Square, {3, 7, 10, 15}, 0, 0.1f, 0.18f);
      // The closing chord starts at 0.4 s, one step after the run's last note at 0.3 s, and holds
      // the run's upper three notes. Changing the run's step or note count means moving this start
      // too.
      v.push_back(Tone(W::Triangle, Note(15), 0.9f, 0.3f, 0.4f, 0, 2.5f));
      v.push_back(Tone(W::Triangle, Note(10), 0.9f, 0.22f, 0.4f, 0, 2.5f));
      v.push_back(Tone(W::Triangle, Note(7), 0.9f, 0.22f, 0.4f, 0, 2.5f));
      break;
    case S::FameLvUpSFX:
      v = {Tone(W::Saw, 220, 0.45f, 0.12f, 0, 880)};
      Arp(v, W::Triangle, {12, 16, 19, 24}, 0.35f, 0.09f, 0.3f);
      break;
    case S::GamePlaySFX:
      v = {Noise(0.35f, 0.25f, 0.2f, 0, 0, 13)};
      v.back().frequencyEnd = 0;
      Arp(v, W::Square, {0, 4, 7}, 0.05f, 0.07f, 0.16f);
      v.push_back(Tone(W::Triangle, Note(12), 0.5f, 0.32f, 0.3f, 0, 3));
      break;
    case S::InvSlotClickSFX: v = {Tone(W::Sine, 1250, 0.05f, 0.3f, 0, 0, 40)}; break;
    case S::ItemDrop1SFX: case S::ItemDrop2SFX: {
      // The second drop sounds a whole tone above the first; in both, the second note is five
      // semitones up. Base 27 is about 2093 Hz.
      float base = sfx == S::ItemDrop1SFX ? 27.0f : 29.0f;
      v = {Tone(W::Sine, Note(base), 0.25f, 0.3f, 0, 0, 10), Tone(W::Sine, Note(base + 5), 0.35f, 0.3f, 0.07f, 0, 8)};
      break;
    }
    case S::Jump1SFX: v = {Tone(W::Square, 300, 0.16f, 0.16f, 0, 720, 6)}; break;
    case S::Jump2SFX: v = {Tone(W::Square, 340, 0.16f, 0.16f, 0, 820, 6)}; break;
    case S::Jump3SFX: v = {Tone(W::Square, 270, 0.18f, 0.16f, 0, 650, 6)}; break;
    case S::DropItemSFX:
      v = {Tone(W::Triangle, 900, 0.12f, 0.3f, 0, 500, 10), Tone(W::Triangle, 700, 0.1f, 0.22f, 0.14f, 420, 12),
           Tone(W::Triangle, 560, 0.08f, 0.16f, 0.25f, 360, 14)};
      break;
    case S::OpenMushBoxSFX:
      v = {Tone(W::Sine, 180, 0.08f, 0.45f, 0, 600, 10)};
      Arp(v, W::Triangle, {19, 24, 28}, 0.08f, 0.07f, 0.25f);
      break;
    case S::OpenOreChestSFX: case S::OpenTreasureChestSFX: {
      v = {Tone(W::Saw, 110, 0.25f, 0.12f, 0, 80), Noise(0.1f, 0.25f, 0.5f, 0.22f, 12, 17)};
      bool big = sfx == S::OpenTreasureChestSFX;
      Arp(v, W::Triangle, {15, 19, 22, 27}, 0.3f, big ? 0.06f : 0.08f, 0.28f);
      // The bigger chest adds a second, higher run at 0.55 s, just after the last note of the
      // quicker first run starts at 0.48 s.
      if (big) Arp(v, W::Sine, {31, 34, 39}, 0.55f, 0.05f, 0.18f);
      break;
    }
    case S::ProductionSFX:
      // Four strokes 0.16 s apart, each 0.12 s long, leave short gaps between them. The last ends
      // at 0.6 s, exactly where the finishing note comes in.
      for (int i = 0; i < 4; ++i) v.push_back(Tone(W::Saw, 90, 0.12f, 0.16f, 0.16f * i, 70, 10));
      v.push_back(Tone(W::Triangle, Note(12), 0.3f, 0.25f, 0.6f, 0, 6));
      break;
    case S::ProficiencyFinishSFX: Arp(v, W::Sine, {12, 19, 24, 28, 31}, 0, 0.07f, 0.28f); break;
    case S::SummonNormalSFX:
      v = {Tone(W::Saw, 200, 0.5f, 0.1f, 0, 600)};
      Arp(v, W::Triangle, {7, 12}, 0.45f, 0.1f, 0.3f);
      break;
    case S::SummonRareUniqueSFX:
      v = {Tone(W::Saw, 200, 0.7f, 0.1f, 0, 900)};
      Arp(v, W::Triangle, {7, 12, 16, 19}, 0.6f, 0.1f, 0.3f);
      break;
    case S::SummonLegendSFX:
      v = {Tone(W::Saw, 160, 1.0f, 0.12f, 0, 1100), Noise(1.0f, 0.1f, 0.1f, 0, 0, 19)};
      Arp(v, W::Square, {12, 16, 19, 24}, 0.9f, 0.09f, 0.15f);
      // The run starts at 0.9 s and its four steps of 0.09 s end at 1.26 s, so the chord at 1.3 s
      // lands right behind it.
      for (float s : {12.0f, 16.0f, 19.0f}) v.push_back(Tone(W::Triangle, Note(s), 1.0f, 0.2f, 1.3f, 0, 2));
      break;
    case S::SummonMythSFX:
      v = {Tone(W::Saw, 120, 1.3f, 0.12f, 0, 1400), Noise(1.3f, 0.12f, 0.1f, 0, 0, 23),
           Tone(W::Sine, 55, 1.6f, 0.35f, 0, 0, 1.5f)};
      Arp(v, W::Square, {12, 15, 19, 24, 27, 31}, 1.2f, 0.08f, 0.15f);
      for (float s : {12.0f, 15.0f, 19.0f, 24.0f}) v.push_back(Tone(W::Triangle, Note(s), 1.1f, 0.18f, 1.7f, 0, 2));
      break;
    case S::Tap1SFX: v = {Tone(W::Sine, 880, 0.05f, 0.35f, 0, 660, 30)}; break;
    case S::Tap2SFX: v = {Tone(W::Sine, 660, 0.06f, 0.35f, 0, 880, 30)}; break;
    case S::TranscendUpgradeSFX:
      v = {Tone(W::Saw, 110, 0.8f, 0.12f, 0, 880), Tone(W::Sine, 55, 1.2f, 0.3f, 0, 0, 2)};
      for (float s : {3.0f, 7.0f, 10.0f, 15.0f}) v.push_back(Tone(W::Triangle, Note(s), 0.8f, 0.2f, 0.7f, 0, 2.5f));
      break;
    case S::TreasureChestOrePickSFX: Arp(v, W::Sine, {24, 28, 31, 36, 31, 36}, 0, 0.06f, 0.26f); break;
    case S::UnlockDecoSFX: case S::UnlockSFX:
      v = {Noise(0.04f, 0.3f, 0.0f, 0, 40, 29), Tone(W::Square, 1400, 0.04f, 0.12f, 0.06f, 0, 30)};
      // The list type is spelled out because a bare brace list can't be an operand of `?:`. Arp
      // reads the list only during the call, so the temporary lives long enough.
      Arp(v, W::Triangle, sfx == S::UnlockSFX ? std::initializer_list<float>{7, 12, 19} : std::initializer_list<float>{12, 16, 19},
          0.15f, 0.09f, 0.3f);
      break;
    case S::UpgradeMushSFX: case S::UpgradeSFX: {
      float b = sfx == S::UpgradeSFX ? 0.0f : 5.0f;
      Arp(v, W::Square, {b, b + 7, b + 12}, 0, 0.06f, 0.15f);
      v.push_back(Tone(W::Triangle, Note(b + 12), 0.35f, 0.3f, 0.18f, 0, 5));
      break;
    }
    case S::EarthQuakeA_SFX: case S::EarthQuakeB_SFX: {
      // Noise and low rumble share this length so that they fade out together.
      float len = sfx == S::EarthQuakeA_SFX ? 1.0f : 1.4f;
      v = {Noise(len, 0.6f, 0.92f, 0, 1.5f, 31), Tone(W::Sine, 48, len, 0.5f, 0, 36, 1.5f),
           Tone(W::Triangle, 70, 0.25f, 0.4f, 0.1f, 40, 6)};
      break;
    }
    case S::FireballA_SFX: case S::FireballB_SFX:
      v = {Noise(0.45f, 0.35f, 0.35f, 0, 3, 37), Tone(W::Saw, 400, 0.4f, 0.08f, 0, 120),
           Noise(0.3f, 0.5f, 0.75f, 0.4f, 8, 41), Tone(W::Sine, 90, 0.3f, 0.5f, 0.4f, 40, 8)};
      // Index 1 is the falling saw in the list above, so reordering that list would retune another
      // tone. Only the start pitch changes; the sweep still ends at 120 Hz.
      if (sfx == S::FireballB_SFX) v[1].frequency = 520;
      break;
    case S::Portal_SFX:
      // Six rising sweeps overlap, as each lasts 0.18 s but the next starts after 0.1 s. The last
      // goes from 600 to 900 Hz and ends at 0.68 s.
      for (int i = 0; i < 6; ++i) v.push_back(Tone(W::Sine, 300.0f + 60.0f * i, 0.18f, 0.22f, 0.1f * i, 500.0f + 80.0f * i));
      break;
    case S::CountDown_SFX: v = {Tone(W::Square, 880, 0.09f, 0.18f, 0, 0, 10)}; break;
    case S::Reborn_SFX:
      v = {Tone(W::Saw, 80, 1.5f, 0.1f, 0, 640), Tone(W::Sine, 40, 2.0f, 0.35f, 0, 0, 1)};
      for (float s : {0.0f, 4.0f, 7.0f, 12.0f, 16.0f}) v.push_back(Tone(W::Triangle, Note(s), 1.2f, 0.16f, 1.2f, 0, 1.5f));
      break;
    case S::NextFloor_SFX:
      v = {Noise(0.4f, 0.3f, 0.5f, 0, 4, 43)};
      Arp(v, W::Triangle, {7, 3, 0}, 0.05f, 0.08f, 0.22f);
      v.push_back(Tone(W::Triangle, Note(12), 0.4f, 0.3f, 0.35f, 0, 5));
      break;
    case S::SkillBuffMan_SFX:
      v = {Tone(W::Saw, 140, 0.25f, 0.25f, 0, 190, 3), Tone(W::Saw, 280, 0.25f, 0.08f, 0, 380, 3)};
      Arp(v, W::Triangle, {0, 7, 12}, 0.2f, 0.07f, 0.22f);
      break;
    case S::SkillBuffWoman_SFX:
      v = {Tone(W::Saw, 280, 0.25f, 0.2f, 0, 380, 3), Tone(W::Saw, 560, 0.25f, 0.07f, 0, 760, 3)};
      Arp(v, W::Triangle, {12, 19, 24}, 0.2f, 0.07f, 0.22f);
      break;
    case S::SkipFloor_SFX:
      v = {Noise(0.3f, 0.3f, 0.4f, 0, 5, 47), Noise(0.3f, 0.3f, 0.4f, 0.25f, 5, 53)};
      Arp(v, W::Square, {0, 7, 12, 19}, 0.4f, 0.07f, 0.16f);
      break;
    case S::AutoMiningTakeSFX:
      Arp(v, W::Sine, {19, 24}, 0, 0.06f, 0.25f);
      v.push_back(Noise(0.2f, 0.2f, 0.6f, 0.1f, 10, 59));
      break;
    case S::BlessResetSFX:
      v = {Tone(W::Sine, 900, 0.5f, 0.2f, 0, 300, 3)};
      Arp(v, W::Triangle, {12, 7, 3}, 0.1f, 0.1f, 0.22f);
      break;
  }
  return v;
}

// A mine's loop: a bass line, an arpeggio over its chords and a soft hat, in the mine's key.
std::vector<SynthTone> Music(int number, float& loopSeconds) {
  // Key (semitones from A), beat length, and whether the mood is minor.
  struct Mood {
    float key;
    float beat;
    bool minor;
  };
  static constexpr std::array<Mood, 10> kMoods{{{3, 0.5f, false}, {-2, 0.46f, false}, {0, 0.48f, true}, {-5, 0.5f, true},
                                                {5, 0.44f, false}, {2, 0.46f, false}, {-3, 0.5f, true}, {1, 0.42f, true},
                                                {-4, 0.45f, true}, {-1, 0.38f, true}}};
  // Numbers outside 0 to 9 borrow the nearest row's key, beat and mood. The tests on `number`
  // further down use the value as passed in.
  const Mood& m = kMoods[static_cast<std::size_t>(std::clamp(number, 0, 9))];
  // Four chords of a bar each: I-vi-IV-V (major) or i-VI-III-VII (minor).
  const std::array<std::array<float, 3>, 4> major{{{0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {7, 11, 14}}};
  const std::array<std::array<float, 3>, 4> minor{{{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}};
  // Each chord lists root, third and fifth in that order, which the bass (index 0) and the pad
  // (index 1) rely on. Both tables have one type, so this binds to the chosen one without a copy.
  const auto& chords = m.minor ? minor : major;
  std::vector<SynthTone> v;
  float t = 0.0f;
  for (int bar = 0; bar < 4; ++bar) {
    const auto& ch = chords[static_cast<std::size_t>(bar)];
    for (int beat = 0; beat < 4; ++beat) {
      float at = t + static_cast<float>(beat) * m.beat;
      // Two octaves below the chord's root. In music 0 the first bar gives 3 + 0 - 24 = -21
      // semitones, about 131 Hz.
      SynthTone bass = Tone(W::Triangle, Note(m.key + ch[0] - 24.0f), m.beat * 0.9f, 0.3f, at, 0, 2.0f);
      v.push_back(bass);
      // Eighth-note arpeggio up and down the chord.
      for (int half = 0; half < 2; ++half) {
        // Eighth-note position in the bar, 0 to 7, which picks a chord tone through kOrder. In
        // music 0, bar 0, beat 1, second half: step 3 gives index 1, so 3 + 4 = 7 semitones, about
        // 659 Hz. Other numbers play an octave higher.
        int step = beat * 2 + half;
        static constexpr std::array<int, 8> kOrder{0, 1, 2, 1, 0, 2, 1, 2};
        float semis = m.key + ch[static_cast<std::size_t>(kOrder[static_cast<std::size_t>(step)])] +
                      (number == 0 ? 0.0f : 12.0f) - (step == 7 ? 0.0f : 0.0f);
        v.push_back(Tone(W::Square, Note(semis), m.beat * 0.45f, 0.07f, at + half * m.beat * 0.5f, 0, 7.0f));
      }
      // The hat falls halfway between beats and is louder after every second one. The seeds run
      // from 61 to 76, so each of the loop's sixteen hats has its own.
      SynthTone hat = Noise(0.05f, beat % 2 ? 0.08f : 0.05f, 0.1f, at + m.beat * 0.5f, 30.0f,
                            static_cast<std::uint32_t>(61 + bar * 4 + beat));
      v.push_back(hat);
      if (beat == 0 && number == 9) v.push_back(Noise(0.12f, 0.22f, 0.8f, at, 12, 97));  // the challenge's drum
    }
    // A long pad note on the chord's third, soft, for warmth.
    v.push_back(Tone(W::Sine, Note(m.key + ch[1] - 12.0f), m.beat * 4.0f, 0.08f, t));
    t += m.beat * 4.0f;
  }
  // Sixteen beats in all, for example 8 s at a beat of 0.5 s. The length comes from the bar grid
  // and not from the tones, so the repeat stays in time whatever the last notes do.
  loopSeconds = t;
  return v;
}

std::vector<SoundRecipe> Build() {
  std::vector<SoundRecipe> out;
  // The counts serve as loop ends, so the enum values must run from 0 without gaps. Effect i then
  // sits at index i, and music j at SFX_CNT + j.
  for (int i = 0; i < SoundManager::SFX_CNT; ++i) {
    auto sfx = static_cast<SoundManager::SFX>(i);
    out.push_back({std::string(SoundManager::SfxName(sfx)), false, 0.0f, Effect(sfx)});
  }
  for (int i = 0; i < SoundManager::BGM_CNT; ++i) {
    SoundRecipe r;
    r.name = std::string(SoundManager::BgmName(static_cast<SoundManager::BGM>(i)));
    r.music = true;
    // Music also writes the loop length into the recipe through its second argument, which Length
    // later returns.
    r.tones = Music(i, r.loopSeconds);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

float SoundRecipe::Length() const {
  if (music) return loopSeconds;
  float end = 0.0f;
  // The latest end wins, not the last entry: the broken ore's three tones end at 0.35, 0.3 and
  // 0.16 s, so its length is 0.35 s.
  for (const SynthTone& t : tones) end = std::max(end, t.at + t.seconds);
  return end;
}

const std::vector<SoundRecipe>& SoundRecipes() {
  // Built once, on the first call, and constant afterwards, so references and pointers into the
  // list stay valid while the program runs.
  static const std::vector<SoundRecipe> recipes = Build();
  return recipes;
}

const SoundRecipe* FindSoundRecipe(const std::string& name) {
  // A linear search for the exact name; the first match wins. The result points into the shared
  // list, so the caller must not delete it, and must check for null when the name is unknown.
  for (const SoundRecipe& r : SoundRecipes())
    if (r.name == name) return &r;
  return nullptr;
}

}  // namespace dd::game::view

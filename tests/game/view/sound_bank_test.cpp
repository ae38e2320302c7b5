// The synthesised sounds: every effect and music clip of the sound manager has a recipe of a
// sensible length and loudness.
#include <gtest/gtest.h>

#include <set>

#include "game/sound_manager.h"
#include "game/view/sound_bank.h"

namespace dd::game::view {
namespace {

// The recipe table and the sound manager's clip lists are matched in both directions: recipe names
// must be unique, each clip must find its recipe, and the totals must agree. Effects and music are
// told apart by the recipe's music flag and have different length rules.
TEST(SoundBank, EveryClipHasARecipe) {
  std::set<std::string> names;
  for (const SoundRecipe& r : SoundRecipes()) EXPECT_TRUE(names.insert(r.name).second) << "twice: " << r.name;
  for (int i = 0; i < SoundManager::SFX_CNT; ++i) {
    std::string n(SoundManager::SfxName(static_cast<SoundManager::SFX>(i)));
    const SoundRecipe* r = FindSoundRecipe(n);
    // The checks that follow read through the pointer, so a missing recipe ends the test here.
    ASSERT_NE(r, nullptr) << n;
    EXPECT_FALSE(r->music) << n;
    EXPECT_FALSE(r->tones.empty()) << n;
    EXPECT_GT(r->Length(), 0.02f) << n;
    EXPECT_LE(r->Length(), 3.5f) << n;
  }
  for (int i = 0; i < SoundManager::BGM_CNT; ++i) {
    std::string n(SoundManager::BgmName(static_cast<SoundManager::BGM>(i)));
    const SoundRecipe* r = FindSoundRecipe(n);
    ASSERT_NE(r, nullptr) << n;
    EXPECT_TRUE(r->music) << n;
    EXPECT_GE(r->loopSeconds, 4.0f) << n;
  }
  // As each clip was found above, equal totals leave no room for a recipe that belongs to no clip,
  // given that the clip names differ.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(SoundManager::SFX_CNT + SoundManager::BGM_CNT));
}

TEST(SoundBank, TonesArePlayable) {
  for (const SoundRecipe& r : SoundRecipes())
    for (const SynthTone& t : r.tones) {
      EXPECT_GT(t.seconds, 0.0f) << r.name;
      EXPECT_GT(t.volume, 0.0f) << r.name;
      EXPECT_LE(t.volume, 1.0f) << r.name;
      EXPECT_GE(t.at, 0.0f) << r.name;
      if (t.wave != SynthTone::Wave::Noise) {
        // Audible pitches, below the output's Nyquist limit.
        EXPECT_GE(t.frequency, 20.0f) << r.name;
        // The limit applies to the higher end of a pitch sweep: one rising from 400 to 12000 fails
        // although it starts low enough.
        EXPECT_LE(std::max(t.frequency, t.frequencyEnd), 11000.0f) << r.name;
      }
      if (r.music) {
        // A music tone has to start before the loop point: with a loop of 4 seconds, 3.9 passes
        // and 4.0 does not.
        EXPECT_LT(t.at, r.loopSeconds) << r.name;
      }
    }
}

}  // namespace
}  // namespace dd::game::view

// The colours of the field art: one hue family per ore kind and one per miner grade, shared by
// the sprites, the field view's effects and the particles so that they always agree.
#pragma once

#include <array>

#include "platform/ui/widgets.h"

namespace dd::game::view {

using platform::ui::Color;

constexpr Color Rgb(int r, int g, int b, int a = 255) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

// An ore's look: the gem colour, its light and dark tones, and the host rock around it.
struct OreLook {
  Color gem;
  Color light;
  Color dark;
  Color rock;
  Color rockDark;
};

// Ores 1-8 (copper, tin, iron, silver, gold, emerald, sapphire, ruby), then the crystal.
inline constexpr std::array<OreLook, 9> kOreLooks{{
    {Rgb(214, 122, 62), Rgb(255, 190, 130), Rgb(128, 62, 30), Rgb(120, 96, 80), Rgb(72, 56, 48)},
    {Rgb(176, 184, 190), Rgb(236, 240, 244), Rgb(98, 106, 116), Rgb(104, 98, 92), Rgb(62, 58, 56)},
    {Rgb(150, 112, 96), Rgb(214, 176, 160), Rgb(84, 56, 48), Rgb(96, 92, 98), Rgb(56, 54, 62)},
    {Rgb(206, 220, 236), Rgb(255, 255, 255), Rgb(120, 136, 160), Rgb(86, 92, 110), Rgb(50, 54, 68)},
    {Rgb(250, 198, 48), Rgb(255, 240, 150), Rgb(170, 110, 20), Rgb(110, 88, 64), Rgb(66, 52, 40)},
    {Rgb(52, 204, 112), Rgb(160, 255, 190), Rgb(20, 112, 60), Rgb(74, 90, 80), Rgb(40, 52, 46)},
    {Rgb(62, 120, 238), Rgb(160, 200, 255), Rgb(26, 56, 150), Rgb(70, 78, 104), Rgb(38, 42, 62)},
    {Rgb(226, 44, 72), Rgb(255, 150, 160), Rgb(128, 14, 36), Rgb(92, 68, 74), Rgb(54, 38, 44)},
    {Rgb(232, 108, 232), Rgb(255, 200, 255), Rgb(128, 40, 150), Rgb(74, 58, 96), Rgb(40, 30, 56)},
}};

// Grades common to myth: the helmet colour and the marker colour of a miner, and the card frame.
struct GradeLook {
  Color main;
  Color light;
  Color dark;
};

inline constexpr std::array<GradeLook, 6> kGradeLooks{{
    {Rgb(176, 168, 150), Rgb(226, 220, 204), Rgb(104, 98, 88)},   // common: worn steel
    {Rgb(86, 190, 84), Rgb(170, 240, 150), Rgb(36, 110, 44)},     // uncommon: green
    {Rgb(66, 140, 240), Rgb(160, 210, 255), Rgb(28, 70, 160)},    // rare: blue
    {Rgb(164, 90, 230), Rgb(220, 176, 255), Rgb(90, 40, 150)},    // unique: purple
    {Rgb(248, 190, 40), Rgb(255, 238, 140), Rgb(170, 100, 10)},   // legend: gold
    {Rgb(240, 60, 80), Rgb(255, 170, 170), Rgb(140, 16, 40)},     // myth: crimson
}};

inline const OreLook& OreLookOf(int rsc) { return kOreLooks[static_cast<std::size_t>(rsc < 0 || rsc > 8 ? 0 : rsc)]; }
inline const GradeLook& GradeLookOf(int grade) {
  return kGradeLooks[static_cast<std::size_t>(grade < 0 || grade > 5 ? 0 : grade)];
}

inline constexpr Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace dd::game::view

// The one table of colours the game's texts ask for by meaning: a highlighted value and a value
// over its cap, as they read on the surface they are drawn on (the light paper of the status,
// automatic-mining and rebirth windows, or the dark boards of the others). Code writes the
// rich-text tag from here instead of naming a colour, so a text keeps its meaning and stays
// readable (white on cream would not be).
#pragma once

#include <string>

#include "platform/ui/widgets.h"

namespace dd::game {

enum class Ink : int { Value = 0, OverCap = 1 };
enum class Surface : int { Paper = 0, Dark = 1 };

// "#rrggbb", for a <color=...> tag.
constexpr const char* InkHex(Ink ink, Surface on) {
  if (on == Surface::Paper) return ink == Ink::Value ? "#1f4f9a" : "#b3261e";
  return ink == Ink::Value ? "#ffffff" : "#ff8a7a";
}

// "<color=#rrggbb>".
inline std::string InkTag(Ink ink, Surface on) { return std::string("<color=") + InkHex(ink, on) + ">"; }

// The same colour for a text's own colour field.
constexpr platform::ui::Color InkColor(Ink ink, Surface on) {
  const char* h = InkHex(ink, on);
  auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  auto byte = [&](int i) { return static_cast<float>(nib(h[i]) * 16 + nib(h[i + 1])) / 255.0f; };
  return {byte(1), byte(3), byte(5), 1.0f};
}

}  // namespace dd::game

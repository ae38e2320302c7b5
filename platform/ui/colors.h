// Colours by name or hex code, as layout files and rich-text tags write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/widgets.h"

namespace dd::platform::ui {

// "#rgb", "#rrggbb", "#rrggbbaa" or a registered name (case-insensitive). The built-in names:
// white, black, red, green, blue, yellow, orange, purple, cyan, magenta, gray (grey), brown,
// lime, navy, gold, silver, pink, clear.
std::optional<Color> ParseColor(std::string_view text);
// Adds or replaces a colour name (the game's palette, read from the main thread only).
void RegisterColorName(std::string_view name, Color color);
// Forgets every registered name: only the built-in ones stay (tests and fuzzing).
void ResetColorNames();
// "#rrggbbaa".
std::string ColorToHex(Color c);

// The colour with its saturation removed (the grayed look), keeping alpha.
Color Desaturate(Color c);
// Towards white (k > 0) or black (k < 0) by |k|.
Color Shade(Color c, float k);

}  // namespace dd::platform::ui

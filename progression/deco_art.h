// The pictures of the eight decorations, drawn by code in the style of the game's own art:
// an ore pile, a branch, a snowed tree, a gorilla, a platinum pile, an ice sheet, a dark crystal
// pile and a canyon rock. Registered under the decorations' sprite names.
#pragma once

#include <string>

#include "platform/ui/sprites.h"

namespace dd::game {

// The picture of decoration `id` (0..7); an invalid image for any other id.
platform::ui::SpriteImage DecoPicture(int id);
// Adds the eight pictures to `library` under DecoSprite(id), once per library.
void RegisterDecoArt(platform::ui::SpriteLibrary& library);

}  // namespace dd::game

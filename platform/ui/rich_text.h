// Rich text as the game writes it: <color=NAME|#rrggbb[aa]>...</color>, <size=70%|N>...</size>,
// <b>...</b> and <sprite name=NAME> (an inline icon one line high). Tags nest; an unknown or
// malformed tag stays in the text as written. Layout breaks lines at spaces (and inside words
// that are wider than the line) with a measurer supplied by the renderer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/widgets.h"

namespace dd::platform::ui {

class SpriteLibrary;

struct RichRun {
  enum class Kind : int { Text, Sprite, LineBreak };
  Kind kind = Kind::Text;
  std::string text;    // Text: the characters; Sprite: the sprite's name
  Color color;
  float size = 24.0f;  // font size in design units
  bool bold = false;
  bool operator==(const RichRun&) const = default;
};

// Splits the text into runs of one look; adjacent text of the same look is one run, and every
// '\n' is a LineBreak run.
std::vector<RichRun> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold = false);
// The characters alone, tags removed (sprites leave nothing).
std::string StripRichText(std::string_view text);

// Text sizes in design units, from the renderer's fonts.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual float TextWidth(std::string_view utf8, float size, bool bold) const = 0;
  // Distance between the baselines of two lines.
  virtual float LineHeight(float size) const = 0;
  // Baseline below the top of a line.
  virtual float Ascent(float size) const = 0;
};

// One placed piece: a text run of one look, or an icon.
struct TextPiece {
  RichRun::Kind kind = RichRun::Kind::Text;
  std::string text;
  Color color;
  float size = 24.0f;
  bool bold = false;
  Rect box;  // relative to the layout's top-left
  int line = 0;
};

struct TextLayout {
  std::vector<TextPiece> pieces;
  std::vector<float> lineWidths;
  float width = 0.0f;
  float height = 0.0f;
};

// Lays the runs out in lines no wider than `maxWidth` (<= 0: no wrapping), left-aligned.
TextLayout LayoutRichText(const std::vector<RichRun>& runs, float maxWidth, const TextMeasurer& measurer,
                          const SpriteLibrary* sprites = nullptr);
// Moves the pieces so that the lines sit in `box` with the given alignments.
void AlignTextLayout(TextLayout& layout, const Rect& box, TextAlign align, TextAlign valign);

}  // namespace dd::platform::ui

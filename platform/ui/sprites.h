// Sprites as pixel data made by our own code: procedural shapes and text pixel art. The
// library is plain memory; a renderer uploads each sprite when it first draws it, and again
// after the sprite changes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/widgets.h"

namespace dd::platform::ui {

struct SpriteImage {
  int width = 0;
  int height = 0;
  // RGBA, 4 bytes a pixel, rows top to bottom, straight (not premultiplied) alpha.
  std::vector<std::uint8_t> rgba;
  // Smooth filtering when scaled; false keeps pixel art crisp.
  bool smooth = true;

  bool Valid() const { return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4; }
  Color At(int x, int y) const;
};

// Pixel art from rows of characters; each character is looked up in the palette, others
// (and ' ' or '.') are transparent. Rows shorter than the longest are padded.
SpriteImage PixelArt(const std::vector<std::string>& rows, const std::map<char, Color>& palette);

// A sprite whose every pixel is `shade(x, y)` averaged over 4 x 4 samples, with x and y in
// [0, 1) across the sprite: shapes come out anti-aliased.
SpriteImage Rasterize(int width, int height, const std::function<Color(float x, float y)>& shade);

class SpriteLibrary {
 public:
  // The library every renderer draws from by default, with the built-in icons in it.
  static SpriteLibrary& Shared();

  // Adds or replaces a sprite; an invalid image is refused.
  bool Add(const std::string& name, SpriteImage image);
  // Adds or replaces a sprite made by `make` when it is first looked up (drawn, measured or
  // asked for), so that a start-up makes only what its first frames show. A maker that gives
  // an invalid image leaves the name without a sprite.
  void AddLazy(const std::string& name, std::function<SpriteImage()> make);
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // Whether the name has a sprite or a maker for one, without running the maker.
  bool Contains(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }
  const SpriteImage* Find(std::string_view name) const;
  // Changes whenever the named sprite is replaced: renderers compare it with what they uploaded.
  std::uint64_t Revision(std::string_view name) const;
  std::vector<std::string> Names() const;
  // Width over height, 1 for an unknown sprite.
  float Aspect(std::string_view name) const;

 private:
  struct Entry {
    SpriteImage image;
    std::uint64_t revision = 0;
    // Not yet made: the maker is run (once) by the first look-up.
    std::function<SpriteImage()> make;
  };
  // Runs the entry's maker if it has not run yet.
  static void Make(Entry& e);
  mutable std::map<std::string, Entry, std::less<>> sprites_;
  std::uint64_t nextRevision_ = 1;
};

// The icons the widgets and rich texts use: "circle", "ring", "check", "cross", "arrow-down",
// "arrow-left", "arrow-right", "star", "coin", "gem", "ticket", "heart", "lock", "gear".
void AddBuiltinSprites(SpriteLibrary& library);

}  // namespace dd::platform::ui

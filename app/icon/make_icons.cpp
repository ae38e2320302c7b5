// Renders the desktop icon from the game's own procedural art: an ore nugget on a rounded
// dark tile, written as PNG files at the usual icon sizes (share/icons/hicolor/NxN/apps).
// Usage: deepdelve-icons OUTDIR [SIZE...]; writes OUTDIR/NxN/deepdelve.png for each size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/view/game_art.h"
#include "platform/sdl/png.h"
#include "platform/ui/sprites.h"

namespace {

using dd::platform::ui::SpriteImage;

constexpr const char* kIconSprite = "ORE3";

// The sprite's colour at (u, v) in [0, 1), nearest pixel.
void Sample(const SpriteImage& s, float u, float v, float out[4]) {
  int x = std::clamp(static_cast<int>(u * static_cast<float>(s.width)), 0, s.width - 1);
  int y = std::clamp(static_cast<int>(v * static_cast<float>(s.height)), 0, s.height - 1);
  const std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
  for (int i = 0; i < 4; ++i) out[i] = p[i] / 255.0f;
}

// One icon of `size` pixels: the tile, then the sprite over it, 4 x 4 samples a pixel.
dd::platform::sdl::RgbaImage RenderIcon(const SpriteImage& art, int size) {
  dd::platform::sdl::RgbaImage img;
  img.width = img.height = size;
  img.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  constexpr int kSamples = 4;
  constexpr float kRadius = 0.18f;  // corner radius of the tile, as a share of the side
  constexpr float kInset = 0.14f;   // margin between the tile's edge and the art
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float acc[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          float u = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / static_cast<float>(size);
          float v = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / static_cast<float>(size);
          // Rounded square: distance outside the inner rectangle against the radius.
          float dx = std::max(std::abs(u - 0.5f) - (0.5f - kRadius), 0.0f);
          float dy = std::max(std::abs(v - 0.5f) - (0.5f - kRadius), 0.0f);
          if (dx * dx + dy * dy > kRadius * kRadius) continue;
          // The tile darkens toward the bottom, like the mine's backdrop.
          float c[4] = {0.16f - 0.06f * v, 0.13f - 0.05f * v, 0.20f - 0.06f * v, 1.0f};
          float au = (u - kInset) / (1.0f - 2 * kInset);
          float av = (v - kInset) / (1.0f - 2 * kInset);
          if (au >= 0 && au < 1 && av >= 0 && av < 1) {
            float s[4];
            Sample(art, au, av, s);
            for (int i = 0; i < 3; ++i) c[i] = s[i] * s[3] + c[i] * (1 - s[3]);
          }
          for (int i = 0; i < 4; ++i) acc[i] += c[i] * (i == 3 ? 1.0f : c[3]);
        }
      }
      constexpr float n = kSamples * kSamples;
      std::uint8_t* out = &img.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      float alpha = acc[3] / n;
      for (int i = 0; i < 3; ++i) {
        float straight = acc[3] > 0 ? acc[i] / acc[3] : 0.0f;
        out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
      }
      out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    }
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: deepdelve-icons OUTDIR [SIZE...]\n", stderr);
    return 2;
  }
  std::filesystem::path outDir = argv[1];
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {32, 48, 64, 128, 256};

  dd::platform::ui::SpriteLibrary library;
  dd::game::view::RegisterGameArt(library);
  const SpriteImage* art = library.Find(kIconSprite);
  if (art == nullptr || !art->Valid()) {
    std::fprintf(stderr, "deepdelve-icons: the sprite %s is missing\n", kIconSprite);
    return 1;
  }
  for (int size : sizes) {
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "deepdelve-icons: bad size %d\n", size);
      return 2;
    }
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path file = outDir / dim / "deepdelve.png";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (!dd::platform::sdl::WritePng(file, RenderIcon(*art, size), &error)) {
      std::fprintf(stderr, "deepdelve-icons: %s: %s\n", file.string().c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}

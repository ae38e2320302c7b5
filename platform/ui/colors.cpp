// Colour names and hex codes.
#include "platform/ui/colors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace dd::platform::ui {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

constexpr Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

using NameMap = std::map<std::string, Color, std::less<>>;

NameMap BuiltInNames() {
  return NameMap{
      {"white", Rgb(255, 255, 255)}, {"black", Rgb(0, 0, 0)},        {"red", Rgb(235, 64, 52)},
      {"green", Rgb(76, 196, 92)},   {"blue", Rgb(64, 128, 240)},     {"yellow", Rgb(255, 221, 64)},
      {"orange", Rgb(255, 150, 40)}, {"purple", Rgb(160, 90, 220)},   {"cyan", Rgb(64, 220, 230)},
      {"magenta", Rgb(230, 70, 200)}, {"gray", Rgb(150, 150, 160)},   {"grey", Rgb(150, 150, 160)},
      {"brown", Rgb(150, 100, 60)},  {"lime", Rgb(170, 240, 60)},     {"navy", Rgb(30, 40, 110)},
      {"gold", Rgb(255, 200, 50)},   {"silver", Rgb(200, 205, 215)},  {"pink", Rgb(255, 140, 190)},
      {"clear", Color::Clear()},
  };
}

NameMap& Names() {
  // Built on first use, so names can be registered even during static initialisation. ParseColor,
  // RegisterColorName and ResetColorNames share this one map without a lock.
  static NameMap names = BuiltInNames();
  return names;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void ResetColorNames() { Names() = BuiltInNames(); }

std::optional<Color> ParseColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    auto& names = Names();
    auto it = names.find(Lower(text));
    if (it == names.end()) return std::nullopt;
    return it->second;
  }
  std::string_view h = text.substr(1);
  // All digits are checked before the lambdas run, so they never see the -1 that Hex returns for
  // other characters.
  for (char c : h)
    if (Hex(c) < 0) return std::nullopt;
  auto byte = [&h](std::size_t i) { return (Hex(h[i]) * 16 + Hex(h[i + 1])) / 255.0f; };
  // Multiplying by 17 doubles the digit: "8" becomes 0x88, or 136, and "f" becomes 255.
  auto nib = [&h](std::size_t i) { return Hex(h[i]) * 17 / 255.0f; };
  switch (h.size()) {
    case 3: return Color{nib(0), nib(1), nib(2), 1.0f};
    case 6: return Color{byte(0), byte(2), byte(4), 1.0f};
    case 8: return Color{byte(0), byte(2), byte(4), byte(6)};
    default: return std::nullopt;
  }
}

// Names are stored in lower case because ParseColor lowers its text before the lookup. A built-in
// name can be replaced too.
void RegisterColorName(std::string_view name, Color color) { Names()[Lower(name)] = color; }

std::string ColorToHex(Color c) {
  // Clamping keeps each channel to two hex digits, and adding 0.5 rounds to nearest: 0.5 gives
  // 128, written "80".
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(c.r), b(c.g), b(c.b), b(c.a));
  return buf;
}

Color Desaturate(Color c) {
  float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  // The result lies between 0.35 for black and 0.75 for white.
  l = 0.35f + 0.4f * l;  // flatten too, so that grayed controls read as inactive
  return {l, l, l, c.a};
}

Color Shade(Color c, float k) {
  k = std::clamp(k, -1.0f, 1.0f);
  // With k = 0.5 a channel of 0.2 rises to 0.6; with k = -0.5 it falls to 0.1.
  if (k >= 0) return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
  return {c.r * (1 + k), c.g * (1 + k), c.b * (1 + k), c.a};
}

}  // namespace dd::platform::ui

// PNG files of RGBA images: written with zlib (screenshots), read with libpng (reading them
// back in tests, the window's icon and downloaded icons). The reader takes every standard
// encoding and gives 8-bit RGBA.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dd::platform::sdl {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
};

std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error = nullptr);
// `maxSide` refuses larger images before their pixels are allocated; a damaged file (a bad
// CRC, cut short) is refused.
std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr, int maxSide = 16384);
std::optional<RgbaImage> ReadPng(const std::filesystem::path& file, std::string* error = nullptr);

// Makes this reader the UI's image decoder (platform/ui/image_decoder.h).
void InstallPngDecoder();

}  // namespace dd::platform::sdl

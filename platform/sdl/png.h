// PNG files of RGBA images, written and read with zlib (screenshots, reading them back in
// tests, and downloaded icons). The reader takes the 8-bit RGBA and RGB files this writer and
// most tools write.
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
// `maxSide` refuses larger images before their pixels are allocated.
std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr, int maxSide = 16384);
std::optional<RgbaImage> ReadPng(const std::filesystem::path& file, std::string* error = nullptr);

// Makes this reader the UI's image decoder (platform/ui/image_decoder.h).
void InstallPngDecoder();

}  // namespace dd::platform::sdl

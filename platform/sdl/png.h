// PNG files of RGBA images, written and read with zlib (screenshots, and reading them back in
// tests). The reader takes the 8-bit RGBA and RGB files this writer and most tools write.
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
std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
std::optional<RgbaImage> ReadPng(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace dd::platform::sdl

// PNG encoding (one IDAT, the "up" filter on every row but the first, which packs UI
// screenshots well) and decoding through libpng.
#include "platform/sdl/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/ui/image_decoder.h"

namespace dd::platform::sdl {

namespace {

// Converts RGBA images to PNG bytes and back in memory, with WritePng and ReadPng adding the file
// access. Encoding filters the rows, compresses them as one block and wraps the result in chunks.
// Decoding walks the chunks, joins the compressed data, inflates it in one go and then undoes the
// row filters from top to bottom. In both directions the raw data has one filter byte ahead of
// each row. Failures pass through Fail, which fills the caller's error string if there is one.
constexpr std::array<std::uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};

// PNG stores numbers with the highest byte first: 258 becomes 0, 0, 1, 2.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length, hence `start` is taken after the length is written.
void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<std::uint32_t>(crc));
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

// Expects img.rgba to hold width * height * 4 bytes, which WritePng checks before calling.
std::vector<std::uint8_t> EncodePng(const RgbaImage& img) {
  const std::size_t stride = static_cast<std::size_t>(img.width) * 4;
  std::vector<std::uint8_t> raw;
  raw.reserve((stride + 1) * static_cast<std::size_t>(img.height));
  for (int y = 0; y < img.height; ++y) {
    const std::uint8_t* row = img.rgba.data() + stride * static_cast<std::size_t>(y);
    if (y == 0) {
      raw.push_back(0);
      raw.insert(raw.end(), row, row + stride);
    } else {
      raw.push_back(2);  // up: the difference from the row above
      const std::uint8_t* above = row - stride;
      // The difference wraps at 256: 5 below 10 is stored as 251, and decoding gives 251 + 10 =
      // 261, which wraps back to 5.
      for (std::size_t i = 0; i < stride; ++i) raw.push_back(static_cast<std::uint8_t>(row[i] - above[i]));
    }
  }
  // compressBound gives the worst-case size for the buffer; compress2 then puts the real length in
  // packedLen, and the resize trims to it.
  uLongf packedLen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedLen);
  compress2(packed.data(), &packedLen, raw.data(), static_cast<uLong>(raw.size()), 6);
  packed.resize(packedLen);

  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(img.width));
  Put32(ihdr, static_cast<std::uint32_t>(img.height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters per row, no interlace
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error) {
  // The signs are tested first because a negative size cast to size_t would become huge. Widening
  // before multiplying keeps the product from overflowing int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return Fail(error, "the image has no pixels or a wrong size");
  std::vector<std::uint8_t> bytes = EncodePng(image);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(error, "cannot create the file");
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) return Fail(error, "cannot write the file");
  return true;
}

std::optional<RgbaImage> DecodePng(const std::vector<std::uint8_t>& bytes, std::string* error, int maxSide) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature.data(), 8) != 0) {
    Fail(error, "not a PNG file");
    return std::nullopt;
  }
  // libpng's reader takes every standard encoding (grey, grey and alpha, palette with or without
  // transparency, RGB, RGBA; 1 to 16 bits; interlaced or not), checks the chunks' CRCs and gives
  // 8-bit RGBA. The header is read first, and an image over the size cap is refused before any
  // pixel buffer exists.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    Fail(error, image.message[0] != '\0' ? image.message : "missing or bad header");
    png_image_free(&image);
    return std::nullopt;
  }
  const std::uint32_t cap = static_cast<std::uint32_t>(std::clamp(maxSide, 0, 16384));
  if (image.width == 0 || image.height == 0 || image.width > cap || image.height > cap) {
    Fail(error, "the image is larger than allowed");
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  // A 16-bit file without gamma information holds sRGB values, as every other tool reads it
  // (libpng would otherwise take them as linear light and brighten them).
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  RgbaImage img;
  img.width = static_cast<int>(image.width);
  img.height = static_cast<int>(image.height);
  img.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, img.rgba.data(), 0, nullptr) == 0) {
    Fail(error, image.message[0] != '\0' ? image.message : "bad image data");
    png_image_free(&image);
    return std::nullopt;
  }
  png_image_free(&image);
  return img;
}

std::optional<RgbaImage> ReadPng(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Fail(error, "cannot read the file");
    return std::nullopt;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(bytes, error);
}

void InstallPngDecoder() {
  ui::SetImageDecoder([](std::string_view bytes, int maxSide) -> std::optional<ui::SpriteImage> {
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    std::optional<RgbaImage> png = DecodePng(data, nullptr, maxSide);
    if (!png) return std::nullopt;
    ui::SpriteImage image;
    image.width = png->width;
    image.height = png->height;
    image.rgba = std::move(png->rgba);
    return image;
  });
}

}  // namespace dd::platform::sdl

// PNG encoding (one IDAT, the "up" filter on every row but the first, which packs UI
// screenshots well) and decoding of 8-bit RGB and RGBA files with all five row filters.
#include "platform/sdl/png.h"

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

constexpr std::array<std::uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t Get32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

void Chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<std::uint32_t>(crc));
}

int Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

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
      for (std::size_t i = 0; i < stride; ++i) raw.push_back(static_cast<std::uint8_t>(row[i] - above[i]));
    }
  }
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
  RgbaImage img;
  int colorType = -1;
  std::vector<std::uint8_t> packed;
  std::size_t pos = 8;
  while (pos + 12 <= bytes.size()) {
    std::uint32_t len = Get32(&bytes[pos]);
    if (pos + 12 + len > bytes.size()) break;
    const char* type = reinterpret_cast<const char*>(&bytes[pos + 4]);
    const std::uint8_t* data = &bytes[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0 && len >= 13) {
      img.width = static_cast<int>(Get32(data));
      img.height = static_cast<int>(Get32(data + 4));
      if (data[8] != 8 || data[12] != 0 || (data[9] != 6 && data[9] != 2)) {
        Fail(error, "only 8-bit RGB or RGBA files without interlacing are read");
        return std::nullopt;
      }
      colorType = data[9];
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      packed.insert(packed.end(), data, data + len);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    pos += 12 + len;
  }
  if (colorType < 0 || img.width <= 0 || img.height <= 0 || img.width > std::min(maxSide, 16384) ||
      img.height > std::min(maxSide, 16384)) {
    Fail(error, "missing or bad header");
    return std::nullopt;
  }
  const std::size_t bpp = colorType == 6 ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(img.width) * bpp;
  std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(img.height));
  uLongf rawLen = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawLen, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawLen != raw.size()) {
    Fail(error, "bad image data");
    return std::nullopt;
  }
  std::vector<std::uint8_t> pix(stride * static_cast<std::size_t>(img.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(img.height); ++y) {
    std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &pix[y * stride];
    const std::uint8_t* above = y > 0 ? row - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      int a = i >= bpp ? row[i - bpp] : 0;
      int b = above ? above[i] : 0;
      int c = above && i >= bpp ? above[i - bpp] : 0;
      int pred = 0;
      switch (filter) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: pred = Paeth(a, b, c); break;
        default: Fail(error, "bad row filter"); return std::nullopt;
      }
      row[i] = static_cast<std::uint8_t>(in[i] + pred);
    }
  }
  if (bpp == 4) {
    img.rgba = std::move(pix);
  } else {
    img.rgba.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4);
    for (std::size_t i = 0, n = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height); i < n; ++i) {
      std::memcpy(&img.rgba[i * 4], &pix[i * 3], 3);
      img.rgba[i * 4 + 3] = 255;
    }
  }
  return img;
}

std::optional<RgbaImage> ReadPng(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Fail(error, "cannot read the file");
    return std::nullopt;
  }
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

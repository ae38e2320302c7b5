// The PNG reader: the same icon in six ordinary encodings (written by libpng's own writer)
// decodes to the same RGBA pixels; an image over the size cap, a damaged CRC and a file cut
// short are refused.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/png.h"
#include "platform/ui/image_decoder.h"

using namespace dd::platform::sdl;

namespace {

// A 9 x 7 icon of four colours (one half transparent), as RGBA.
constexpr int kW = 9, kH = 7;
const std::uint8_t kColours[4][4] = {{200, 30, 40, 255}, {20, 180, 60, 255}, {10, 20, 230, 128}, {255, 255, 255, 255}};
int ColourAt(int x, int y) { return (x / 3 + y / 2) % 4; }

enum class Encoding { Rgba8, Rgb8, Palette, Grey8, Rgba16, InterlacedRgba8 };

// The icon written by libpng in `e` (palette: the four colours with a transparency chunk; grey:
// the grey levels of the colours, opaque).
std::vector<std::uint8_t> Write(Encoding e) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  int type = PNG_COLOR_TYPE_RGB_ALPHA, depth = 8, channels = 4;
  if (e == Encoding::Rgb8) type = PNG_COLOR_TYPE_RGB, channels = 3;
  if (e == Encoding::Palette) type = PNG_COLOR_TYPE_PALETTE, channels = 1;
  if (e == Encoding::Grey8) type = PNG_COLOR_TYPE_GRAY, channels = 1;
  if (e == Encoding::Rgba16) depth = 16;
  png_set_IHDR(png, info, kW, kH, depth, type,
               e == Encoding::InterlacedRgba8 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (e == Encoding::Palette) {
    png_color palette[4];
    png_byte alpha[4];
    for (int i = 0; i < 4; ++i) {
      palette[i] = {kColours[i][0], kColours[i][1], kColours[i][2]};
      alpha[i] = kColours[i][3];
    }
    png_set_PLTE(png, info, palette, 4);
    png_set_tRNS(png, info, alpha, 4, nullptr);
  }
  png_write_info(png, info);
  const int bytesPerSample = depth / 8;
  std::vector<std::vector<png_byte>> rows(kH, std::vector<png_byte>(static_cast<std::size_t>(kW * channels * bytesPerSample)));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* c = kColours[ColourAt(x, y)];
      png_byte* px = &rows[y][static_cast<std::size_t>(x * channels * bytesPerSample)];
      if (e == Encoding::Palette) {
        px[0] = static_cast<png_byte>(ColourAt(x, y));
      } else if (e == Encoding::Grey8) {
        px[0] = c[0];
      } else {
        for (int ch = 0; ch < channels; ++ch) {
          for (int b = 0; b < bytesPerSample; ++b) px[ch * bytesPerSample + b] = c[ch];  // 16 bits: v * 257
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

TEST(PngDecodeTest, SixEncodingsOfTheSameIconGiveTheSamePixels) {
  const struct {
    Encoding encoding;
    const char* name;
  } cases[] = {{Encoding::Rgba8, "8-bit RGBA"},     {Encoding::Rgb8, "8-bit RGB"},
               {Encoding::Palette, "palette + tRNS"}, {Encoding::Grey8, "8-bit grey"},
               {Encoding::Rgba16, "16-bit RGBA"},   {Encoding::InterlacedRgba8, "interlaced RGBA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = Write(c.encoding);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto img = DecodePng(bytes, &error, 256);
    ASSERT_TRUE(img) << error;
    ASSERT_EQ(img->width, kW);
    ASSERT_EQ(img->height, kH);
    ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(kW * kH * 4));
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::uint8_t* want = kColours[ColourAt(x, y)];
        const std::uint8_t* got = &img->rgba[static_cast<std::size_t>((y * kW + x) * 4)];
        const bool grey = c.encoding == Encoding::Grey8;
        const bool opaque = grey || c.encoding == Encoding::Rgb8;
        EXPECT_EQ(got[0], want[0]) << x << "," << y;
        EXPECT_EQ(got[1], grey ? want[0] : want[1]) << x << "," << y;
        EXPECT_EQ(got[2], grey ? want[0] : want[2]) << x << "," << y;
        EXPECT_EQ(got[3], opaque ? 255 : want[3]) << x << "," << y;
      }
    }
  }
}

TEST(PngDecodeTest, RefusesAnOversizedOrDamagedFile) {
  const std::vector<std::uint8_t> good = Write(Encoding::Rgba8);
  std::string error;
  // Over the cap on either side: refused from the header (the pixels would fit in memory).
  EXPECT_FALSE(DecodePng(good, &error, kW - 1));
  EXPECT_FALSE(DecodePng(good, &error, kH - 1));
  EXPECT_TRUE(DecodePng(good, &error, kW));
  // A header claiming 60000 x 60000 pixels (14 GB of RGBA) is refused before any buffer exists.
  std::vector<std::uint8_t> huge = good;
  const std::uint8_t side[4] = {0, 0, 0xea, 0x60};
  std::memcpy(&huge[16], side, 4);
  std::memcpy(&huge[20], side, 4);
  EXPECT_FALSE(DecodePng(huge, &error, 16384));
  // The changed header no longer matches its CRC; a flipped data byte, a file cut short, nothing.
  std::vector<std::uint8_t> flipped = good;
  flipped[flipped.size() - 20] ^= 0x5a;
  EXPECT_FALSE(DecodePng(flipped, &error, 256));
  EXPECT_FALSE(DecodePng(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
                         &error, 256));
  EXPECT_FALSE(DecodePng({}, &error, 256));
  // Through the UI's decoder interface, as the payment dialog decodes downloaded icons.
  InstallPngDecoder();
  const std::string text(good.begin(), good.end());
  EXPECT_TRUE(dd::platform::ui::DecodeImage(text, 256));
  EXPECT_FALSE(dd::platform::ui::DecodeImage(text, kW - 1));
}

// libFuzzer target for the PNG reader that decodes downloaded icons: any bytes are decoded with
// the icons' size cap; an accepted image is within the cap and has all its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/sdl/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dd::fuzz::Quiet();
  constexpr int kMaxSide = 256;
  const std::vector<std::uint8_t> bytes(data, data + size);
  auto img = dd::platform::sdl::DecodePng(bytes, nullptr, kMaxSide);
  if (!img) return 0;
  if (img->width < 1 || img->height < 1 || img->width > kMaxSide || img->height > kMaxSide) std::abort();
  if (img->rgba.size() != static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 4) std::abort();
  return 0;
}

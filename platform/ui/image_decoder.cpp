// The installed image decoder.
#include "platform/ui/image_decoder.h"

#include <utility>

namespace dd::platform::ui {

namespace {
// One decoder serves the whole process, held in a function-local static that starts out empty;
// DecodeImage runs it only when it is set and checks whatever comes back.
ImageDecoder& Installed() {
  static ImageDecoder decoder;
  return decoder;
}
}  // namespace

void SetImageDecoder(ImageDecoder decoder) { Installed() = std::move(decoder); }

bool HasImageDecoder() { return static_cast<bool>(Installed()); }

std::optional<SpriteImage> DecodeImage(std::string_view bytes, int maxSide) {
  const ImageDecoder& decode = Installed();
  if (!decode || bytes.empty() || maxSide <= 0) return std::nullopt;
  std::optional<SpriteImage> image = decode(bytes, maxSide);
  // The limit is checked again here: with maxSide 64, an image 65 wide becomes nullopt.
  if (!image || !image->Valid() || image->width > maxSide || image->height > maxSide) return std::nullopt;
  return image;
}

}  // namespace dd::platform::ui

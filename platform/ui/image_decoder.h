// Decoding image files that arrive as bytes (icons downloaded from a service) into sprites.
// The window layer installs the decoder it has; without one, or for bytes that are not a
// readable image within the size limit, nothing is decoded and the caller keeps its
// placeholder. Decoding checks the image's size before it allocates its pixels.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/ui/sprites.h"

namespace dd::platform::ui {

// Decodes `bytes`; none when they are no image it reads, or wider or taller than `maxSide`.
using ImageDecoder = std::function<std::optional<SpriteImage>(std::string_view bytes, int maxSide)>;

// Installs the decoder (an empty function removes it).
void SetImageDecoder(ImageDecoder decoder);
bool HasImageDecoder();

// The decoded image, checked to be a valid sprite no larger than maxSide on either side.
std::optional<SpriteImage> DecodeImage(std::string_view bytes, int maxSide);

}  // namespace dd::platform::ui

// Standard base64 with padding. Decoding rejects anything but the alphabet, padding at the end
// and line breaks between groups.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dd::platform {

std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace dd::platform

// Counting and cutting UTF-8 text by characters (code points), for text fields and wrapping.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dd::platform::ui {

// Bytes of the character starting at `s[i]` (1 for a stray continuation byte).
std::size_t Utf8CharLength(std::string_view s, std::size_t i);
std::size_t Utf8Length(std::string_view s);
// The first `chars` characters.
std::string_view Utf8Prefix(std::string_view s, std::size_t chars);
// Removes the last character (no-op on an empty string).
void Utf8PopBack(std::string& s);

}  // namespace dd::platform::ui

// UTF-8 character boundaries.
#include "platform/ui/utf8.h"

namespace dd::platform::ui {

namespace {
// Walks UTF-8 text by lead byte: Utf8CharLength sizes one character, and counting and cutting step
// through the string with it.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

std::size_t Utf8CharLength(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  auto c = static_cast<unsigned char>(s[i]);
  // 0xE2 >> 4 is 0xE, so three bytes are expected; a byte matching no pattern counts as one, which
  // keeps the walks moving.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A truncated sequence counts only the bytes that are there.
  std::size_t k = 1;
  while (k < n && i + k < s.size() && IsContinuation(static_cast<unsigned char>(s[i + k]))) ++k;
  return k;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += Utf8CharLength(s, i)) ++n;
  return n;
}

std::string_view Utf8Prefix(std::string_view s, std::size_t chars) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < chars && i < s.size(); ++n) i += Utf8CharLength(s, i);
  return s.substr(0, i);
}

void Utf8PopBack(std::string& s) {
  if (s.empty()) return;
  // For "a" plus a three-byte character, i goes from 3 back to 1.
  std::size_t i = s.size() - 1;
  while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
  s.erase(i);
}

}  // namespace dd::platform::ui

// Standard base64 with padding, for texts that travel as one line (network envelopes, the save's
// export). Plain code, no library.
#include "platform/base64.h"

#include <array>
#include <cstdint>

namespace dd::platform {

namespace {

// A character's index here is its 6-bit value, so Base64Value must stay the exact inverse of this
// order.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, '=' included, so the decoder has to deal with
// padding before it calls this.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups of four: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  // The bytes as unsigned values: a char may be signed.
  auto at = [bytes](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes make 24 bits, read out as four 6-bit indexes from the top: "Man" is 0x4D616E,
    // giving 19, 22, 5, 46, so "TWFu".
    std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    // The low four bits of the second index stay zero: "M" becomes "TQ==".
    std::uint32_t v = at(i) << 16;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') clean += c;
  // Counted after line breaks are dropped, wherever they stood. Empty text passes and decodes to
  // an empty string, not to nullopt.
  if (clean.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    bool lastGroup = i + 4 == clean.size();
    int pad = 0;
    std::array<int, 4> v{};
    for (int j = 0; j < 4; ++j) {
      char c = clean[i + static_cast<std::size_t>(j)];
      if (c == '=') {
        // Padding only in the last group, only in its last two places, and only at the end.
        if (!lastGroup || j < 2) return std::nullopt;
        ++pad;
        v[static_cast<std::size_t>(j)] = 0;
        continue;
      }
      // Once a '=' is seen, the rest of the group must be '=' too: "TQ=A" is refused.
      if (pad > 0) return std::nullopt;
      v[static_cast<std::size_t>(j)] = Base64Value(c);
      if (v[static_cast<std::size_t>(j)] < 0) return std::nullopt;
    }
    std::uint32_t n = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                      (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    out.push_back(static_cast<char>(static_cast<std::uint8_t>(n >> 16)));
    // Each '=' stands for one byte fewer: "TWE=" has pad 1 and yields two bytes, "TQ==" yields
    // one.
    if (pad < 2) out.push_back(static_cast<char>(static_cast<std::uint8_t>(n >> 8)));
    if (pad < 1) out.push_back(static_cast<char>(static_cast<std::uint8_t>(n)));
  }
  return out;
}

}  // namespace dd::platform

// Base64 (RFC 4648, with padding): how byte records are kept where only
// text can be stored, such as the browser's localStorage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

inline std::string base64Encode(const std::vector<uint8_t>& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t n = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    out += abc[n >> 18];
    out += abc[n >> 12 & 63];
    out += abc[n >> 6 & 63];
    out += abc[n & 63];
  }
  if (i + 1 == in.size()) {
    // One byte fills the first character and the top two bits of the second, the rest being zero:
    // 0xFF becomes "/w==".
    uint32_t n = uint32_t{in[i]} << 16;
    out += abc[n >> 18];
    out += abc[n >> 12 & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t n = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8;
    out += abc[n >> 18];
    out += abc[n >> 12 & 63];
    out += abc[n >> 6 & 63];
    out += '=';
  }
  return out;
}

// None when the text is not well-formed base64.
inline std::optional<std::vector<uint8_t>> base64Decode(std::string_view in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  // Empty text passes this test and decodes to an empty vector, not to none.
  if (in.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(in.size() / 4 * 3);
  for (size_t i = 0; i < in.size(); i += 4) {
    int pad = 0;
    uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = in[i + k];
      // Padding counts only as the third or fourth character of the last group. Anywhere else '='
      // has no value and the text is refused.
      if (c == '=' && i + 4 == in.size() && k >= 2) {
        ++pad;
        // Shifting for padding too keeps the group's first byte at bits 16 to 23.
        n <<= 6;
        continue;
      }
      int v = value(c);
      // A character after padding is refused, as in "AA=A".
      if (v < 0 || pad) return std::nullopt;
      n = n << 6 | static_cast<uint32_t>(v);
    }
    out.push_back(static_cast<uint8_t>(n >> 16));
    // One '=' leaves two bytes in the group, and two leave one.
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
  }
  return out;
}

}  // namespace rt

// Key codes: the classic desktop numbers (A = 65, SPACE = 32, ENTER = 13,
// LEFT = 37, ...) as constants, and the table of their names, by which level
// data binds keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rt {

// A namespace-like struct: it has no instance data, just constants and static lookups. The numbers
// identify keys, not characters. Letters and the main digits happen to equal the ASCII codes of
// 'A' to 'Z' and '0' to '9', but lower-case letters do not carry over: 'a' is 97, which here is
// NUMPAD_1, and 'p' is 112, which is F1. A new constant also needs an entry in the table in
// keyboard.cpp.
struct Keyboard {
  static constexpr uint32_t A = 65;
  static constexpr uint32_t B = 66;
  static constexpr uint32_t C = 67;
  static constexpr uint32_t D = 68;
  static constexpr uint32_t E = 69;
  static constexpr uint32_t F = 70;
  static constexpr uint32_t G = 71;
  static constexpr uint32_t H = 72;
  static constexpr uint32_t I = 73;
  static constexpr uint32_t J = 74;
  static constexpr uint32_t K = 75;
  static constexpr uint32_t L = 76;
  static constexpr uint32_t M = 77;
  static constexpr uint32_t N = 78;
  static constexpr uint32_t O = 79;
  static constexpr uint32_t P = 80;
  static constexpr uint32_t Q = 81;
  static constexpr uint32_t R = 82;
  static constexpr uint32_t S = 83;
  static constexpr uint32_t T = 84;
  static constexpr uint32_t U = 85;
  static constexpr uint32_t V = 86;
  static constexpr uint32_t W = 87;
  static constexpr uint32_t X = 88;
  static constexpr uint32_t Y = 89;
  static constexpr uint32_t Z = 90;
  // The main digit row, separate from the number pad: the digit n is 48 + n here and 96 + n there,
  // so 5 is either 53 or 101. Code that accepts a digit from both places must test both ranges.
  static constexpr uint32_t NUMBER_0 = 48;
  static constexpr uint32_t NUMBER_1 = 49;
  static constexpr uint32_t NUMBER_2 = 50;
  static constexpr uint32_t NUMBER_3 = 51;
  static constexpr uint32_t NUMBER_4 = 52;
  static constexpr uint32_t NUMBER_5 = 53;
  static constexpr uint32_t NUMBER_6 = 54;
  static constexpr uint32_t NUMBER_7 = 55;
  static constexpr uint32_t NUMBER_8 = 56;
  static constexpr uint32_t NUMBER_9 = 57;
  static constexpr uint32_t NUMPAD_0 = 96;
  static constexpr uint32_t NUMPAD_1 = 97;
  static constexpr uint32_t NUMPAD_2 = 98;
  static constexpr uint32_t NUMPAD_3 = 99;
  static constexpr uint32_t NUMPAD_4 = 100;
  static constexpr uint32_t NUMPAD_5 = 101;
  static constexpr uint32_t NUMPAD_6 = 102;
  static constexpr uint32_t NUMPAD_7 = 103;
  static constexpr uint32_t NUMPAD_8 = 104;
  static constexpr uint32_t NUMPAD_9 = 105;
  static constexpr uint32_t NUMPAD_MULTIPLY = 106;
  static constexpr uint32_t NUMPAD_ADD = 107;
  // Differs from ENTER (13), so a binding to one does not cover the other.
  static constexpr uint32_t NUMPAD_ENTER = 108;
  static constexpr uint32_t NUMPAD_SUBTRACT = 109;
  static constexpr uint32_t NUMPAD_DECIMAL = 110;
  static constexpr uint32_t NUMPAD_DIVIDE = 111;
  // Consecutive codes: Fn is 111 + n, so F12 is 123.
  static constexpr uint32_t F1 = 112;
  static constexpr uint32_t F2 = 113;
  static constexpr uint32_t F3 = 114;
  static constexpr uint32_t F4 = 115;
  static constexpr uint32_t F5 = 116;
  static constexpr uint32_t F6 = 117;
  static constexpr uint32_t F7 = 118;
  static constexpr uint32_t F8 = 119;
  static constexpr uint32_t F9 = 120;
  static constexpr uint32_t F10 = 121;
  static constexpr uint32_t F11 = 122;
  static constexpr uint32_t F12 = 123;
  static constexpr uint32_t F13 = 124;
  static constexpr uint32_t F14 = 125;
  static constexpr uint32_t F15 = 126;
  static constexpr uint32_t BACKSPACE = 8;
  static constexpr uint32_t TAB = 9;
  static constexpr uint32_t ENTER = 13;
  static constexpr uint32_t COMMAND = 15;
  static constexpr uint32_t SHIFT = 16;
  static constexpr uint32_t CONTROL = 17;
  static constexpr uint32_t ALTERNATE = 18;
  static constexpr uint32_t PAUSE = 19;
  static constexpr uint32_t CAPS_LOCK = 20;
  static constexpr uint32_t ESCAPE = 27;
  static constexpr uint32_t SPACE = 32;
  static constexpr uint32_t PAGE_UP = 33;
  static constexpr uint32_t PAGE_DOWN = 34;
  static constexpr uint32_t END = 35;
  static constexpr uint32_t HOME = 36;
  // The arrows run left, up, right, down from 37 to 40, so code - 37 gives a direction index from
  // 0 to 3 in that order.
  static constexpr uint32_t LEFT = 37;
  static constexpr uint32_t UP = 38;
  static constexpr uint32_t RIGHT = 39;
  static constexpr uint32_t DOWN = 40;
  static constexpr uint32_t INSERT = 45;
  // As a character code 46 would be the full stop; that key is PERIOD, 190.
  static constexpr uint32_t DELETE = 46;
  static constexpr uint32_t NUM_LOCK = 144;
  static constexpr uint32_t SCROLL_LOCK = 145;
  // Punctuation keys have codes far from their characters: COMMA is 188, while ',' is 44 in ASCII.
  // The codes run to 192 and go on at 219, so they cannot be tested as one range.
  static constexpr uint32_t SEMICOLON = 186;
  static constexpr uint32_t EQUAL = 187;
  static constexpr uint32_t COMMA = 188;
  static constexpr uint32_t MINUS = 189;
  static constexpr uint32_t PERIOD = 190;
  static constexpr uint32_t SLASH = 191;
  static constexpr uint32_t BACKQUOTE = 192;
  static constexpr uint32_t LEFTBRACKET = 219;
  static constexpr uint32_t BACKSLASH = 220;
  static constexpr uint32_t RIGHTBRACKET = 221;
  static constexpr uint32_t QUOTE = 222;

  // One row of the name table. The name is a view that does not own its text; the table's rows
  // point at string literals.
  struct Entry {
    std::string_view name;
    uint32_t code;
  };
  // Every constant above, by name.
  static std::span<const Entry> table();
  // The code of a constant name spelled exactly as above; none otherwise.
  static std::optional<uint32_t> codeByName(std::string_view name);
  // The name of a code, empty when the table has none.
  static std::string_view nameOf(uint32_t code);
};

}  // namespace rt

/*
 * Checks the translation of SDL key symbols into desktop key codes and typed characters. A table
 * covers chosen keys of every group through both functions, and a sweep then compares all letters
 * and digits with the Keyboard constants.
 */
#include "runtime/backend/keymap.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include "runtime/display/keyboard.h"

namespace {

// A keyCode of 0 means the key has no desktop code, and a typed value of 0 that it types nothing.
// shift affects only the character.
struct KeyCase {
  SDL_Keycode sym;
  bool shift;
  int keyCode;
  char32_t typed;
};

TEST(Keymap, SdlKeysMapToDesktopCodesAndCharacters) {
  // Key codes name keys, not characters: shifted 1 stays 49 but types '!', as on a US layout.
  // Keypad 0 has its own code 96 and still types '0', while both Enter keys share 13.
  const KeyCase cases[] = {
      {SDLK_a, false, 65, U'a'},          {SDLK_a, true, 65, U'A'},
      {SDLK_z, false, 90, U'z'},          {SDLK_d, true, 68, U'D'},
      {SDLK_0, false, 48, U'0'},          {SDLK_9, false, 57, U'9'},
      {SDLK_1, true, 49, U'!'},           {SDLK_MINUS, true, 189, U'_'},
      {SDLK_SPACE, false, 32, U' '},      {SDLK_RETURN, false, 13, U'\r'},
      {SDLK_KP_ENTER, false, 13, U'\r'},  {SDLK_BACKSPACE, false, 8, U'\b'},
      {SDLK_TAB, false, 9, U'\t'},        {SDLK_ESCAPE, false, 27, 27},
      {SDLK_DELETE, false, 46, 127},      {SDLK_LSHIFT, false, 16, 0},
      {SDLK_RSHIFT, true, 16, 0},         {SDLK_LCTRL, false, 17, 0},
      {SDLK_RCTRL, false, 17, 0},         {SDLK_LEFT, false, 37, 0},
      {SDLK_UP, false, 38, 0},            {SDLK_RIGHT, false, 39, 0},
      {SDLK_DOWN, false, 40, 0},          {SDLK_F1, false, 112, 0},
      {SDLK_F12, false, 123, 0},          {SDLK_F15, false, 126, 0},
      {SDLK_KP_0, false, 96, U'0'},       {SDLK_KP_9, false, 105, U'9'},
      {SDLK_KP_PLUS, false, 107, U'+'},   {SDLK_KP_DIVIDE, false, 111, U'/'},
      {SDLK_SEMICOLON, false, 186, U';'}, {SDLK_QUOTE, true, 222, U'"'},
      {SDLK_BACKQUOTE, false, 192, U'`'}, {SDLK_PAGEDOWN, false, 34, 0},
      {SDLK_HOME, false, 36, 0},          {SDLK_INSERT, false, 45, 0},
      {SDLK_APPLICATION, false, 0, 0},    {SDLK_VOLUMEUP, false, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym));
    EXPECT_EQ(rt::desktopKeyCode(c.sym), c.keyCode);
    // Compared as plain numbers, so a mismatch on a control character prints readably.
    EXPECT_EQ(static_cast<std::uint32_t>(rt::typedCharacter(c.sym, c.shift)),
              static_cast<std::uint32_t>(c.typed));
  }
}

TEST(Keymap, EveryLetterAndDigitIsItsUpperCaseCode) {
  // Relies on SDL's letter symbols being consecutive: SDLK_a + 3 is SDLK_d and must give A + 3 =
  // 68.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(rt::desktopKeyCode(SDLK_a + i), static_cast<int>(rt::Keyboard::A) + i);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rt::desktopKeyCode(SDLK_0 + i), static_cast<int>(rt::Keyboard::NUMBER_0) + i);
}

}  // namespace

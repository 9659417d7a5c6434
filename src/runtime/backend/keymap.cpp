/*
 * Translates an SDL keycode into a desktop key code and into the character it types. Both
 * functions are lookups over ranges and constant tables, without state, and return 0 when nothing
 * matches. They share keypadDigit but are otherwise independent, so a key added to one is not
 * thereby known to the other.
 */
#include "runtime/backend/keymap.h"

#include <cstring>

#include "runtime/display/keyboard.h"

namespace rt {
namespace {

struct KeyPair {
  SDL_Keycode sym;
  int code;
};

// Keys whose SDL code is not simply their character.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, Keyboard::BACKSPACE},  {SDLK_TAB, Keyboard::TAB},
    {SDLK_RETURN, Keyboard::ENTER},         {SDLK_RETURN2, Keyboard::ENTER},
    {SDLK_KP_ENTER, Keyboard::ENTER},  // desktop events report the keypad's Enter as Enter
    {SDLK_LSHIFT, Keyboard::SHIFT},         {SDLK_RSHIFT, Keyboard::SHIFT},
    {SDLK_LCTRL, Keyboard::CONTROL},        {SDLK_RCTRL, Keyboard::CONTROL},
    {SDLK_LALT, Keyboard::ALTERNATE},       {SDLK_RALT, Keyboard::ALTERNATE},
    {SDLK_PAUSE, Keyboard::PAUSE},          {SDLK_CAPSLOCK, Keyboard::CAPS_LOCK},
    {SDLK_ESCAPE, Keyboard::ESCAPE},        {SDLK_SPACE, Keyboard::SPACE},
    {SDLK_PAGEUP, Keyboard::PAGE_UP},        {SDLK_PAGEDOWN, Keyboard::PAGE_DOWN},
    {SDLK_END, Keyboard::END},              {SDLK_HOME, Keyboard::HOME},
    {SDLK_LEFT, Keyboard::LEFT},            {SDLK_UP, Keyboard::UP},
    {SDLK_RIGHT, Keyboard::RIGHT},          {SDLK_DOWN, Keyboard::DOWN},
    {SDLK_INSERT, Keyboard::INSERT},        {SDLK_DELETE, Keyboard::DELETE},
    {SDLK_KP_MULTIPLY, Keyboard::NUMPAD_MULTIPLY}, {SDLK_KP_PLUS, Keyboard::NUMPAD_ADD},
    {SDLK_KP_MINUS, Keyboard::NUMPAD_SUBTRACT},    {SDLK_KP_PERIOD, Keyboard::NUMPAD_DECIMAL},
    {SDLK_KP_DIVIDE, Keyboard::NUMPAD_DIVIDE},
    {SDLK_NUMLOCKCLEAR, Keyboard::NUM_LOCK}, {SDLK_SCROLLLOCK, Keyboard::SCROLL_LOCK},
    {SDLK_SEMICOLON, Keyboard::SEMICOLON},  {SDLK_EQUALS, Keyboard::EQUAL},
    {SDLK_COMMA, Keyboard::COMMA},          {SDLK_MINUS, Keyboard::MINUS},
    {SDLK_PERIOD, Keyboard::PERIOD},        {SDLK_SLASH, Keyboard::SLASH},
    {SDLK_BACKQUOTE, Keyboard::BACKQUOTE},  {SDLK_LEFTBRACKET, Keyboard::LEFTBRACKET},
    {SDLK_BACKSLASH, Keyboard::BACKSLASH},  {SDLK_RIGHTBRACKET, Keyboard::RIGHTBRACKET},
    {SDLK_QUOTE, Keyboard::QUOTE},
};

// The index is the digit. SDL numbers the keypad 1 to 9 and then 0, so subtracting SDLK_KP_0 would
// not give it.
constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// Kept in order because the index is added to Keyboard::F1. A table is needed since SDL's code for
// F13 does not follow the one for F12.
constexpr SDL_Keycode kFunctionKeys[] = {SDLK_F1,  SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,
                                         SDLK_F6,  SDLK_F7,  SDLK_F8,  SDLK_F9,  SDLK_F10,
                                         SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15};

int keypadDigit(SDL_Keycode sym) {
  for (int i = 0; i < 10; ++i) {
    if (kKeypadDigits[i] == sym) return i;
  }
  return -1;
}

}  // namespace

int desktopKeyCode(SDL_Keycode sym) {
  // SDL's letter codes are the lower-case ASCII characters, so SDLK_c gives Keyboard::A + 2.
  if (sym >= SDLK_a && sym <= SDLK_z) return Keyboard::A + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return Keyboard::NUMBER_0 + (sym - SDLK_0);
  if (int digit = keypadDigit(sym); digit >= 0) return Keyboard::NUMPAD_0 + digit;
  // The bound must match the length of kFunctionKeys.
  for (int i = 0; i < 15; ++i) {
    if (kFunctionKeys[i] == sym) return Keyboard::F1 + i;
  }
  for (const KeyPair& key : kNamedKeys) {
    if (key.sym == sym) return key.code;
  }
  return 0;
}

char32_t typedCharacter(SDL_Keycode sym, bool shift) {
  // These keys must be handled before the printable range check below, which would return 0 for
  // them: Enter, Tab and Escape lie under 32, Delete is 127 and keypad codes are far above 126.
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return U'\r';
    case SDLK_BACKSPACE: return U'\b';
    case SDLK_TAB: return U'\t';
    case SDLK_ESCAPE: return 27;
    case SDLK_DELETE: return 127;
    case SDLK_KP_MULTIPLY: return U'*';
    case SDLK_KP_PLUS: return U'+';
    case SDLK_KP_MINUS: return U'-';
    case SDLK_KP_PERIOD: return U'.';
    case SDLK_KP_DIVIDE: return U'/';
    default: break;
  }
  // Runs before shift is looked at, so keypad digits type the same with and without it.
  if (int digit = keypadDigit(sym); digit >= 0) return U'0' + digit;
  if (sym >= SDLK_a && sym <= SDLK_z) return shift ? U'A' + (sym - SDLK_a) : static_cast<char32_t>(sym);
  // Past this point sym is one printable ASCII character, which makes the cast to char for strchr
  // lossless.
  if (sym < 32 || sym > 126) return 0;
  if (!shift) return static_cast<char32_t>(sym);
  // The two strings pair up by position and must stay equally long: '1' at index 0 becomes '!',
  // and '/' at index 19 becomes '?'.
  static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
  static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (const char* at = std::strchr(kPlain, static_cast<char>(sym)); at != nullptr && *at != '\0') {
    return static_cast<char32_t>(kShifted[at - kPlain]);
  }
  // Characters without a pair, such as the space, ignore Shift.
  return static_cast<char32_t>(sym);
}

}  // namespace rt

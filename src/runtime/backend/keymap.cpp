#include "runtime/backend/keymap.h"

#include <cstring>

#include "runtime/host.h"

namespace rt {
namespace {

struct KeyPair {
  SDL_Keycode sym;
  int code;
};

// Keys whose SDL code is not simply their character.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, keys::backspace},  {SDLK_TAB, keys::tab},
    {SDLK_RETURN, keys::enter},         {SDLK_RETURN2, keys::enter},
    {SDLK_KP_ENTER, keys::enter},  // desktop events report the keypad's Enter as Enter
    {SDLK_LSHIFT, keys::shift},         {SDLK_RSHIFT, keys::shift},
    {SDLK_LCTRL, keys::control},        {SDLK_RCTRL, keys::control},
    {SDLK_LALT, keys::alternate},       {SDLK_RALT, keys::alternate},
    {SDLK_PAUSE, keys::pause},          {SDLK_CAPSLOCK, keys::capsLock},
    {SDLK_ESCAPE, keys::escape},        {SDLK_SPACE, keys::space},
    {SDLK_PAGEUP, keys::pageUp},        {SDLK_PAGEDOWN, keys::pageDown},
    {SDLK_END, keys::end},              {SDLK_HOME, keys::home},
    {SDLK_LEFT, keys::left},            {SDLK_UP, keys::up},
    {SDLK_RIGHT, keys::right},          {SDLK_DOWN, keys::down},
    {SDLK_INSERT, keys::insert},        {SDLK_DELETE, keys::del},
    {SDLK_KP_MULTIPLY, keys::numpadMultiply}, {SDLK_KP_PLUS, keys::numpadAdd},
    {SDLK_KP_MINUS, keys::numpadSubtract},    {SDLK_KP_PERIOD, keys::numpadDecimal},
    {SDLK_KP_DIVIDE, keys::numpadDivide},
    {SDLK_NUMLOCKCLEAR, keys::numLock}, {SDLK_SCROLLLOCK, keys::scrollLock},
    {SDLK_SEMICOLON, keys::semicolon},  {SDLK_EQUALS, keys::equal},
    {SDLK_COMMA, keys::comma},          {SDLK_MINUS, keys::minus},
    {SDLK_PERIOD, keys::period},        {SDLK_SLASH, keys::slash},
    {SDLK_BACKQUOTE, keys::backquote},  {SDLK_LEFTBRACKET, keys::leftBracket},
    {SDLK_BACKSLASH, keys::backslash},  {SDLK_RIGHTBRACKET, keys::rightBracket},
    {SDLK_QUOTE, keys::quote},
};

constexpr SDL_Keycode kKeypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                         SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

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
  if (sym >= SDLK_a && sym <= SDLK_z) return keys::a + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return keys::number0 + (sym - SDLK_0);
  if (int digit = keypadDigit(sym); digit >= 0) return keys::numpad0 + digit;
  for (int i = 0; i < 15; ++i) {
    if (kFunctionKeys[i] == sym) return keys::f1 + i;
  }
  for (const KeyPair& key : kNamedKeys) {
    if (key.sym == sym) return key.code;
  }
  return 0;
}

char32_t typedCharacter(SDL_Keycode sym, bool shift) {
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
  if (int digit = keypadDigit(sym); digit >= 0) return U'0' + digit;
  if (sym >= SDLK_a && sym <= SDLK_z) return shift ? U'A' + (sym - SDLK_a) : static_cast<char32_t>(sym);
  if (sym < 32 || sym > 126) return 0;
  if (!shift) return static_cast<char32_t>(sym);
  static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
  static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (const char* at = std::strchr(kPlain, static_cast<char>(sym)); at != nullptr && *at != '\0') {
    return static_cast<char32_t>(kShifted[at - kPlain]);
  }
  return static_cast<char32_t>(sym);
}

}  // namespace rt

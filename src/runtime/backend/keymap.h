// SDL keys to the classic desktop key codes of rt::Keyboard (runtime/display/keyboard.h).
#pragma once

#include <SDL2/SDL_keycode.h>

namespace rt {

// The desktop key code of an SDL key, or 0 for a key that has none.
int desktopKeyCode(SDL_Keycode sym);

// The character the key types with the given Shift state, or 0. Shifted
// symbols follow the US layout, the one SDL's key names assume.
char32_t typedCharacter(SDL_Keycode sym, bool shift);

}  // namespace rt

/*
 * Holds the table that pairs each key constant's name with its code, and the lookups that read it
 * in both directions. Both lookups walk the table from the front and return the first match, so
 * they share one source and cannot disagree. The table is constant and built at compile time, so
 * no setup call is needed and lookups change no state.
 */
#include "runtime/display/keyboard.h"

#include <array>

namespace rt {

namespace {

// Entries follow the order of the constants in the header. A constant added there has to be added
// here by hand, or it will work in code but stay unknown to lookups by name and by code. The array
// takes its length from the list, so no count needs changing. Each name must be spelled like its
// constant, since nothing ties the string to the value beside it.
constexpr std::array kTable{
    Keyboard::Entry{"A", Keyboard::A},
    Keyboard::Entry{"B", Keyboard::B},
    Keyboard::Entry{"C", Keyboard::C},
    Keyboard::Entry{"D", Keyboard::D},
    Keyboard::Entry{"E", Keyboard::E},
    Keyboard::Entry{"F", Keyboard::F},
    Keyboard::Entry{"G", Keyboard::G},
    Keyboard::Entry{"H", Keyboard::H},
    Keyboard::Entry{"I", Keyboard::I},
    Keyboard::Entry{"J", Keyboard::J},
    Keyboard::Entry{"K", Keyboard::K},
    Keyboard::Entry{"L", Keyboard::L},
    Keyboard::Entry{"M", Keyboard::M},
    Keyboard::Entry{"N", Keyboard::N},
    Keyboard::Entry{"O", Keyboard::O},
    Keyboard::Entry{"P", Keyboard::P},
    Keyboard::Entry{"Q", Keyboard::Q},
    Keyboard::Entry{"R", Keyboard::R},
    Keyboard::Entry{"S", Keyboard::S},
    Keyboard::Entry{"T", Keyboard::T},
    Keyboard::Entry{"U", Keyboard::U},
    Keyboard::Entry{"V", Keyboard::V},
    Keyboard::Entry{"W", Keyboard::W},
    Keyboard::Entry{"X", Keyboard::X},
    Keyboard::Entry{"Y", Keyboard::Y},
    Keyboard::Entry{"Z", Keyboard::Z},
    Keyboard::Entry{"NUMBER_0", Keyboard::NUMBER_0},
    Keyboard::Entry{"NUMBER_1", Keyboard::NUMBER_1},
    Keyboard::Entry{"NUMBER_2", Keyboard::NUMBER_2},
    Keyboard::Entry{"NUMBER_3", Keyboard::NUMBER_3},
    Keyboard::Entry{"NUMBER_4", Keyboard::NUMBER_4},
    Keyboard::Entry{"NUMBER_5", Keyboard::NUMBER_5},
    Keyboard::Entry{"NUMBER_6", Keyboard::NUMBER_6},
    Keyboard::Entry{"NUMBER_7", Keyboard::NUMBER_7},
    Keyboard::Entry{"NUMBER_8", Keyboard::NUMBER_8},
    Keyboard::Entry{"NUMBER_9", Keyboard::NUMBER_9},
    Keyboard::Entry{"NUMPAD_0", Keyboard::NUMPAD_0},
    Keyboard::Entry{"NUMPAD_1", Keyboard::NUMPAD_1},
    Keyboard::Entry{"NUMPAD_2", Keyboard::NUMPAD_2},
    Keyboard::Entry{"NUMPAD_3", Keyboard::NUMPAD_3},
    Keyboard::Entry{"NUMPAD_4", Keyboard::NUMPAD_4},
    Keyboard::Entry{"NUMPAD_5", Keyboard::NUMPAD_5},
    Keyboard::Entry{"NUMPAD_6", Keyboard::NUMPAD_6},
    Keyboard::Entry{"NUMPAD_7", Keyboard::NUMPAD_7},
    Keyboard::Entry{"NUMPAD_8", Keyboard::NUMPAD_8},
    Keyboard::Entry{"NUMPAD_9", Keyboard::NUMPAD_9},
    Keyboard::Entry{"NUMPAD_MULTIPLY", Keyboard::NUMPAD_MULTIPLY},
    Keyboard::Entry{"NUMPAD_ADD", Keyboard::NUMPAD_ADD},
    Keyboard::Entry{"NUMPAD_ENTER", Keyboard::NUMPAD_ENTER},
    Keyboard::Entry{"NUMPAD_SUBTRACT", Keyboard::NUMPAD_SUBTRACT},
    Keyboard::Entry{"NUMPAD_DECIMAL", Keyboard::NUMPAD_DECIMAL},
    Keyboard::Entry{"NUMPAD_DIVIDE", Keyboard::NUMPAD_DIVIDE},
    Keyboard::Entry{"F1", Keyboard::F1},
    Keyboard::Entry{"F2", Keyboard::F2},
    Keyboard::Entry{"F3", Keyboard::F3},
    Keyboard::Entry{"F4", Keyboard::F4},
    Keyboard::Entry{"F5", Keyboard::F5},
    Keyboard::Entry{"F6", Keyboard::F6},
    Keyboard::Entry{"F7", Keyboard::F7},
    Keyboard::Entry{"F8", Keyboard::F8},
    Keyboard::Entry{"F9", Keyboard::F9},
    Keyboard::Entry{"F10", Keyboard::F10},
    Keyboard::Entry{"F11", Keyboard::F11},
    Keyboard::Entry{"F12", Keyboard::F12},
    Keyboard::Entry{"F13", Keyboard::F13},
    Keyboard::Entry{"F14", Keyboard::F14},
    Keyboard::Entry{"F15", Keyboard::F15},
    Keyboard::Entry{"BACKSPACE", Keyboard::BACKSPACE},
    Keyboard::Entry{"TAB", Keyboard::TAB},
    Keyboard::Entry{"ENTER", Keyboard::ENTER},
    Keyboard::Entry{"COMMAND", Keyboard::COMMAND},
    Keyboard::Entry{"SHIFT", Keyboard::SHIFT},
    Keyboard::Entry{"CONTROL", Keyboard::CONTROL},
    Keyboard::Entry{"ALTERNATE", Keyboard::ALTERNATE},
    Keyboard::Entry{"PAUSE", Keyboard::PAUSE},
    Keyboard::Entry{"CAPS_LOCK", Keyboard::CAPS_LOCK},
    Keyboard::Entry{"ESCAPE", Keyboard::ESCAPE},
    Keyboard::Entry{"SPACE", Keyboard::SPACE},
    Keyboard::Entry{"PAGE_UP", Keyboard::PAGE_UP},
    Keyboard::Entry{"PAGE_DOWN", Keyboard::PAGE_DOWN},
    Keyboard::Entry{"END", Keyboard::END},
    Keyboard::Entry{"HOME", Keyboard::HOME},
    Keyboard::Entry{"LEFT", Keyboard::LEFT},
    Keyboard::Entry{"UP", Keyboard::UP},
    Keyboard::Entry{"RIGHT", Keyboard::RIGHT},
    Keyboard::Entry{"DOWN", Keyboard::DOWN},
    Keyboard::Entry{"INSERT", Keyboard::INSERT},
    Keyboard::Entry{"DELETE", Keyboard::DELETE},
    Keyboard::Entry{"NUM_LOCK", Keyboard::NUM_LOCK},
    Keyboard::Entry{"SCROLL_LOCK", Keyboard::SCROLL_LOCK},
    Keyboard::Entry{"SEMICOLON", Keyboard::SEMICOLON},
    Keyboard::Entry{"EQUAL", Keyboard::EQUAL},
    Keyboard::Entry{"COMMA", Keyboard::COMMA},
    Keyboard::Entry{"MINUS", Keyboard::MINUS},
    Keyboard::Entry{"PERIOD", Keyboard::PERIOD},
    Keyboard::Entry{"SLASH", Keyboard::SLASH},
    Keyboard::Entry{"BACKQUOTE", Keyboard::BACKQUOTE},
    Keyboard::Entry{"LEFTBRACKET", Keyboard::LEFTBRACKET},
    Keyboard::Entry{"BACKSLASH", Keyboard::BACKSLASH},
    Keyboard::Entry{"RIGHTBRACKET", Keyboard::RIGHTBRACKET},
    Keyboard::Entry{"QUOTE", Keyboard::QUOTE},
};

}  // namespace

// The span points into the constant array, which lives as long as the program, so callers may hold
// on to it and to the names inside.
std::span<const Keyboard::Entry> Keyboard::table() { return kTable; }

// Compares whole names, case included: "SPACE" gives 32, while "space" gives nothing. Digits go by
// their constant's name, so "NUMBER_1" gives 49 and "1" is not found. The walk is linear, which
// suits binding keys better than a lookup repeated many times a frame.
std::optional<uint32_t> Keyboard::codeByName(std::string_view name) {
  for (const Entry& e : kTable)
    if (e.name == name) return e.code;
  // An empty optional rather than a reserved number, so a caller can tell an unknown name from a
  // real code.
  return std::nullopt;
}

// The reverse of codeByName: 13 gives "ENTER" and 108 gives "NUMPAD_ENTER". The codes in the table
// are distinct, so the first match is the sole one; if two constants ever shared a code, the
// earlier entry would win. The returned view refers to a string literal and stays valid after the
// call.
std::string_view Keyboard::nameOf(uint32_t code) {
  for (const Entry& e : kTable)
    if (e.code == code) return e.name;
  return {};
}

}  // namespace rt

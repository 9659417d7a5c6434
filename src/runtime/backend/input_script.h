// Replayable input: a plain-text script of timed pointer, key and focus
// events, one a line, read by --input and written by --record.
//
//   # a comment; blank lines are ignored
//   120 down 320 240          pointer pressed at stage pixel (320, 240)
//   121 move 331.5 240        pointer moved
//   122 up 331.5 240          pointer released
//   130 keydown shift+Left    key pressed (SDL key name; shift+ and ctrl+ prefixes)
//   131 keyup Left
//   200 focus lost            the window lost the input focus (or: focus gained)
//   300 quit                  the program ends before running this frame
//
// The number is the frame (counted from 0) at whose start the event is
// delivered; frames never go backwards. Coordinates are stage pixels.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/host.h"

namespace rt {

// The last frame a script may name: the backend counts the frames run in an
// int, and a headless replay runs one frame past its last event.
inline constexpr int kLastScriptFrame = std::numeric_limits<int>::max() - 1;
// The most a script file may hold: hours of a pointer moving every frame.
inline constexpr std::size_t kMaxInputScriptBytes = std::size_t{64} << 20;

struct InputEvent {
  enum class Type { pointer, key, focus, quit };
  int frame = 0;
  Type type = Type::pointer;
  PointerKind pointer = PointerKind::move;
  double x = 0, y = 0;
  bool down = false;  // key pressed, or focus gained
  SDL_Keycode key = SDLK_UNKNOWN;
  bool shift = false, ctrl = false;
};

struct InputScriptParse {
  std::vector<InputEvent> events;
  // Empty when the whole script was read; else "line N: what is wrong", with
// at most a short excerpt of the line's text.
  std::string error;
};

InputScriptParse parseInputScript(std::string_view text);
// One script line, without its line end; parseInputScript reads it back.
std::string formatInputEvent(const InputEvent& event);

// Hands out the events of a script frame by frame.
class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(std::vector<InputEvent> events = {}) : events_(std::move(events)) {}
  // The events due at the start of `frame` (and any left from before it).
  template <class F>
  void deliver(int frame, F&& each) {
    while (next_ < events_.size() && events_[next_].frame <= frame) each(events_[next_++]);
  }
  bool empty() const { return events_.empty(); }
  int lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

 private:
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace rt

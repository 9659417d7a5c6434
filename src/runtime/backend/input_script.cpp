/*
 * Turns an input script's text into events, and one event back into a line. parseInputScript cuts
 * the text into lines, takes the frame number off each and passes the rest to parseEvent, which
 * branches on the event name. The helpers consume string_views over the caller's text from the
 * front, so the order of the calls decides which word each one reads. Problems travel up as
 * strings, an empty one meaning success, and the first problem ends the parse.
 */
#include "runtime/backend/input_script.h"

#include <SDL2/SDL_keyboard.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace rt {
namespace {

// A carriage return is dropped at the end only, which lets lines ending in CRLF parse like those
// ending in LF.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next blank-separated word of s, taken off its front.
std::string_view word(std::string_view& s) {
  s = trim(s);
  std::size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  std::string_view w = s.substr(0, end);
  s.remove_prefix(end);
  return w;
}

// Text of the line quoted in an error: a few dozen bytes at most, cut at a
// character's start, bytes that are not printable shown as '?'.
std::string excerpt(std::string_view text) {
  constexpr std::size_t kMost = 40;
  std::size_t end = text.size();
  bool cut = false;
  if (end > kMost) {
    // text[end] is the first byte left out. While it is a UTF-8 continuation byte the cut moves
    // back: a two-byte character at bytes 39 and 40 moves end from 40 to 39 and is dropped whole.
    end = kMost;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    cut = true;
  }
  std::string out;
  for (char c : text.substr(0, end)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return cut ? out + "..." : out;
}

std::string quoted(std::string_view text) { return "\"" + excerpt(text) + "\""; }

// A frame number: digits only, up to the last frame a script may name.
enum class Frame { ok, notANumber, tooLate };
Frame frameNumber(std::string_view text, int& out) {
  // The digit test comes first because from_chars would accept a leading minus sign.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return Frame::notANumber;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits too many for a long long still form a number, so they count as too late, not as
  // malformed. The limit check also makes the narrowing to int below lossless.
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && value > kLastScriptFrame)) return Frame::tooLate;
  if (ec != std::errc() || ptr != text.data() + text.size()) return Frame::notANumber;
  out = static_cast<int>(value);
  return Frame::ok;
}

// Floating-point from_chars is missing from the browser's library: strtod,
// in the C locale the programs never leave.
bool number(std::string_view text, double& out) {
  if (text.empty() || text.size() > 64) return false;
  // strtod needs a terminated string, which a view into the script is not. Comparing end with the
  // copy's end refuses trailing text, as in "12px".
  const std::string copy(text);
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

// The shortest text that reads back as the same number.
std::string shortest(double v) {
  char buffer[32];
  // Whole numbers are printed in full, since the loop below would turn 100 into "1e+02".
  if (v == std::floor(v) && std::abs(v) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return buffer;
  }
  // Seventeen significant digits are enough for any finite double, so the loop ends on an exact
  // text at the latest there; 331.5 stops at four digits.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    if (std::strtod(buffer, nullptr) == v) break;
  }
  return buffer;
}

// Reads the line's event after its frame number; returns what is wrong, or "".
std::string parseEvent(std::string_view rest, InputEvent& e) {
  const std::string_view name = word(rest);
  if (name == "down" || name == "move" || name == "up") {
    e.type = InputEvent::Type::pointer;
    e.pointer = name == "down" ? PointerKind::down : name == "up" ? PointerKind::up : PointerKind::move;
    // Evaluation of || runs left to right and each word call shortens rest, so X is read before Y.
    // The isfinite tests are needed because strtod accepts "inf" and "nan".
    if (!number(word(rest), e.x) || !number(word(rest), e.y) || !std::isfinite(e.x) || !std::isfinite(e.y))
      return std::string(name) + " needs the stage coordinates X Y";
    if (!trim(rest).empty()) return "unexpected " + quoted(trim(rest)) + " after the coordinates";
    return "";
  }
  if (name == "keydown" || name == "keyup") {
    e.type = InputEvent::Type::key;
    e.down = name == "keydown";
    // The key takes the whole remainder, not one word, because SDL key names can contain blanks,
    // such as "Left Shift".
    std::string_view key = trim(rest);
    // Repeats until no prefix matches, so the prefixes may come in either order: "ctrl+shift+Left"
    // loses "ctrl+" in the first pass and "shift+" in the second. A prefix is removed only when
    // something follows it.
    for (bool more = true; more;) {
      more = false;
      for (auto [prefix, flag] : {std::pair{std::string_view("shift+"), &e.shift}, {std::string_view("ctrl+"), &e.ctrl}})
        if (key.size() > prefix.size() && key.substr(0, prefix.size()) == prefix) {
          *flag = true;
          key.remove_prefix(prefix.size());
          more = true;
        }
    }
    if (key.empty()) return std::string(name) + " needs a key name";
    e.key = SDL_GetKeyFromName(std::string(key).c_str());
    if (e.key == SDLK_UNKNOWN) return "unknown key " + quoted(key);
    return "";
  }
  if (name == "focus") {
    e.type = InputEvent::Type::focus;
    const std::string_view state = word(rest);
    if ((state != "lost" && state != "gained") || !trim(rest).empty()) return "focus needs \"lost\" or \"gained\"";
    e.down = state == "gained";
    return "";
  }
  if (name == "quit") {
    e.type = InputEvent::Type::quit;
    if (!trim(rest).empty()) return "quit takes nothing after it";
    return "";
  }
  if (name.empty()) return "an event is missing after the frame number";
  return "unknown event " + quoted(name);
}

}  // namespace

InputScriptParse parseInputScript(std::string_view text) {
  InputScriptParse out;
  int lineNumber = 0;
  int lastFrame = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // Without a final newline, the remaining text is the last line, and emptying the view ends the
    // loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    // Clears the events already read, so a failed parse never returns part of a script.
    auto fail = [&](const std::string& what) {
      out.events.clear();
      out.error = "line " + std::to_string(lineNumber) + ": " + what;
      return out;
    };
    InputEvent e;
    const std::string_view frame = word(line);
    switch (frameNumber(frame, e.frame)) {
      case Frame::ok: break;
      case Frame::notANumber: return fail("a line starts with its frame number, 0 or more");
      case Frame::tooLate:
        return fail("frame " + excerpt(frame) + " is past the last frame a script can reach, " +
                    std::to_string(kLastScriptFrame));
    }
    // Equal frames are allowed and keep their order in the script. InputScriptPlayer::deliver
    // relies on this sorting, as it stops at the first event later than its frame.
    if (e.frame < lastFrame) return fail("frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame));
    if (const std::string problem = parseEvent(line, e); !problem.empty()) return fail(problem);
    lastFrame = e.frame;
    out.events.push_back(e);
  }
  return out;
}

std::string formatInputEvent(const InputEvent& e) {
  std::string line = std::to_string(e.frame) + " ";
  switch (e.type) {
    case InputEvent::Type::pointer:
      line += e.pointer == PointerKind::down ? "down " : e.pointer == PointerKind::up ? "up " : "move ";
      line += shortest(e.x) + " " + shortest(e.y);
      break;
    case InputEvent::Type::key:
      line += e.down ? "keydown " : "keyup ";
      if (e.shift) line += "shift+";
      if (e.ctrl) line += "ctrl+";
      line += SDL_GetKeyName(e.key);
      break;
    case InputEvent::Type::focus:
      line += e.down ? "focus gained" : "focus lost";
      break;
    case InputEvent::Type::quit:
      line += "quit";
      break;
  }
  return line;
}

}  // namespace rt

/*
 * Sends each diagnostic line to one replaceable sink, which starts as the platform's default
 * output. TraceCapture swaps the sink and puts the former one back, so nested captures must end in
 * reverse order. RepeatTrace sits in front of the sink and holds back repeats of its last line.
 */
#include "runtime/trace.h"

#include <cstdio>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace rt {
namespace {

void defaultSink(std::string_view line) {
#ifdef __EMSCRIPTEN__
  // Errors show as the console's errors, so that the page's tests see them.
  std::string text(line);
  if (line.starts_with("error: "))
    EM_ASM({ console.error(UTF8ToString($0)); }, text.c_str());
  else
    EM_ASM({ console.log(UTF8ToString($0)); }, text.c_str());
#else
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
#endif
}

TraceSink& currentSink() {
  static TraceSink sink = defaultSink;
  return sink;
}

}  // namespace

void trace(std::string_view line) { currentSink()(line); }

TraceSink setTraceSink(TraceSink sink) {
  TraceSink previous = std::move(currentSink());
  currentSink() = sink ? std::move(sink) : TraceSink(defaultSink);
  return previous;
}

void RepeatTrace::trace(std::string_view line) {
  if (!last_.empty() && line == last_) {
    ++repeats_;
    bool power = true;
    // Dividing down to 1 leaves power true just for powers of ten: 100 goes 100, 10, 1, while 120
    // fails at 12.
    for (long long n = repeats_; n > 1; n /= 10) power = power && n % 10 == 0;
    if (power && repeats_ >= 10) rt::trace("(the line above repeated " + std::to_string(repeats_) + " times so far)");
    return;
  }
  // The old line's total must come out before the new line.
  settle();
  last_ = line;
  rt::trace(line);
}

void RepeatTrace::settle() {
  if (repeats_ > 0) rt::trace("(the line above repeated " + std::to_string(repeats_) + " times in all)");
  last_.clear();
  repeats_ = 0;
}

TraceCapture::TraceCapture() {
  previous_ = setTraceSink([this](std::string_view line) { lines_.emplace_back(line); });
}

TraceCapture::~TraceCapture() { setTraceSink(std::move(previous_)); }

}  // namespace rt

#include "runtime/trace.h"

#include <cstdio>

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

TraceCapture::TraceCapture() {
  previous_ = setTraceSink([this](std::string_view line) { lines_.emplace_back(line); });
}

TraceCapture::~TraceCapture() { setTraceSink(std::move(previous_)); }

}  // namespace rt

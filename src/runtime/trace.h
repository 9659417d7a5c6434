// The debug trace: every diagnostic of the program goes here and nowhere
// else. Natively it writes to stderr, in the browser to the console (lines
// that begin "error: " as errors); tests install a capturing sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

using TraceSink = std::function<void(std::string_view line)>;

// Writes one line (without its newline) to the current sink.
void trace(std::string_view line);

// Replaces the sink; returns the previous one. An empty sink restores the default.
TraceSink setTraceSink(TraceSink sink);

// Installs a sink for its lifetime and collects every line; for tests.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  TraceSink previous_;
};

// For a line that may come again every frame (an error in a frame handler):
// the first one is traced in full, repeats of the same line are counted, and
// the count is traced when it reaches 10, 100, 1000... and once the line
// stops (settle() on a frame without it, or a different line).
class RepeatTrace {
 public:
  void trace(std::string_view line);
  void settle();

 private:
  std::string last_;
  long long repeats_ = 0;
};

}  // namespace rt

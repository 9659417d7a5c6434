/*
 * Shapes and measures sounds: an envelope, a resonant filter, clean-up of offset and edges, and
 * two level meters. Only the filter keeps state between calls, so each voice needs its own. The
 * clean-up works in place and leaves samples before the given index untouched.
 */
#include "soundgen/synth.h"

#include <algorithm>

namespace soundgen {

double swell(double t, double length, double attack, double release) {
  // Settling both ends first also keeps an attack or release of 0 from dividing. The two must fit
  // in length together, or the level jumps where the attack ends.
  if (t <= 0 || t >= length) return 0;
  if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
  if (t > length - release) return 0.5 - 0.5 * std::cos(kPi * (length - t) / release);
  return 1;
}

double BandPass::run(double x, double hz, double q) {
  const double w = 2 * kPi * std::clamp(hz, 20.0, kRate * 0.45) / kRate;
  const double alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  const double b0 = alpha / a0, b2 = -alpha / a0;
  const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
  const double y = b0 * x + b2 * x2_ - a1 * y1_ - a2 * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void removeDc(Buffer& b, size_t from) {
  if (b.size() <= from + 2) return;
  const double a = std::exp(-2 * kPi * 20.0 / kRate);
  double x1 = 0, y1 = 0;
  for (size_t i = from; i < b.size(); ++i) {
    const double y = b[i] - x1 + a * y1;
    x1 = b[i];
    y1 = y;
    b[i] = static_cast<float>(y);
  }
  double sum = 0;
  for (size_t i = from; i < b.size(); ++i) sum += b[i];
  // A Hann window over the sound carries exactly the mean back out.
  const double n = static_cast<double>(b.size() - from);
  // The window sums to n / 2, hence the 2: a sum of 3 over 600 samples gives scale 0.01, and 0.01
  // * 300 removes 3.
  const double scale = 2 * sum / n;
  for (size_t i = from; i < b.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i - from) / n);
    b[i] = static_cast<float>(b[i] - scale * w);
  }
}

void fadeEdges(Buffer& b, size_t from, double inSeconds, double outSeconds) {
  // from must not exceed the size, or the unsigned difference wraps.
  const size_t in = std::min(samplesFor(inSeconds), b.size() - from);
  for (size_t i = 0; i < in; ++i) b[from + i] *= static_cast<float>(static_cast<double>(i) / in);
  const size_t out = std::min(samplesFor(outSeconds), b.size() - from);
  for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / out);
}

double shortTermLoudness(const Buffer& b) {
  const size_t window = samplesFor(0.05), hop = samplesFor(0.005);
  double best = 0;
  for (size_t start = 0; start < b.size(); start += hop) {
    const size_t end = std::min(b.size(), start + window);
    double sum = 0;
    for (size_t i = start; i < end; ++i) sum += static_cast<double>(b[i]) * b[i];
    // Dividing by the full window counts missing samples as silence: 25 ms at RMS 0.1 reads about
    // 0.071.
    best = std::max(best, sum / static_cast<double>(window));
  }
  return std::sqrt(best);
}

double peak(const Buffer& b) {
  double p = 0;
  for (float v : b) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

}  // namespace soundgen

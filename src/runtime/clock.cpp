/*
 * Elapsed and Unix time read one shared state: the replacement source when one is set, otherwise
 * the steady clock for elapsed time and the system clock for Unix time. The current local date is
 * derived from the Unix reading, so it follows a replacement too. Random numbers come from a
 * separate generator, seeded from both clocks on first use until seedRandom overwrites its state.
 */
#include "runtime/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace rt {
namespace {

using Steady = std::chrono::steady_clock;

struct TimeState {
  Steady::time_point start = Steady::now();
  std::function<double()> source;
  double sourceStart = 0;
};

TimeState& timeState() {
  static TimeState s;
  return s;
}

double systemUnixMs() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

double preciseMillisecondsSinceStart() {
  TimeState& s = timeState();
  if (s.source) return s.source() - s.sourceStart;
  return std::chrono::duration<double, std::milli>(Steady::now() - s.start).count();
}

int64_t millisecondsSinceStart() { return static_cast<int64_t>(std::floor(preciseMillisecondsSinceStart())); }

int64_t unixMilliseconds() {
  TimeState& s = timeState();
  return static_cast<int64_t>(std::floor(s.source ? s.source() : systemUnixMs()));
}

LocalTime localTime() { return localTime(unixMilliseconds()); }

LocalTime localTime(int64_t unixMs) {
  // Rounds down for times before 1970 as well, keeping milliseconds in 0..999: -1 gives second -1
  // and millisecond 999.
  int64_t secs = unixMs >= 0 ? unixMs / 1000 : -((-unixMs + 999) / 1000);
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hours = tm.tm_hour;
  out.minutes = tm.tm_min;
  out.seconds = tm.tm_sec;
  out.milliseconds = static_cast<int>(unixMs - secs * 1000);
  out.weekday = tm.tm_wday;
  return out;
}

void setTimeSource(std::function<double()> unixMs) {
  TimeState& s = timeState();
  s.source = std::move(unixMs);
  if (s.source) {
    s.sourceStart = s.source();
  } else {
    // Without a source the elapsed count restarts from zero here.
    s.start = Steady::now();
  }
}

namespace {

// xoshiro256**: small, fast and the same on every platform, so a seeded
// run repeats natively and in the browser alike.
struct Xoshiro {
  uint64_t s[4];

  static uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  void seed(uint64_t x) {
    // Each call advances x, so the four words differ and even seed 0 avoids the all-zero state,
    // which next() could never leave.
    for (auto& v : s) v = splitmix(x);
  }
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t next() {
    uint64_t result = rotl(s[1] * 5, 7) * 9;
    // Taken before s[1] changes below; the order of these updates determines the sequence.
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

Xoshiro& generator() {
  static Xoshiro g = [] {
    Xoshiro x;
    auto now = static_cast<uint64_t>(Steady::now().time_since_epoch().count());
    x.seed(now ^ static_cast<uint64_t>(systemUnixMs() * 1000.0));
    return x;
  }();
  return g;
}

}  // namespace

// The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and rounding never
// yields 1.
double random() { return static_cast<double>(generator().next() >> 11) * 0x1.0p-53; }

void seedRandom(uint64_t seed) { generator().seed(seed); }

}  // namespace rt

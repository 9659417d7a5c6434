// Time and chance as the program sees them: a millisecond clock from the
// start of the program, Unix time, the local date and time, and a uniform
// random source. Tests and the frame-stepping host replace the time source
// and seed the random source so that runs repeat exactly.
#pragma once

#include <cstdint>
#include <functional>

namespace rt {

// Whole milliseconds since the program started.
int64_t millisecondsSinceStart();
// The same with its fraction, for measuring short spans.
double preciseMillisecondsSinceStart();
// Whole milliseconds of Unix time.
int64_t unixMilliseconds();

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
  int weekday = 4;  // 0 = Sunday
};
// The local date and time now, or at a given Unix time.
LocalTime localTime();
LocalTime localTime(int64_t unixMs);

// Replaces the time source by a function giving Unix milliseconds (the
// host's clock, or a test's); the time since start then counts from the
// source's reading at this call. An empty function restores the system clock.
void setTimeSource(std::function<double()> unixMs);

// A uniform random real from [0, 1).
double random();
// Makes random() repeat the same sequence for the same seed.
void seedRandom(uint64_t seed);

}  // namespace rt

// The start-up class of the program: it brings each edition up to the game
// frame. It also carries the edition switches other layers read and the
// start-up trace of the build flags.
#pragma once

#include <string>
#include <vector>

#include "runtime/clock.h"

class Main {
 public:
  // Android only: bevel filters are turned by -180 degrees before art is
  // rasterised, since the platform there draws them the other way round.
  static constexpr bool add180ToBevelAngles = true;

  // The start-up trace: the start line with the local date and time, one
  // line per build flag, an empty line. Printed once per run when the game
  // is set up.
  static void printStartupInformation();
  static void printStartupInformation(const rt::LocalTime& now);
  static std::vector<std::string> startupInformation(const rt::LocalTime& now);
};

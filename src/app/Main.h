// The start-up class of the program: it brings each edition up to the game
// frame. It also carries the edition switches other layers read and the
// start-up trace of the build flags.
#pragma once

#include <string>
#include <vector>

class Main {
 public:
  // Android only: bevel filters are turned by -180 degrees before art is
  // rasterised, since the platform there draws them the other way round.
  static constexpr bool add180ToBevelAngles = true;

  // Local calendar date and wall-clock time.
  struct LocalTime {
    int year = 1970;
    int month = 1;  // from 1
    int day = 1;
    int hours = 0;  // 0 .. 23
    int minutes = 0;
    int seconds = 0;
  };
  static LocalTime localTimeNow();

  // The start-up trace: the start line, one line per build flag, an empty
  // line. Printed once per run when the game is set up.
  static void printStartupInformation();
  static void printStartupInformation(const LocalTime& now);
  static std::vector<std::string> startupInformation(const LocalTime& now);
};

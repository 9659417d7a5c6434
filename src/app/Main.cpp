/*
 * Builds the start-up trace as a list of lines, then prints it line by line; the time is passed
 * in, so the text can be produced for a chosen moment.
 */
#include "app/Main.h"

#include "build_config.h"
#include "runtime/trace.h"

namespace {

// 7 becomes "07" and 12 stays "12"; a negative number gets no padding.
std::string twoDigits(int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

std::vector<std::string> Main::startupInformation(const rt::LocalTime& now) {
  std::vector<std::string> lines;
  // Two more than the flags, for the start line and the closing empty line.
  lines.reserve(CONFIG::flagNames.size() + 2);
  lines.push_back("Start: Morvanis (" + std::to_string(now.year) + " " + twoDigits(now.month) + " " +
                  twoDigits(now.day) + ", " + twoDigits(now.hours) + ":" + twoDigits(now.minutes) + ":" +
                  twoDigits(now.seconds) + ")");
  for (size_t i = 0; i < CONFIG::flagNames.size(); ++i) {
    lines.push_back("CONFIG::" + std::string(CONFIG::flagNames[i]) + ", " +
                    (CONFIG::flagValues[i] ? "true" : "false"));
  }
  lines.emplace_back();
  return lines;
}

void Main::printStartupInformation(const rt::LocalTime& now) {
  for (const std::string& line : startupInformation(now)) rt::trace(line);
}

void Main::printStartupInformation() { printStartupInformation(rt::localTime()); }

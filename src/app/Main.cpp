#include "app/Main.h"

#include <ctime>

#include "build_config.h"
#include "runtime/trace.h"

namespace {

std::string twoDigits(int v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

Main::LocalTime Main::localTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::vector<std::string> Main::startupInformation(const LocalTime& now) {
  std::vector<std::string> lines;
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

void Main::printStartupInformation(const LocalTime& now) {
  for (const std::string& line : startupInformation(now)) rt::trace(line);
}

void Main::printStartupInformation() { printStartupInformation(localTimeNow()); }

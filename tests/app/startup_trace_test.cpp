// Built once per edition: the expected flag values come from the edition's
// own build settings table below, not from the generated header.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "app/Main.h"
#include "build_config.h"
#include "runtime/trace.h"

namespace {

// The order is part of what is checked: entry i is expected on line i + 1, after the start line.
const std::vector<std::string> kFlagOrder = {
    "develop", "embed",  "editor",   "sound",   "music",  "vzq",          "debugmenu", "gameplaydebug", "showfps",
    "debugdraw", "rennads", "tallyo", "quindle", "android", "ios", "unlocklevels", "preloader", "velgrist"};

// All flags begin as false and only those that are on get named, so a new flag needs an entry in
// kFlagOrder and, if it is on, one here too.
std::map<std::string, bool> expectedFlags() {
  std::map<std::string, bool> flags;
  for (const std::string& f : kFlagOrder) flags[f] = false;
  for (const char* f : {"embed", "sound", "music", "tallyo"}) flags[f] = true;
  if (CONFIG::edition == "web") {
    for (const char* f : {"gameplaydebug", "quindle", "unlocklevels", "preloader"}) flags[f] = true;
  } else {
    // Every edition but web is expected to have android on.
    flags["android"] = true;
  }
  return flags;
}

TEST(StartupTrace, TwentyLinesWithEveryFlagInOrder) {
  rt::TraceCapture capture;
  Main::printStartupInformation({2024, 3, 7, 9, 5, 0, 0, 4});
  const auto& lines = capture.lines();
  // One start line, 18 flags and an empty last line make 20. The check is fatal because the
  // indexing below would run past a shorter list.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "Start: Morvanis (2024 03 07, 09:05:00)");
  auto expected = expectedFlags();
  for (size_t i = 0; i < kFlagOrder.size(); ++i) {
    EXPECT_EQ(lines[i + 1], "CONFIG::" + kFlagOrder[i] + ", " + (expected[kFlagOrder[i]] ? "true" : "false"));
  }
  EXPECT_EQ(lines[19], "");
}

TEST(StartupTrace, EditionSpecificLines) {
  auto lines = Main::startupInformation({});
  bool web = CONFIG::edition == "web";
  EXPECT_EQ(lines[14], web ? "CONFIG::android, false" : "CONFIG::android, true");
  EXPECT_EQ(lines[17], web ? "CONFIG::preloader, true" : "CONFIG::preloader, false");
  EXPECT_EQ(lines[8], web ? "CONFIG::gameplaydebug, true" : "CONFIG::gameplaydebug, false");
}

TEST(StartupTrace, DateAndTimeFields) {
  struct Case {
    rt::LocalTime when;
    const char* line;
  };
  // Months count from 1. Months, days and times are padded to two digits, but the year is printed
  // as it is, and the last two numbers of each row do not show up.
  const Case cases[] = {
      {{2025, 1, 4, 0, 0, 7, 0, 6}, "Start: Morvanis (2025 01 04, 00:00:07)"},
      {{1999, 12, 31, 23, 59, 59, 999, 5}, "Start: Morvanis (1999 12 31, 23:59:59)"},
      {{987, 10, 10, 10, 10, 10, 0, 0}, "Start: Morvanis (987 10 10, 10:10:10)"},
      {{12345, 6, 9, 1, 2, 3, 0, 0}, "Start: Morvanis (12345 06 09, 01:02:03)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Main::startupInformation(c.when)[0], c.line);
}

TEST(StartupTrace, UsesTheLocalTimeNow) {
  rt::setTimeSource([] { return 1700000000000.0; });
  rt::TraceCapture capture;
  Main::printStartupInformation();
  rt::LocalTime now = rt::localTime(1700000000000);
  // The real clock is put back before the first assertion, since a failing ASSERT_EQ leaves the
  // test at once.
  rt::setTimeSource({});
  ASSERT_EQ(capture.lines().size(), 20u);
  EXPECT_EQ(capture.lines()[0], Main::startupInformation(now)[0]);
  // The instant is 22:13:20 UTC on 14 November 2023. The local zone can move it to the 15th and
  // change hours and minutes, but not the seconds.
  EXPECT_TRUE(std::regex_match(capture.lines()[0],
                               std::regex(R"(Start: Morvanis \(2023 11 1[45], \d\d:\d\d:20\))")))
      << capture.lines()[0];
}

}  // namespace

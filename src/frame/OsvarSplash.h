// The publisher-splash table of the Android edition's start-up.
#pragma once

#include <vector>

#include "app/Main.h"

class OsvarSplash {
 public:
  OsvarSplash() = delete;

  static constexpr const char* splash_480x320 = "splash_480x320";
  static constexpr const char* splash_960x640 = "splash_960x640";
  static constexpr const char* splash_1024x768 = "splash_1024x768";
  static constexpr const char* splash_1136x640 = "splash_1136x640";
  static constexpr const char* splash_1334x750 = "splash_1334x750";
  static constexpr const char* splash_2048x1536 = "splash_2048x1536";
  static constexpr const char* splash_2208x1242 = "splash_2208x1242";

  // Built by init, in the order of the maker-logo table.
  static std::vector<Main::SplashSize> splash_sizes;
  static void init();
};

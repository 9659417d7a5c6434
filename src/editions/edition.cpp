// The parts of a program that differ by edition; compiled once per edition.
#include "frame/GameClient.h"
#include "build_config.h"
#include "editions/program.h"
#include "editions/test_pattern.h"

ProgramOptions editionDefaults() {
  ProgramOptions options;
  if constexpr (CONFIG::android) {
    // Stands in for a phone held in landscape: the 1334x750 entry of the
    // start-up screens' size table.
    options.title = "Morvanis (Android edition)";
    options.width = 1334;
    options.height = 750;
    options.windowIsFullScreen = true;
  } else {
    options.title = "Morvanis";
    options.width = 640;
    options.height = 480;
  }
  return options;
}

std::unique_ptr<rt::HostClient> createProgramClient(const ProgramOptions& options) {
  if (!options.testPattern) return std::make_unique<GameClient>(options.width, options.height);
  // Blue for the web flags, green for the Android flags.
  const std::uint32_t background = CONFIG::android ? 0xFF14532D : 0xFF1E3A8A;
  return std::make_unique<TestPatternClient>(options.width, options.height, background);
}

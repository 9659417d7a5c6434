// The menu and play music: one calm loop that runs on without a seam.
#pragma once

#include "soundgen/synth.h"

namespace soundgen {

struct Stereo {
  Buffer left, right;
};

// 16 bars at 80 beats a minute, C major, 48 s. Rendered around a circle:
// every tail that runs past the end sounds again from the start, so the last
// sample leads into the first as any sample into the next.
Stereo renderMusic();

}  // namespace soundgen

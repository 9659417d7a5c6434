// Ogg Vorbis encoding of rendered sounds (libvorbis).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "soundgen/synth.h"

namespace soundgen {

// Encodes one or two channels of equal length at kRate; quality as
// libvorbis takes it (-0.1 .. 1). The stream ends exactly after the last
// sample. Throws std::runtime_error when the encoder refuses the settings.
std::vector<uint8_t> encodeVorbis(const std::vector<const Buffer*>& channels, float quality);

}  // namespace soundgen

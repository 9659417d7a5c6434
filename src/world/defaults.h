// The world's defaults and limits, each with its reason, in one place.
#pragma once

#include <cstddef>

namespace world::defaults {

// Live plus pooled particles of one emitter. Every particle is a batch with
// at least one body in the space, so an emitter without a bound would grow
// the step's cost without end; at this count a frame of a full emitter
// scene still steps well inside its budget.
inline constexpr std::size_t kMaxParticlesPerEmitter = 500;

}  // namespace world::defaults

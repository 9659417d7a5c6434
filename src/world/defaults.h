// The world's defaults and limits, each with its reason, in one place.
#pragma once

#include <cstddef>

namespace world::defaults {

// Live plus pooled particles of one emitter. Every particle is a batch with
// at least one body in the space, so an emitter without a bound would grow
// the step's cost without end; at this count a frame of a full emitter
// scene still steps well inside its budget.
inline constexpr std::size_t kMaxParticlesPerEmitter = 500;

// What one batch (a level, or one spawned world object) may hold. The
// largest built-in level reads 29 records into 29 parts: 15 bodies with 140
// shapes and 13 joints. A level past any of these is refused whole: records
// stacked by the thousand make the engine's broad phase and every step cost
// the square of their number.
// Records read, made into parts or not, so that shared lists cannot make a
// load endless while making nothing; such records cost little (170x).
inline constexpr std::size_t kMaxBatchRecords = 5000;
// Parts of every kind, bodies included (17x the largest level).
inline constexpr std::size_t kMaxBatchParts = 500;
// Engine shapes of the batch's bodies (18x the largest level).
inline constexpr std::size_t kMaxBatchShapes = 2500;
// Joints (19x the largest level).
inline constexpr std::size_t kMaxBatchJoints = 250;

}  // namespace world::defaults

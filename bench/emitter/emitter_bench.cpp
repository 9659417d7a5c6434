// One frame of a level whose emitter stands at its particle cap: the space
// step with every particle body, the emitter's spawning and ageing with the
// pool, and the graphics pass over one animated graphic per particle.
// Target: one frame well under 1 ms natively.
#include <benchmark/benchmark.h>

#include "world/defaults.h"
#include "world_parts/level_records.h"

namespace {

using namespace levelrecords;

// Sparks that live a second, twenty a frame: 1200 would be due, so the
// emitter stands at the cap and recycles every spark that times out. They
// pass through each other (mask 0), as particles do, and fall.
World sparkScene() {
  const Value sparkBody = Value::object({{"collisionGroup", 2}, {"collisionMask", 0}});
  Value settings = Value::object({{"ratePerFrame", 20},
                                  {"removeMode", "timeOut"},
                                  {"timeOutValue", 60},
                                  {"impulseValueY", -2},
                                  {"randomImpulseValueMin", 0.5},
                                  {"randomImpulseValueMax", 2}});
  return World({circle("E", 320, 400, 5, "STATIC"), emitterRecord(settings)},
               {worldObject("spark", {circle("P", 0, 0, 2, "DYNAMIC", sparkBody), graphicOn("PG", "P", 0, 0, "anim")})},
               8);
}

void EmitterFrameAtTheCap(benchmark::State& state) {
  World scene = sparkScene();
  scene.space.setGravity({0, 600});
  while (scene.emitter().getParticleCount() < world::defaults::kMaxParticlesPerEmitter) scene.frame();
  for (auto _ : state) scene.frame();
  state.counters["live"] = static_cast<double>(scene.emitter().getParticleCount());
  state.counters["pooled"] = static_cast<double>(scene.emitter().getPooledParticleCount());
}
BENCHMARK(EmitterFrameAtTheCap)->Unit(benchmark::kMicrosecond);

}  // namespace

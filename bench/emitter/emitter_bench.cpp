// One whole world frame of a level whose emitter stands at its particle
// cap: the space step with every particle body, the emitter's spawning and
// ageing with the pool, and the graphics pass over one animated graphic per
// particle.
// Target: one frame well under 1 ms natively.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "world/defaults.h"
#include "world_parts/level_records.h"

namespace {

using namespace levelrecords;

// Sparks that live a second, twenty a frame: 1200 would be due, so the
// emitter stands at the cap and recycles every spark that times out. They
// pass through each other (mask 0), as particles do; a spark's mass is
// about 12.6, so the impulses throw it up at about 200 px/s, spread, and it
// falls.
std::unique_ptr<EmitterWorld> sparkScene() {
  const Value sparkBody = Value::object({{"collisionGroup", 2}, {"collisionMask", 0}});
  Value settings = Value::object({{"ratePerFrame", 20},
                                  {"removeMode", "timeOut"},
                                  {"timeOutValue", 60},
                                  {"impulseValueY", -2500},
                                  {"randomImpulseValueMin", 500},
                                  {"randomImpulseValueMax", 2500}});
  return std::make_unique<EmitterWorld>(
      std::vector<Value>{circle("E", 320, 400, 5, "STATIC"), emitterRecord(settings)},
      std::vector<Value>{
          worldtest::worldObject("spark", {circle("P", 0, 0, 2, "DYNAMIC", sparkBody), graphicOn("PG", "P", "anim")})},
      8);
}

void EmitterFrameAtTheCap(benchmark::State& state) {
  const auto scene = sparkScene();
  scene->world->setGravity(600);
  while (scene->emitter().getParticleCount() < world::defaults::kMaxParticlesPerEmitter) scene->frame();
  for (auto _ : state) scene->frame();
  state.counters["live"] = static_cast<double>(scene->emitter().getParticleCount());
  state.counters["pooled"] = static_cast<double>(scene->emitter().getPooledParticleCount());
}
BENCHMARK(EmitterFrameAtTheCap)->Unit(benchmark::kMicrosecond);

}  // namespace

// The per-frame helpers: the camera maps two stage corners per moving back
// layer every frame, bodies compare angles every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/AF.h"

namespace {

// The same point goes in as both point arguments, so what gets timed is the call with those two
// aliased.
void BM_matrixTransformPoint(benchmark::State& state) {
  rt::Matrix m(0.9, 0.1, -0.1, 0.9, 12, 34);
  rt::Point p(100, 200);
  for (auto _ : state) {
    AF::matrixTransformPoint(m, p, p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_matrixTransformPoint);

void BM_angleDifferenceRad(benchmark::State& state) {
  double a = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AF::angleDifferenceRad(a, 6.2));
    // The small step keeps the argument changing between calls, yet a billion iterations move it
    // by only about 1, from 0.1 to 1.1.
    a += 1e-9;
  }
}
BENCHMARK(BM_angleDifferenceRad);

void BM_getUniqueID(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(AF::getUniqueID());
}
BENCHMARK(BM_getUniqueID);

void BM_pointInsidePolygon(benchmark::State& state) {
  std::vector<rt::Point> polygon;
  // The bound is inclusive, so there are 65 points: i = 64 lands on the i = 0 point again, up to
  // rounding, and closes the ring.
  for (int i = 0; i <= 64; ++i) {
    double t = i / 64.0 * 6.283185307179586;
    polygon.emplace_back(100 + 100 * std::cos(t), 100 + 100 * std::sin(t));
  }
  for (auto _ : state) benchmark::DoNotOptimize(AF::pointInsidePolygon(polygon, 0, 0, 120, 90));
}
BENCHMARK(BM_pointInsidePolygon);

}  // namespace

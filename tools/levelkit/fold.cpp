// Start poses: the solved picture folded about its hinges. Each hinge turns
// the subtree below it about its pivot, so every joint stays closed by
// construction; a seeded search picks angles that keep the parts on the stage,
// away from their solved poses and mostly clear of one another.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "level.h"
#include "tables.h"

namespace levelkit {

std::vector<Pose> foldPoses(const Level& level, const std::vector<double>& angles) {
  std::vector<Pose> poses(level.parts.size());
  for (size_t i = 0; i < level.parts.size(); ++i) {
    const BuiltPart& p = level.parts[i];
    if (p.parent < 0) continue;
    poses[i] = poses[p.parent].after(Pose::rotationAbout(p.pivot, angles[i]));
  }
  return poses;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr double kMinFold = 35 * kDeg;   // every hinge needs a real turn
// The widest fold grows along the play order: early levels are turned back
// a little, the last ones up to nearly half a turn.
double maxFold(int slot) {
  const int position = playPosition(slot);
  const double share = position < 0 ? 0.5 : double(position) / (kPlayed - 1);
  return (90 + 70 * share) * kDeg;
}
constexpr double kStageMargin = 8;       // keep clear of the stage edge
// Clear of the snap limits with room to spare.
constexpr double kAwayAngle = 0.3;
constexpr double kAwayDistance = 25;
constexpr double kPairShare = 0.4;       // no part hidden this much under one other

class Random {
 public:
  explicit Random(uint64_t seed) : s_(seed) {}
  uint64_t next() {  // splitmix64: the same numbers on every platform
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return double(next() >> 11) / double(1ull << 53); }
  double between(double a, double b) { return a + (b - a) * uniform(); }

 private:
  uint64_t s_;
};

double wrapAngle(double a) { return std::atan2(std::sin(a), std::cos(a)); }

struct Judge {
  const Level& level;
  Box stage;
  CoverageGrid grid;
  std::vector<Vec2> centres;

  Judge(const Level& l, Box visible, double cell) : level(l), stage(visible), grid(visible, cell) {
    for (const auto& p : l.parts) centres.push_back(centroid(p.polygon));
  }

  struct Result {
    double cost = 0;
    bool feasible = false;
    double overlapShare = 0;
    double outside = 0, snap = 0, pairs = 0;
  };

  // `aim` is the overlap share to stay under.
  Result judge(const std::vector<double>& angles, double aim) {
    const auto poses = foldPoses(level, angles);
    Result r;
    double outside = 0, snapPenalty = 0;
    grid.clear();
    const Box inner{stage.x0 + kStageMargin, stage.y0 + kStageMargin, stage.x1 - kStageMargin,
                    stage.y1 - kStageMargin};
    for (size_t i = 0; i < level.parts.size(); ++i) {
      const Polygon poly = transformed(level.parts[i].polygon, poses[i]);
      for (Vec2 v : poly)
        outside += std::max(0.0, inner.x0 - v.x) + std::max(0.0, v.x - inner.x1) +
                   std::max(0.0, inner.y0 - v.y) + std::max(0.0, v.y - inner.y1);
      if (!level.parts[i].root) {
        const double a = std::fabs(wrapAngle(poses[i].angle));
        const double d = distance(poses[i].apply(centres[i]), centres[i]);
        if (a < kAwayAngle && d < kAwayDistance)
          snapPenalty += (kAwayAngle - a) / kAwayAngle + (kAwayDistance - d) / kAwayDistance;
      }
      grid.add(poly, int(i));
    }
    long covered = 0;
    for (size_t i = 0; i < level.parts.size(); ++i) covered += grid.covered(int(i));
    r.overlapShare = covered ? double(grid.excess()) / double(covered) : 0;
    double pairPenalty = 0;
    for (size_t i = 0; i < level.parts.size(); ++i)
      for (size_t j = i + 1; j < level.parts.size(); ++j) {
        const double smaller = double(std::min(grid.covered(int(i)), grid.covered(int(j))));
        const double share = smaller > 0 ? double(grid.shared(int(i), int(j))) / smaller : 0;
        if (share > kPairShare) pairPenalty += share - kPairShare;
      }
    const double excessOverlap = std::max(0.0, r.overlapShare - aim);
    r.outside = outside, r.snap = snapPenalty, r.pairs = pairPenalty;
    r.feasible = outside == 0 && snapPenalty == 0 && pairPenalty == 0 && excessOverlap == 0;
    r.cost = outside * 10 + snapPenalty * 500 + pairPenalty * 200 + excessOverlap * 400;
    return r;
  }
};

}  // namespace

FoldReport fold(Level& level) {
  const size_t n = level.parts.size();
  if (n > size_t(CoverageGrid::kMaxTags)) throw LevelError("slot " + std::to_string(level.slot) + ": too many parts");
  double totalArea = 0;
  for (const auto& p : level.parts) totalArea += area(p.polygon);
  const double cell = std::clamp(std::sqrt(totalArea / 4000), 1.0, 4.0);
  Judge judge(level, visibleScene(level.slot, level.outline), cell);
  Random rnd(uint64_t(level.seed) * 0x100000001B3ull + uint64_t(level.slot) * 7919 + 1);

  const double widest = maxFold(level.slot);
  auto fresh = [&](size_t i) {
    const double m = rnd.between(kMinFold, widest);
    return rnd.uniform() < 0.5 ? -m : m;
  };
  auto fixedAngle = [&](size_t i) -> std::optional<double> {
    if (level.parts[i].foldDegrees) return *level.parts[i].foldDegrees * kDeg;
    return std::nullopt;
  };

  // Random folds, each improved until it breaks no rule; the first that
  // gets there is taken, so the poses vary instead of all settling on one
  // optimum. The early restarts aim for half the allowed overlap.
  std::vector<double> best(n, 0);
  Judge::Result bestResult;
  bestResult.cost = std::numeric_limits<double>::infinity();
  FoldReport report;
  constexpr int kRestarts = 120, kSteps = 200;
  for (int restart = 0; restart < kRestarts && !bestResult.feasible; ++restart) {
    const double aim = level.overlap * (restart < kRestarts / 2 ? 0.5 : 1.0);
    std::vector<double> a(n, 0);
    for (size_t i = 0; i < n; ++i)
      if (!level.parts[i].root) a[i] = fixedAngle(i).value_or(fresh(i));
    auto cur = judge.judge(a, aim);
    ++report.tries;
    for (int step = 0; step < kSteps && !cur.feasible; ++step) {
      std::vector<double> b = a;
      const size_t i = 1 + size_t(rnd.next() % (n > 1 ? n - 1 : 1));
      if (i >= n || fixedAngle(i)) continue;
      if (rnd.uniform() < 0.3) {
        b[i] = fresh(i);
      } else {
        double v = b[i] + rnd.between(-40, 40) * kDeg;
        const double sign = v < 0 ? -1 : 1;
        v = sign * std::clamp(std::fabs(v), kMinFold, widest);
        b[i] = v;
      }
      const auto next = judge.judge(b, aim);
      ++report.tries;
      if (next.cost <= cur.cost) a = b, cur = next;
    }
    if (cur.cost < bestResult.cost) best = a, bestResult = cur;
  }
  if (!bestResult.feasible)
    throw LevelError("slot " + std::to_string(level.slot) +
                     ": no start pose found that keeps every part on the stage, away from its solved pose and "
                     "clear of the others (best try: " + std::to_string(int(std::lround(bestResult.overlapShare * 100))) +
                     "% overlap, " + std::to_string(int(bestResult.outside)) + " units off the stage" +
                     (bestResult.snap > 0 ? ", a part too near its solved pose" : "") +
                     (bestResult.pairs > 0 ? ", two parts on top of each other" : "") + ")");
  level.start = foldPoses(level, best);
  report.overlapShare = bestResult.overlapShare;
  return report;
}

}  // namespace levelkit

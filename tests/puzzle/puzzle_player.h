// A synthetic player for the real program: loads a level through the game
// controller and solves it part by part in the validator's solve order, with
// pointer events in stage coordinates through the real stage: a press on the
// part's picture, moves of at most 20 pixels a frame along the part's turn
// about its hinge, a short hold while it settles, and the release.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/scenario.h"
#include "game/MorvaneGame.h"
#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvanePart.h"
#include "game/puzzle/MorvaneWorld.h"
#include "levelkit/validate.h"
#include "physics/body.h"
#include "runtime/pixel_buffer.h"
#include "world/PhysicsWorld.h"
#include "world/VektPartBody.h"

namespace puzzletest {

// The built-in content as the validator reads it, once per program.
inline const std::map<std::string, levelkit::Tree>& contentItems() {
  static const auto items = [] {
    std::vector<std::string> problems;
    return levelkit::readContent(MORVANIS_CONTENT_GENERATED_DIR, problems);
  }();
  return items;
}

inline levelkit::DecodedLevel decodedLevel(int slot) {
  const auto& items = contentItems();
  std::vector<std::string> problems;
  const std::string s = std::to_string(slot);
  return levelkit::decodeLevel(slot, items.at("Level" + s + "Parts"), items.at("Level" + s + "Init"),
                               items.at("WorldObject0Parts"), problems);
}

// The stage as the backend shows it.
inline std::shared_ptr<rt::PixelBuffer> grabFrame(const Scenario& s) {
  const rt::FrameView view = s.client->framebuffer();
  auto out = rt::PixelBuffer::create(view.width, view.height, false, 0xFF000000u);
  for (int y = 0; y < view.height; ++y)
    std::copy_n(view.pixels + size_t(y) * size_t(view.stride), view.width, out->row(y));
  return out;
}

struct StepReport {
  std::string uid;
  bool snapped = false;
  int frames = 0;
};

class Player {
 public:
  static constexpr double kMaxStepPixels = 20;
  static constexpr int kMaxHoldFrames = 90;
  static constexpr int kMaxTries = 3;

  explicit Player(Scenario& s) : run(s) {}

  MorvaneGame& game() const { return *run.game()->ZM; }
  MorvaneWorld& world() const { return *game().getMorvaneWord(); }
  PhysicsWorld& physics() const { return *game().PC; }

  // Loads a play position and runs its first frame (which shows the scene).
  void load(int position) {
    game().loadLevel("level", position);
    level = decodedLevel(game().getLevelIndex());
    run.step();
  }

  MorvaneBody* snapBody(const std::string& uid) const {
    for (const auto& b : world().getBodies())
      if (b->getBody() && b->getBody()->getUniqueID() == uid) return b.get();
    return nullptr;
  }

  // Where a point of the body's solved outline lies now.
  levelkit::Vec2 nowFromSolved(const MorvaneBody& b, levelkit::Vec2 p) const {
    const phys::Body& e = *b.getBody()->getBody();
    const double turn = e.rotation() - b.getSnapRotation();
    const levelkit::Vec2 rel = levelkit::rotate({p.x - b.getSnapPosition().x, p.y - b.getSnapPosition().y}, turn);
    return {e.position().x + rel.x, e.position().y + rel.y};
  }
  levelkit::Vec2 solvedFromNow(const MorvaneBody& b, levelkit::Vec2 p) const {
    const phys::Body& e = *b.getBody()->getBody();
    const double turn = b.getSnapRotation() - e.rotation();
    const levelkit::Vec2 rel = levelkit::rotate({p.x - e.position().x, p.y - e.position().y}, turn);
    return {b.getSnapPosition().x + rel.x, b.getSnapPosition().y + rel.y};
  }
  levelkit::Polygon outlineNow(int bodyIndex) const {
    const auto& body = level.bodies[static_cast<size_t>(bodyIndex)];
    const MorvaneBody* b = snapBody(body.uid);
    if (!b) return body.polygon;
    levelkit::Polygon out;
    for (const auto& p : body.polygon) out.push_back(nowFromSolved(*b, p));
    return out;
  }

  rt::Point toStage(levelkit::Vec2 scene) const {
    return physics().getLayerSprite(3)->localToGlobal({scene.x, scene.y});
  }

  // Distance and angle of a body from its solved pose.
  static std::pair<double, double> error(const MorvaneBody& b) {
    const phys::Body& e = *b.getBody()->getBody();
    const double d = std::hypot(e.position().x - b.getSnapPosition().x, e.position().y - b.getSnapPosition().y);
    const double a = std::abs(std::remainder(e.rotation() - b.getSnapRotation(), 2 * M_PI));
    return {d, a};
  }

  // A point well inside the part that no other part covers (so the press
  // lands on this part's picture and body). When the press also frees the
  // parent, the part and its parent hang as two links from the parent's
  // hinge: the point that steers both best spans the widest triangle with
  // the two hinges. Otherwise the point farthest from the part's hinge.
  std::optional<levelkit::Vec2> grabPoint(int bodyIndex, levelkit::Vec2 pivotNow,
                                          std::optional<levelkit::Vec2> parentPivot) const {
    const levelkit::Polygon own = outlineNow(bodyIndex);
    std::vector<levelkit::Polygon> others;
    for (size_t i = 0; i < level.bodies.size(); ++i)
      if (int(i) != bodyIndex) others.push_back(outlineNow(int(i)));
    levelkit::Box box{1e9, 1e9, -1e9, -1e9};
    for (const auto& p : own) {
      box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
      box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
    }
    const double finger = physics().getFingerRadius();
    std::optional<levelkit::Vec2> best;
    double bestScore = -1;
    for (int margin : {0, 1}) {
      const double inset = margin == 0 ? std::max(3.0, finger) : 2.0;
      for (int iy = 1; iy < 24; ++iy)
        for (int ix = 1; ix < 24; ++ix) {
          const levelkit::Vec2 q{box.x0 + box.width() * ix / 24, box.y0 + box.height() * iy / 24};
          if (!levelkit::contains(own, q) || levelkit::distanceToBoundary(own, q) < 2.0) continue;
          bool clear = true;
          for (const auto& o : others)
            if (levelkit::contains(o, q) || levelkit::distanceToBoundary(o, q) < inset) clear = false;
          if (!clear) continue;
          const double score = parentPivot ? std::abs(levelkit::cross(q - *parentPivot, q - pivotNow))
                                           : levelkit::distance(q, pivotNow);
          if (score > bestScore) bestScore = score, best = q;
        }
      if (best) return best;
    }
    return best;
  }

  void pointer(rt::PointerKind kind, levelkit::Vec2 scene) {
    const rt::Point at = toStage(scene);
    run.backend->injectMouse(kind, static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }

  // One drag of a part into its solved pose about its hinge; true once it
  // has snapped.
  bool drag(const levelkit::SolveStep& step, StepReport& report) {
    const auto& body = level.bodies[static_cast<size_t>(step.body)];
    MorvaneBody* b = snapBody(body.uid);
    if (!b) return false;
    const levelkit::Vec2 pivotNow = nowFromSolved(*b, step.pivot);
    // The parent's own hinge, when the press frees the parent too.
    std::optional<levelkit::Vec2> parentPivot;
    for (const auto& other : levelkit::solveOrder(level))
      if (other.body == step.parent && snapBody(level.bodies[static_cast<size_t>(step.parent)].uid))
        parentPivot = other.pivot;
    const auto grab = grabPoint(step.body, pivotNow, parentPivot);
    if (!grab) return false;
    const levelkit::Vec2 target = solvedFromNow(*b, *grab);
    const levelkit::Vec2 solvedFromNowAtPress = target;

    pointer(rt::PointerKind::move, *grab);
    pointer(rt::PointerKind::down, *grab);
    frame(report);
    if (debug) std::printf("press %s at %.1f,%.1f held=%d\n", body.uid.c_str(), grab->x, grab->y, b->ZMPart && b->ZMPart->isDragged());
    // Along the turn about the hinge, the shorter way.
    const double r = levelkit::distance(*grab, step.pivot);
    const double a0 = std::atan2(grab->y - step.pivot.y, grab->x - step.pivot.x);
    const double a1 = std::atan2(target.y - step.pivot.y, target.x - step.pivot.x);
    const double turn = std::remainder(a1 - a0, 2 * M_PI);
    const double scale = world().getDisplayScale();
    const int moves = std::max(1, int(std::ceil(std::abs(turn) * r * scale / (kMaxStepPixels - 1))));
    for (int i = 1; i <= moves; ++i) {
      const double a = a0 + turn * i / moves;
      pointer(rt::PointerKind::move, {step.pivot.x + r * std::cos(a), step.pivot.y + r * std::sin(a)});
      frame(report);
    }
    // Hold until the part and its parent have settled on their poses.
    MorvaneBody* parent = snapBody(level.bodies[static_cast<size_t>(step.parent)].uid);
    for (int i = 0; i < kMaxHoldFrames; ++i) {
      const auto [d, a] = error(*b);
      const auto [pd, pa] = parent ? error(*parent) : std::pair{0.0, 0.0};
      if (debug) {
        const levelkit::Vec2 g = nowFromSolved(*b, solvedFromNowAtPress);
        std::printf("  hold %d: %.2f %.3f parent %.2f %.3f grab off %.2f %.2f\n", i, d, a, pd, pa, g.x - target.x,
                    g.y - target.y);
      }
      if (d < 2 && a < 0.02 && pd < 2 && pa < 0.02) break;
      frame(report);
    }
    pointer(rt::PointerKind::up, target);
    for (int i = 0; i < 4 && !b->isSnapped(); ++i) frame(report);
    return b->isSnapped();
  }

  // Every step in order; a part that came loose again is dragged again.
  std::vector<StepReport> solve() {
    std::vector<StepReport> reports;
    const auto steps = levelkit::solveOrder(level);
    for (size_t k = 0; k < steps.size() && world().isLevelRunning(); ++k) {
      StepReport report;
      report.uid = level.bodies[static_cast<size_t>(steps[k].body)].uid;
      for (int t = 0; t < kMaxTries && !report.snapped && world().isLevelRunning(); ++t) {
        report.snapped = drag(steps[k], report);
        if (!report.snapped && world().isEndLevelAnimationPlaying()) report.snapped = true;
      }
      reports.push_back(report);
      if (!report.snapped) break;
      // Parts freed by this press that did not settle back are placed again.
      for (size_t j = 0; j < k && world().isLevelRunning() && !world().isEndLevelAnimationPlaying(); ++j) {
        MorvaneBody* earlier = snapBody(level.bodies[static_cast<size_t>(steps[j].body)].uid);
        if (earlier && !earlier->isSnapped()) {
          StepReport again;
          again.uid = report.uid;
          drag(steps[j], again);
          j = size_t(-1);  // start over: each re-drag may free others
          if (++redrags > 40) break;
        }
      }
    }
    return reports;
  }

  void frame(StepReport& report) {
    run.step();
    ++report.frames;
  }

  Scenario& run;
  levelkit::DecodedLevel level;
  int redrags = 0;
  bool debug = std::getenv("PUZZLE_PLAYER_DEBUG") != nullptr;
};

}  // namespace puzzletest

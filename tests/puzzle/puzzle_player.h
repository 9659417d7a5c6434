// A synthetic player for the real program: loads a level through the game
// controller and solves it part by part in the validator's solve order, with
// pointer events in stage coordinates through the real stage: a press on the
// part's picture, moves of at most 20 pixels a frame along the part's turn
// about its hinge, a short hold while it settles, and the release.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/scenario.h"
#include "game/MorvaneGame.h"
#include "game/MorvaneSaves.h"
#include "game/puzzle/ConnectionBranch.h"
#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvanePart.h"
#include "game/puzzle/MorvaneWorld.h"
#include "levelkit/validate.h"
#include "physics/body.h"
#include "runtime/pixel_buffer.h"
#include "support/golden.h"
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
  return std::make_shared<rt::PixelBuffer>(testsupport::copyFrame(s.client->framebuffer()));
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
  static constexpr int kMaxTries = 2;
  static constexpr int kMaxRounds = 24;
  static constexpr int kMaxRedrags = 60;
  static constexpr int kFreeParentHoldFrames = 20;
  static constexpr double kMaxTurnWithFreeParent = 0.4;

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

  // Whether a press at q lands on this part: its picture is the top one
  // there, and the world picks its body (the deepest under the finger).
  bool pressLandsOn(int bodyIndex, levelkit::Vec2 q, const std::vector<levelkit::Polygon>& outlines) const {
    const auto& parts = world().getParts();
    auto order = [&](int i) {
      for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k]->getBody()->getUniqueID() == level.bodies[static_cast<size_t>(i)].uid) return int(k);
      return -1;
    };
    const int own = order(bodyIndex);
    for (size_t i = 0; i < outlines.size(); ++i)
      if (int(i) != bodyIndex && order(int(i)) > own && levelkit::contains(outlines[i], q)) return false;
    PhysicsWorld& pw = physics();
    const auto& finger = pw.getFingerBody();
    const phys::Vec2 keep = finger->position();
    finger->setPosition({q.x, q.y});
    const double radius = pw.getFingerRadius();
    double bound = 2 * radius;
    std::shared_ptr<phys::Body> pick;
    for (const auto& candidate : pw.getSpace().bodiesInCircle({q.x, q.y}, radius)) {
      if (candidate->isKinematic() || candidate == finger) continue;
      const double d = phys::distanceBetween(*candidate, *finger);
      if (d < bound) pick = candidate, bound = d;
    }
    finger->setPosition(keep);
    const MorvaneBody* b = snapBody(level.bodies[static_cast<size_t>(bodyIndex)].uid);
    return b && pick == b->getBody()->getBody();
  }

  // A point well inside the part where a press lands on it: the one
  // farthest from the hinge for a turn, or the nearest to it for steering
  // the hinge. Points no other part covers come first.
  std::optional<levelkit::Vec2> grabPoint(int bodyIndex, levelkit::Vec2 hinge, bool nearHinge) const {
    std::vector<levelkit::Polygon> outlines;
    for (size_t i = 0; i < level.bodies.size(); ++i) outlines.push_back(outlineNow(int(i)));
    const levelkit::Polygon& own = outlines[static_cast<size_t>(bodyIndex)];
    levelkit::Box box{1e9, 1e9, -1e9, -1e9};
    for (const auto& p : own) {
      box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
      box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
    }
    constexpr int kGrid = 40;
    for (bool uncovered : {true, false}) {
      std::optional<levelkit::Vec2> best;
      double bestScore = -1e18;
      for (int iy = 1; iy < kGrid; ++iy)
        for (int ix = 1; ix < kGrid; ++ix) {
          const levelkit::Vec2 q =
              onPixel({box.x0 + box.width() * ix / kGrid, box.y0 + box.height() * iy / kGrid});
          if (!levelkit::contains(own, q) || levelkit::distanceToBoundary(own, q) < 1.5) continue;
          const double d = levelkit::distance(q, hinge);
          const double score = nearHinge ? -d : d;
          if (score <= bestScore) continue;
          bool clear = true;
          for (size_t i = 0; uncovered && i < outlines.size(); ++i)
            if (int(i) != bodyIndex && (levelkit::contains(outlines[i], q) || levelkit::distanceToBoundary(outlines[i], q) < 1.5))
              clear = false;
          if (!clear || !pressLandsOn(bodyIndex, q, outlines)) continue;
          bestScore = score, best = q;
        }
      if (best) return best;
    }
    return std::nullopt;
  }

  void pointer(rt::PointerKind kind, levelkit::Vec2 scene) {
    const rt::Point at = toStage(scene);
    run.backend->injectMouse(kind, static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }
  // The scene point a press at this point really reaches: the stage takes whole pixels.
  levelkit::Vec2 onPixel(levelkit::Vec2 scene) const {
    const rt::Point at = toStage(scene);
    const rt::Point back = physics().getLayerSprite(3)->globalToLocal({std::round(at.x), std::round(at.y)});
    return {back.x, back.y};
  }

  // Presses at a point of the scene and runs the frame that hears it.
  void press(levelkit::Vec2 at, StepReport& report) {
    pointer(rt::PointerKind::move, at);
    pointer(rt::PointerKind::down, at);
    frame(report);
  }
  // Moves the pointer along a path, at most 20 pixels a frame.
  void moveAlong(const std::function<levelkit::Vec2(double)>& path, double length, StepReport& report) {
    const int moves = std::max(1, int(std::ceil(length * world().getDisplayScale() / (kMaxStepPixels - 1))));
    for (int i = 1; i <= moves; ++i) {
      pointer(rt::PointerKind::move, path(double(i) / moves));
      frame(report);
    }
  }
  // Holds still until `settled` or the hold runs out.
  void hold(const std::function<bool()>& settled, int frames, StepReport& report) {
    for (int i = 0; i < frames && !settled(); ++i) frame(report);
  }
  void release(levelkit::Vec2 at, StepReport& report) {
    pointer(rt::PointerKind::up, at);
    frame(report);
  }

  static bool within(const MorvaneBody* b, double d, double a) {
    if (!b) return true;
    const auto [bd, ba] = error(*b);
    return bd < d && ba < a;
  }

  // A turn of the part about its hinge into its solved angle, from the
  // point farthest from the hinge.
  // With an angle offset, the turn ends that far past the solved angle.
  bool turnIntoPlace(const levelkit::SolveStep& step, MorvaneBody& b, MorvaneBody* parent, StepReport& report,
                     double angleOffset = 0) {
    const auto grab = grabPoint(step.body, nowFromSolved(b, step.pivot), false);
    if (!grab) return false;
    const levelkit::Vec2 target = step.pivot + levelkit::rotate(solvedFromNow(b, *grab) - step.pivot, angleOffset);
    press(*grab, report);
    const double r = levelkit::distance(*grab, step.pivot);
    const double a0 = std::atan2(grab->y - step.pivot.y, grab->x - step.pivot.x);
    double turn = std::remainder(std::atan2(target.y - step.pivot.y, target.x - step.pivot.x) - a0, 2 * M_PI);
    // A freed parent swings with the part: turn a little at a time.
    if (parent) turn = std::clamp(turn, -kMaxTurnWithFreeParent, kMaxTurnWithFreeParent);
    moveAlong([&](double t) {
      const double a = a0 + turn * t;
      return levelkit::Vec2{step.pivot.x + r * std::cos(a), step.pivot.y + r * std::sin(a)};
    }, std::abs(turn) * r, report);
    hold([&] {
      if (debug && std::getenv("PUZZLE_PLAYER_FRAMES")) {
        const auto [d, a] = error(b);
        const auto [pd, pa] = parent ? error(*parent) : std::pair{0.0, 0.0};
        const levelkit::Vec2 g = nowFromSolved(b, solvedFromNow(b, *grab));
        const levelkit::Vec2 gp = nowFromSolved(b, target);
        std::printf("    hold %.2f %.3f parent %.2f %.3f grab at %.1f,%.1f pointer %.1f,%.1f r %.1f\n", d, a, pd, pa, gp.x, gp.y,
                    step.pivot.x + r * std::cos(a0 + turn), step.pivot.y + r * std::sin(a0 + turn), r);
        (void)g;
      }
      if (angleOffset != 0) return false;
      return within(&b, 1.5, 0.015) && within(parent, 1.5, 0.015);
    }, parent ? kFreeParentHoldFrames : kMaxHoldFrames, report);
    release(target, report);
    return true;
  }

  // A move of the part's hinge back where it belongs, from the point
  // nearest to it: this steers the freed parent, whose end the hinge is.
  bool steerHinge(const levelkit::SolveStep& step, MorvaneBody& b, MorvaneBody* parent, StepReport& report) {
    const levelkit::Vec2 hinge = nowFromSolved(b, step.pivot);
    const auto near = grabPoint(step.body, hinge, true);
    if (!near) return false;
    // The part keeps its angle; only its hinge moves home.
    const levelkit::Vec2 from = *near, home = *near + (step.pivot - hinge);
    press(from, report);
    moveAlong([&](double t) { return from + (home - from) * t; }, levelkit::distance(from, home), report);
    hold([&] { return within(&b, 1.5, 0.015) && within(parent, 1.0, 0.01); }, kMaxHoldFrames, report);
    release(home, report);
    return true;
  }

  // One part into place. A press on a part whose parent is a movable part
  // frees the parent too, and the part's turn swings it: then the hinge is
  // steered back, and the turn done again, until both have snapped.
  bool drag(const levelkit::SolveStep& step, StepReport& report) {
    const auto& body = level.bodies[static_cast<size_t>(step.body)];
    MorvaneBody* b = snapBody(body.uid);
    if (!b) return false;
    MorvaneBody* parent = snapBody(level.bodies[static_cast<size_t>(step.parent)].uid);
    for (int round = 0; round < kMaxRounds && !b->isSnapped() && world().isLevelRunning(); ++round) {
      const bool parentInPlace = !parent || parent->isSnapped() || within(parent, 3, 0.03);
      const bool done = parentInPlace ? turnIntoPlace(step, *b, parent, report) : steerHinge(step, *b, parent, report);
      if (!done) return false;
      for (int i = 0; i < 3 && !b->isSnapped(); ++i) frame(report);
      if (debug) {
        const auto [d, a] = error(*b);
        const auto [pd, pa] = parent ? error(*parent) : std::pair{0.0, 0.0};
        std::printf("%s %s: %.2f %.3f parent %.2f %.3f snapped %d parent snapped %d static %d held %d\n",
                    parentInPlace ? "turn" : "steer", body.uid.c_str(), d, a, pd, pa, b->isSnapped(),
                    parent && parent->isSnapped(), parent && parent->isStatic(), b->ZMPart->isDragged());
        if (parent && parent->branch) {
          const ConnectionBranch* n = parent->branch;
          std::printf("   parent node: from static %d; up:", n->from && n->from->ZMBody ? n->from->ZMBody->isStatic() : -1);
          for (const ConnectionBranch* u = n; u && u->ZMPart; u = u->from) std::printf(" %d", u->ZMPart->isDragged());
          std::printf("; children:");
          for (const ConnectionBranch* c : n->to) std::printf(" %d", c->ZMPart ? c->ZMPart->isDragged() : -1);
          std::printf("\n");
          const auto& e = *parent->getBody()->getBody();
          std::printf("   parent pos %.3f,%.3f snap %.3f,%.3f rot %.4f snap %.4f dyn %d part %p\n", e.position().x,
                      e.position().y, parent->getSnapPosition().x, parent->getSnapPosition().y, e.rotation(),
                      parent->getSnapRotation(), e.isDynamic(), (void*)parent->ZMPart);
        }
      }
    }
    return b->isSnapped();
  }

  // Every step in order; a part that came loose again is dragged again.
  std::vector<StepReport> solve() {
    std::vector<StepReport> reports;
    const auto steps = levelkit::solveOrder(level);
    auto over = [&] { return !world().isLevelRunning() || world().isEndLevelAnimationPlaying(); };
    for (size_t k = 0; k < steps.size() && !over(); ++k) {
      StepReport report;
      report.uid = level.bodies[static_cast<size_t>(steps[k].body)].uid;
      for (int t = 0; t < kMaxTries && !report.snapped && !over(); ++t) {
        replaceLoosened(steps, k);
        report.snapped = drag(steps[k], report) || over();
      }
      replaceLoosened(steps, k + 1);
      if (over()) report.snapped = true;
      reports.push_back(report);
      if (!report.snapped) break;
    }
    return reports;
  }

  // Parts of the first `count` steps that a press freed and that did not
  // settle back are dragged into place again, in order.
  void replaceLoosened(const std::vector<levelkit::SolveStep>& steps, size_t count) {
    for (size_t j = 0; j < count && world().isLevelRunning() && !world().isEndLevelAnimationPlaying(); ++j) {
      MorvaneBody* earlier = snapBody(level.bodies[static_cast<size_t>(steps[j].body)].uid);
      if (!earlier || earlier->isSnapped()) continue;
      if (++redrags > kMaxRedrags) return;
      StepReport again;
      drag(steps[j], again);
      j = size_t(-1);  // from the start: each drag may free others
    }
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

// The play position whose level has the most parts.
inline int largestLevelPosition() {
  int best = 0;
  size_t most = 0;
  MorvaneSaves saves;
  for (int position = 0; position < 60; ++position) {
    const size_t parts = decodedLevel(saves.getLevelIndex(position)).bodies.size();
    if (parts > most) most = parts, best = position;
  }
  return best;
}

// The first part of the running level in solve order, pressed and then swung
// back and forth about its hinge through a third of a turn, 0.02 rad a frame.
struct PartSwing {
  levelkit::SolveStep step;
  MorvaneBody* body = nullptr;
  levelkit::Vec2 at;
  double r = 0, a0 = 0;

  // Presses the part (the frame that hears it runs); false if it cannot be held.
  bool press(Player& player) {
    step = levelkit::solveOrder(player.level).front();
    body = player.snapBody(player.level.bodies[static_cast<size_t>(step.body)].uid);
    if (!body) return false;
    const auto grab = player.grabPoint(step.body, player.nowFromSolved(*body, step.pivot), false);
    if (!grab) return false;
    at = *grab;
    StepReport report;
    player.press(at, report);
    r = levelkit::distance(at, step.pivot);
    a0 = std::atan2(at.y - step.pivot.y, at.x - step.pivot.x);
    return held();
  }
  bool held() const { return body && body->ZMPart->isDragged(); }
  levelkit::Vec2 pointerAt(int frame) const {
    const double a = a0 + 1.0 * std::sin(frame * 0.02);
    return {step.pivot.x + r * std::cos(a), step.pivot.y + r * std::sin(a)};
  }
};

}  // namespace puzzletest

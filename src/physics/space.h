// The physics space: gravity, the fixed step, solver settings, the static
// world body, queries and joint-break listeners.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "physics/body.h"
#include "physics/defaults.h"
#include "physics/joint.h"
#include "physics/types.h"

namespace phys {

namespace detail { struct SpaceImpl; }

// Global solver tolerances.
struct SolverSettings {
  // Steps for which a contact lives on after its shapes separate.
  int contactExpirationSteps = defaults::kContactExpirationSteps;
  // Penetration that contacts tolerate.
  double collisionSlop = defaults::kCollisionSlop;
  // Error that stiff joints tolerate: linear in units, angular in radians.
  double jointLinearSlop = defaults::kJointLinearSlop;
  double jointAngularSlop = defaults::kJointAngularSlop;
  // Bullets: share of turning left out of the travel measure, and the extra
  // penetration a bullet may reach before a step is cut (Body::setBullet).
  double bulletAngularSlipScale = defaults::kBulletAngularSlipScale;
  double bulletSlop = defaults::kBulletSlop;
};

class Space;

// Hears every joint break in the space it is in. Listeners are called
// highest precedence first; equal precedences in the order they joined.
class BreakListener {
 public:
  using Callback = std::function<void(const std::shared_ptr<Joint>& joint)>;
  explicit BreakListener(Callback callback, int precedence = 0);
  ~BreakListener();
  BreakListener(const BreakListener&) = delete;
  BreakListener& operator=(const BreakListener&) = delete;

  Space* space() const { return space_; }
  void setSpace(Space* space);
  int precedence() const { return precedence_; }

 private:
  friend class Space;
  Callback callback_;
  int precedence_;
  Space* space_ = nullptr;
};

class Space {
 public:
  Space();
  ~Space();
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  Vec2 gravity() const;
  void setGravity(Vec2 g);
  int velocityIterations() const;
  int positionIterations() const;
  void setVelocityIterations(int n);
  void setPositionIterations(int n);
  const SolverSettings& settings() const;
  void setSettings(const SolverSettings& s);
  // Seconds a body must rest before it sleeps; infinity (the default) never.
  double sleepIdleTime() const;
  void setSleepIdleTime(double seconds);

  // One step of dt seconds; joint breaks are checked after it and reported
  // to the listeners before it returns. Throws rt::Error when called from a
  // listener of a step in progress.
  void step(double dt);

  const std::shared_ptr<Body>& worldBody() const;
  // Members in the order they joined (the world body first).
  std::vector<std::shared_ptr<Body>> bodies() const;
  std::vector<std::shared_ptr<Joint>> joints() const;

  // Queries, in the order bodies joined the space, each body once, ignoring
  // filters and including sensors. A body is in the circle when one of its
  // shapes comes closer than radius to the centre (an overlap of any size;
  // touching the rim exactly is no overlap), and under a point when the
  // point lies inside one of its shapes.
  std::vector<std::shared_ptr<Body>> bodiesInCircle(Vec2 centre, double radius) const;
  std::vector<std::shared_ptr<Body>> bodiesUnderPoint(Vec2 point) const;
  struct Nearest {
    std::shared_ptr<Body> body;
    double distance = defaults::kInfinity;  // negative inside the body
  };
  // The body whose shapes come nearest to point, closer than maxDistance;
  // no body when none does. Of equal distances the earlier body wins.
  Nearest nearestBody(Vec2 point, double maxDistance = defaults::kInfinity) const;

  detail::SpaceImpl& impl() const { return *impl_; }

 private:
  friend class BreakListener;
  std::unique_ptr<detail::SpaceImpl> impl_;
};

// The pointer-drag joint: a pivot from the space's world body, in the space
// and inactive. A grab sets its second body and that body's local anchor and
// activates it; every frame its first anchor (a world point, since the world
// body stays at the origin unturned) moves to the pointer. Its settings are
// the engine's pivot defaults until the caller tunes them.
std::shared_ptr<Joint> makePointerDragJoint(Space& space);

}  // namespace phys

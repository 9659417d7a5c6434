// A rigid body. It can be in a space or out of it; its shapes go with it,
// while its joints keep their own membership and act only while both of
// their bodies are in the joint's space.
#pragma once

#include <memory>
#include <vector>

#include "physics/shape.h"
#include "physics/types.h"
#include "physics/user_data.h"

namespace phys {

class Space;
class Joint;
namespace detail { struct BodyImpl; }

class Body : public std::enable_shared_from_this<Body> {
 public:
  static std::shared_ptr<Body> create(BodyType type = BodyType::Dynamic, Vec2 position = {});
  ~Body();
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  BodyType type() const;
  // Switching to static or kinematic stops the body; switching back to
  // dynamic re-weighs it from its shapes.
  void setType(BodyType type);
  bool isDynamic() const { return type() == BodyType::Dynamic; }
  bool isKinematic() const { return type() == BodyType::Kinematic; }
  bool isStatic() const { return type() == BodyType::Static; }

  // nullptr when out of any space. Joining a space takes the shapes along;
  // leaving it takes them out and stops the body's joints from acting.
  Space* space() const;
  void setSpace(Space* space);
  // The space's own static body, which never leaves it.
  bool isWorldBody() const;

  // Pose of the body's origin: position and rotation in radians.
  Vec2 position() const;
  void setPosition(Vec2 p);
  double rotation() const;
  void setRotation(double radians);
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  double angularVelocity() const;
  void setAngularVelocity(double w);

  // A force and a torque applied in every step until changed (dynamic
  // bodies only); the force acts at the centre of mass.
  Vec2 force() const;
  void setForce(Vec2 f);
  double torque() const;
  void setTorque(double t);
  // Immediate changes of momentum; the first acts at the centre of mass,
  // the second at a world point.
  void applyImpulse(Vec2 impulse);
  void applyImpulse(Vec2 impulse, Vec2 worldPoint);
  void applyAngularImpulse(double impulse);

  // What the shapes weigh (area x density), whatever the body's type; a
  // change of shapes or densities shows in the next reading.
  double mass() const;
  double moment() const;          // about the centre of mass
  Vec2 centreOfMass() const;      // in the body's frame
  Vec2 worldCentreOfMass() const;
  void recomputeMass();

  // Moves the origin to the centre of mass (the area centre for a body that
  // weighs nothing) while shapes and joint anchors keep their place in the
  // world; gives the shift in the body's old frame. Nothing for no shapes.
  Vec2 align();

  // Forbidding translation or rotation pins that motion of a dynamic body:
  // contacts and joints cannot move it that way and its velocity stays 0.
  // A dynamic body whose shapes weigh nothing is pinned both ways.
  bool allowsTranslation() const;
  void setAllowTranslation(bool allow);
  bool allowsRotation() const;
  void setAllowRotation(bool allow);

  // The solver sweeps no shapes through time. A bullet makes the space cut
  // a step into sub-steps (up to defaults::kMaxBulletSubsteps) whenever a
  // bullet would move farther in one step than half its smallest size.
  bool isBullet() const;
  void setBullet(bool bullet);

  Bounds bounds() const;
  Vec2 localToWorld(Vec2 local) const;
  Vec2 worldToLocal(Vec2 world) const;

  // The live list: adding or removing shapes changes it, so loop over a copy
  // when the loop does either.
  const std::vector<std::shared_ptr<Shape>>& shapes() const;
  // Adds a shape, taking it from its previous body if it had one; its
  // coordinates stay those of its frame, now this body's frame.
  void addShape(const std::shared_ptr<Shape>& shape);
  void removeShape(const std::shared_ptr<Shape>& shape);
  void removeAllShapes();
  // Every shape of this body goes to target, in order, as addShape moves one.
  void moveShapesTo(Body& target);
  // Conveniences over every shape of the body.
  void setMaterial(const std::shared_ptr<Material>& material);
  void setFilter(const Filter& filter);

  // Joints attached to this body that belong to a space, oldest first.
  std::vector<std::shared_ptr<Joint>> joints() const;
  // Every joint attached to this body, in a space or not, oldest first: what
  // must let go of the body before it is thrown away.
  std::vector<std::shared_ptr<Joint>> attachedJoints() const;

  // Contact summary of the last step (see defaults.h for the definitions).
  std::vector<std::shared_ptr<Body>> touchingBodies(ContactKind kind) const;
  bool isTouching(ContactKind kind) const;
  ContactImpulse totalContactImpulse() const;
  double crushFactor() const;
  bool isSleeping() const;

  UserData& userData();
  const UserData& userData() const;

  detail::BodyImpl& impl() const { return *impl_; }

 private:
  Body();
  friend class Space;
  std::unique_ptr<detail::BodyImpl> impl_;
};

// Signed shortest distance between the shapes of two bodies: negative by the
// depth of the deepest overlap; infinity when either has no shapes.
double distanceBetween(const Body& a, const Body& b);

}  // namespace phys

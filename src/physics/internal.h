// Private to the physics layer: the Chipmunk side of every public object.
// Nothing outside src/physics/ includes this header.
#pragma once

#include <chipmunk/chipmunk.h>
// The private header declares a few functions outside the library's own
// C linkage block.
extern "C" {
#include <chipmunk/chipmunk_private.h>
#include <chipmunk/chipmunk_unsafe.h>
}

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/body.h"
#include "physics/joint.h"
#include "physics/material.h"
#include "physics/shape.h"
#include "physics/space.h"
#include "runtime/error.h"

namespace phys::detail {

struct BodyImpl;
struct JointImpl;
struct SpaceImpl;

inline cpVect toCp(Vec2 v) { return cpv(v.x, v.y); }
inline Vec2 fromCp(cpVect v) { return {v.x, v.y}; }

struct ShapeImpl {
  Shape* self = nullptr;
  cpShape* cs = nullptr;
  BodyImpl* body = nullptr;
  ShapeKind kind = ShapeKind::Circle;
  double radius = 0;
  Vec2 offset;
  Polygon vertices;  // clockwise on screen, in the body's frame
  std::shared_ptr<Material> material;
  Filter filter;
  bool sensor = false;

  ~ShapeImpl();
  const Material* materialOrNull() const { return material.get(); }
  double density() const;
  double staticFriction() const;
  double dynamicFriction() const;
  double elasticity() const;
  double rollingFriction() const;
  // Writes the material's density into the engine shape.
  void applyDensity();
  // Rebuilds the engine geometry from radius, offset and vertices.
  void applyGeometry();
  void setMaterial(std::shared_ptr<Material> m);
  // World geometry on the body's current pose (own frame without a body).
  Vec2 worldOffset() const;
  Polygon worldVertices() const;
};

// What touched a body during the last step, one entry per partner and kind.
struct Touch {
  BodyImpl* other = nullptr;
  ContactKind kind = ContactKind::Collision;
  Vec2 impulse;  // total given to this body by that partner
};

struct BodyImpl {
  Body* self = nullptr;
  cpBody* cb = nullptr;
  SpaceImpl* space = nullptr;
  bool isWorld = false;
  std::vector<std::shared_ptr<Shape>> shapes;
  std::vector<JointImpl*> joints;  // attached joints, oldest first
  bool allowTranslation = true;
  bool allowRotation = true;
  bool bullet = false;
  bool massDirty = true;
  double mass = 0;
  double moment = 0;
  Vec2 cog;  // in the body's frame
  UserData userData;
  std::vector<Touch> touches;
  ContactImpulse impulse;

  ~BodyImpl();
  void markMassDirty();
  // Brings the reported and the solver's mass properties up to date.
  void syncMass();
  void reindexShapes();
  // Re-checks whether each attached joint can act.
  void refreshJoints();
  void addTouch(BodyImpl* other, ContactKind kind);
  Touch* findTouch(BodyImpl* other, ContactKind kind);
  void clearSummary();
  std::shared_ptr<Body> shared() const { return self->shared_from_this(); }
};

// Solver state of one row (one degree of freedom) of a joint.
struct Row {
  double mass = 0;     // effective mass, 0 when the row cannot act
  double bias = 0;     // target velocity correction
  double massScale = 1;
  double impulseScale = 0;
  double accumulated = 0;
};

struct JointImpl {
  Joint* self = nullptr;
  JointKind kind;
  cpConstraint cc;
  std::shared_ptr<Body> a, b;
  SpaceImpl* space = nullptr;
  bool inSolver = false;
  bool active = true;

  bool stiff;
  double frequency;
  double damping;
  double maxForce;
  double maxError;
  bool breakUnderForce;
  bool breakUnderError;
  bool removeOnBreak;

  Vec2 anchorA, anchorB;  // in each body's frame
  double phase = 0;
  double jointMin = 0, jointMax = 0;
  double ratio = 1;
  double rate = 0;
  Vec2 direction{1, 0};

  // Solver state of the current step.
  cpVect r1 = cpvzero, r2 = cpvzero;
  cpVect n = cpvzero;      // distance: direction; line: axis
  cpVect perp = cpvzero;   // line: normal of the axis
  double s1 = 0, s2 = 0, s1p = 0, s2p = 0;  // line: lever arms
  cpMat2x2 pointMass{};    // pivot, weld: inverse of the 2x2 mass matrix
  cpVect pointBias = cpvzero;
  cpVect pointAccumulated = cpvzero;
  double pointMassScale = 1, pointImpulseScale = 0;
  bool pointUsable = false;
  Row rows[3];  // weld: angle; distance, angle, line: lower, upper, (line) normal; motor: drive
  double lastDt = 0;

  explicit JointImpl(JointKind k);
  ~JointImpl();
  bool hasAnchors() const;
  bool shouldAct() const;
  // Puts the joint into or takes it out of the solver as shouldAct says.
  void refresh();
  void resetSolverState();
  void detachBody(std::shared_ptr<Body>& slot);
  void attachBody(std::shared_ptr<Body>& slot, std::shared_ptr<Body> body);
  double currentForce() const;
  double currentError() const;
};

struct ListenerEntry {
  BreakListener* listener;
  unsigned long serial;
};

struct SpaceImpl {
  Space* self = nullptr;
  cpSpace* cs = nullptr;
  std::shared_ptr<Body> worldBody;
  std::vector<std::shared_ptr<Body>> bodies;
  std::vector<std::shared_ptr<Joint>> joints;
  std::vector<ListenerEntry> listeners;  // sorted by precedence, high first
  unsigned long nextSerial = 1;
  int velocityIterations = defaults::kVelocityIterations;
  int positionIterations = defaults::kPositionIterations;
  SolverSettings settings;
  bool stepping = false;
  double stepDt = 0;

  void addBody(BodyImpl& body);
  void removeBody(BodyImpl& body);
  void addJoint(JointImpl& joint);
  void removeJoint(JointImpl& joint);
  void applyIterations();
  // Joints that broke in the last sub-step, in the order they joined.
  void checkBreaks(std::vector<std::shared_ptr<Joint>>& broken);
};

// Custom constraint class shared by every joint kind.
const cpConstraintClass* jointClass();

// Signed distance between two shapes in world coordinates.
double shapeDistance(const ShapeImpl& a, const ShapeImpl& b);
double shapePointDistance(const ShapeImpl& s, Vec2 p);

// The layer refuses non-finite input: Chipmunk would spread NaN to every body
// it touches.
inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline void requireFinite(Vec2 v, const char* what) {
  if (!finite(v)) throw rt::Error(std::string(what) + " must be finite");
}
inline void requireFinite(double v, const char* what) {
  if (!std::isfinite(v)) throw rt::Error(std::string(what) + " must be finite");
}

}  // namespace phys::detail

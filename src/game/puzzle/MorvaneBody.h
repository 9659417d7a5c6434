// The snap logic of one movable part: remembers the solved pose, damps the
// free part, clicks as it turns, snaps it home when it is released close
// enough and the hinge tree allows it, and frees it (with its parent's or
// its own subtree) when it is pressed. Also gives the part its weight.
#pragma once

#include <memory>

#include "physics/types.h"

namespace phys {
class Body;
class Material;
}  // namespace phys
class ConnectionBranch;
class MorvanePart;
class VektPartBody;

class MorvaneBody {
 public:
  using MaterialPtr = std::shared_ptr<phys::Material>;

  // The world has put MDefault on the body already: the weight is measured under it.
  MorvaneBody(std::shared_ptr<VektPartBody> body, MaterialPtr MDefault, MaterialPtr MSnapped, MaterialPtr MHeavy,
              MaterialPtr MLight);
  ~MorvaneBody();
  MorvaneBody(const MorvaneBody&) = delete;
  MorvaneBody& operator=(const MorvaneBody&) = delete;

  // The start pose; rotation in radians.
  void setInit(double x, double y, double r);
  void setGraphics(MorvanePart* part);
  const std::shared_ptr<VektPartBody>& getBody() const { return body; }

  void update(double globalFriction, double minSnapDis, double minSnapRot);
  void snap();
  void unsnap();
  void makeStatic();
  void makeNotStatic();
  bool isSnapped() const { return snapped; }
  bool isStatic() const { return staticed; }
  void destroy();

  // The press callback the physics world calls before it grabs the body.
  void onBodyClickedInPhysicsWorld();

  // The part's own materials (after the weighting).
  const MaterialPtr& getDefaultMaterial() const { return MDefault; }
  const MaterialPtr& getLightMaterial() const { return MLight; }
  phys::Vec2 getSnapPosition() const { return snapPos; }
  double getSnapRotation() const { return snapRot; }

  MorvanePart* ZMPart = nullptr;
  ConnectionBranch* branch = nullptr;

 private:
  void setWeight();
  void rotationClick(double degrees);
  // The three conditions on the part's node: parent fixed, nothing held
  // from the part down to the root, no held direct child.
  bool treeAllowsSnap() const;
  // The level's hinges of this part (pivots to another level body).
  template <class F>
  void forEachHinge(F&& f);

  phys::Vec2 snapPos;
  double snapRot = 0;
  std::shared_ptr<VektPartBody> body;
  std::shared_ptr<phys::Body> b;
  MorvanePart* part = nullptr;
  MaterialPtr MDefault;
  MaterialPtr MHeavy;
  MaterialPtr MLight;
  bool snapped = false;
  bool staticed = false;
  double clickRotation;
  double lastRotation = 0;
  double defaultWeigth;
  double lightWeigthCoeff;
};

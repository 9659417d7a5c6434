// Joints between two bodies. A joint can be made before its bodies are set;
// it belongs to a space of its own and acts while it is active, both bodies
// are set and in that space, and at least one of them is dynamic.
//
// The kinds (A is the first body, B the second; anchors are in each body's
// own frame):
// - Pivot: the two anchors meet.
// - Weld: the anchors meet and B's rotation stays A's rotation plus phase.
// - Distance: the anchors stay between jointMin and jointMax apart.
// - Angle: B's rotation minus ratio x A's rotation stays within
//   jointMin..jointMax.
// - Line: B's anchor stays on the line through A's anchor along direction
//   (in A's frame), between jointMin and jointMax along it; rotation is free.
// - Motor: B's angular velocity minus ratio x A's is driven to rate, with at
//   most maxForce of torque.
// The settings stiff, frequency, damping, maxForce, maxError,
// breakUnderForce, breakUnderError and removeOnBreak, and how a joint breaks,
// are described in defaults.h.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "physics/types.h"

namespace phys {

class Body;
class Space;
namespace detail { struct JointImpl; }

enum class JointKind { Pivot, Weld, Distance, Angle, Line, Motor };

// A setting read or written by name: Booleans and numbers. A number given
// for a Boolean setting counts as true when non-zero; a Boolean given for a
// number counts as 0 or 1.
using JointSetting = std::variant<bool, double>;

class Joint : public std::enable_shared_from_this<Joint> {
 public:
  static std::shared_ptr<Joint> pivot(Vec2 anchorA = {}, Vec2 anchorB = {});
  static std::shared_ptr<Joint> weld(Vec2 anchorA = {}, Vec2 anchorB = {}, double phase = 0);
  static std::shared_ptr<Joint> distance(Vec2 anchorA, Vec2 anchorB, double jointMin, double jointMax);
  static std::shared_ptr<Joint> angle(double jointMin, double jointMax, double ratio = 1);
  static std::shared_ptr<Joint> line(Vec2 anchorA, Vec2 anchorB, Vec2 direction, double jointMin, double jointMax);
  static std::shared_ptr<Joint> motor(double rate, double ratio = 1);
  ~Joint();
  Joint(const Joint&) = delete;
  Joint& operator=(const Joint&) = delete;

  JointKind kind() const;

  const std::shared_ptr<Body>& bodyA() const;
  const std::shared_ptr<Body>& bodyB() const;
  void setBodyA(std::shared_ptr<Body> body);
  void setBodyB(std::shared_ptr<Body> body);
  void setBodies(std::shared_ptr<Body> a, std::shared_ptr<Body> b);

  Space* space() const;
  void setSpace(Space* space);
  bool isActive() const;
  void setActive(bool active);
  // Whether the solver works on it in the next step (see the header comment).
  bool isActing() const;

  bool isStiff() const;
  void setStiff(bool stiff);
  double frequency() const;
  void setFrequency(double hz);
  double damping() const;
  void setDamping(double ratio);
  double maxForce() const;
  void setMaxForce(double force);
  double maxError() const;
  void setMaxError(double error);
  bool breaksUnderForce() const;
  void setBreakUnderForce(bool on);
  bool breaksUnderError() const;
  void setBreakUnderError(bool on);
  bool removesOnBreak() const;
  void setRemoveOnBreak(bool on);

  // Kind-specific values; asking a kind that lacks one throws rt::Error.
  Vec2 anchorA() const;   // pivot, weld, distance, line
  Vec2 anchorB() const;
  void setAnchorA(Vec2 local);
  void setAnchorB(Vec2 local);
  double phase() const;   // weld
  void setPhase(double radians);
  double jointMin() const;  // distance, angle, line
  double jointMax() const;
  void setJointMin(double v);
  void setJointMax(double v);
  double ratio() const;   // angle, motor
  void setRatio(double v);
  double rate() const;    // motor
  void setRate(double v);
  Vec2 direction() const; // line, in A's frame, as given
  void setDirection(Vec2 d);

  // By name: "stiff", "frequency", "damping", "maxForce", "maxError",
  // "breakUnderForce", "breakUnderError", "removeOnBreak", "active", and
  // where the kind has them "phase", "jointMin", "jointMax", "ratio", "rate".
  // Nothing (or false) for a name the joint lacks.
  std::optional<JointSetting> setting(std::string_view name) const;
  bool setSetting(std::string_view name, const JointSetting& value);

  // Force (torque for angle and motor joints) the joint applied in the last
  // step, and its error now; 0 while it does not act.
  double force() const;
  double error() const;

  detail::JointImpl& impl() const { return *impl_; }

 private:
  explicit Joint(JointKind kind);
  std::unique_ptr<detail::JointImpl> impl_;
};

}  // namespace phys

/*
 * Builds one physics joint from save data and ties it to two body parts. createNew reads the
 * settings and makes the joint without bodies; assignBody then supplies each body and turns the
 * stored world anchor into that body's local one, after which setSpace can let the joint in. A
 * pivot part owns a pivot and a weld with the same ends, and constraint points at the active one.
 * If the record is unusable constraint stays null, and the later calls have no joint to act on.
 */
#include "world/VektPartConstraint.h"

#include <array>
#include <cmath>
#include <optional>

#include "physics/body.h"
#include "physics/space.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"

namespace {

// The settings copied from save data onto the joints, in this order.
constexpr std::array<const char*, 8> kSettings = {"stiff",    "frequency",       "damping",         "maxForce",
                                                  "maxError", "breakUnderForce", "breakUnderError", "removeOnBreak"};

// A save-data value as a joint setting: Booleans stay Booleans, anything
// else reads as a number; none for what reads as no number.
std::optional<phys::JointSetting> asSetting(const codec::Value& value) {
  // Tested first, because toNumber would turn a Boolean into a number and the setting would lose
  // its type.
  if (value.isBoolean()) return phys::JointSetting(value.asBool());
  const double n = value.toNumber();
  if (std::isnan(n)) return std::nullopt;
  return phys::JointSetting(n);
}

// The first number of entry `which` of "ddp", when it is a whole number.
std::optional<int64_t> ddpIndex(const codec::Value& ddp, int which) {
  // Each entry of "ddp" is itself a list, of which only the first element is read.
  const codec::Value first = ddp.get(which).get(0);
  if (!first.isNumber()) return std::nullopt;
  const double n = first.asNumber();
  if (!std::isfinite(n) || n != std::trunc(n)) return std::nullopt;
  return static_cast<int64_t>(n);
}

}  // namespace

VektPartConstraint::VektPartConstraint(int32_t x, int32_t y) : VektPart(x, y) {
  // The registered keys are what assignAllProperties walks through in createNew.
  for (const char* setting : kSettings) registerProperty(setting);
}

VektPartConstraint::~VektPartConstraint() = default;

void VektPartConstraint::loadSaveData(const codec::Value& saveData_) {
  VektPart::loadSaveData(saveData_);
  const codec::Value cuid = saveData.get("cuid");
  if (cuid.isAbsent()) return;
  auto id = [&](int i) {
    // A missing entry gives "", so one end can be named without the other.
    const codec::Value v = cuid.get(i);
    return v.isAbsent() ? std::string() : v.toText();
  };
  connectedID1 = id(0);
  connectedID2 = id(1);
}

bool VektPartConstraint::readAnchors() {
  const codec::Value ddp = saveData.get("ddp");
  const size_t count = pointList ? pointList->size() : 0;
  const auto i1 = ddpIndex(ddp, 0);
  const auto i2 = ddpIndex(ddp, 1);
  // Both indices are checked before either anchor is written, so a failure changes no anchor. The
  // empty optionals are ruled out first, since the later tests read their values.
  if (!i1 || !i2 || *i1 < 0 || *i2 < 0 || size_t(*i1) >= count || size_t(*i2) >= count) {
    rt::trace("Warning: joint " + uniqueID + " names anchor points in \"ddp\" that its " + std::to_string(count) +
              " points lack. The joint is skipped.");
    return false;
  }
  anchorON = true;
  const rt::Point at{double(initX), double(initY)};
  // Points are relative to the part. With the part at (100, 50), point (10, 5) becomes the world
  // anchor (110, 55).
  anchorWorld1 = (*pointList)[size_t(*i1)] + at;
  anchorWorld2 = (*pointList)[size_t(*i2)] + at;
  return true;
}

bool VektPartConstraint::makeJoint(const std::string& subtype) {
  const bool anchored =
      subtype == "PivotJoint" || subtype == "WeldJoint" || subtype == "DistanceJoint" || subtype == "LineJoint";
  const bool known = anchored || subtype == "AngleJoint" || subtype == "MotorJoint";
  if (!known) {
    rt::trace("Warning: joint " + uniqueID + " has the kind \"" + subtype + "\", which is none of the six. " +
              "No joint is made.");
    return false;
  }
  // The numbers each kind needs; a record without one makes no joint.
  auto need = [&](const char* key, double& into) {
    into = saveData.get(key).toNumber();
    if (std::isfinite(into)) return true;
    rt::trace(std::string("Warning: joint ") + uniqueID + " lacks a number for \"" + key + "\". No joint is made.");
    return false;
  };
  // Everything that can fail is checked before a joint is made, so a false result leaves
  // constraint as it was.
  if (subtype == "DistanceJoint" || subtype == "AngleJoint")
    if (!need("jointMin", jointMin) || !need("jointMax", jointMax)) return false;
  if (subtype == "AngleJoint" || subtype == "MotorJoint")
    if (!need("ratio", ratio)) return false;
  if (subtype == "MotorJoint" && !need("rate", rate)) return false;
  if (anchored && !readAnchors()) return false;

  if (subtype == "PivotJoint") {
    pivotJoint = phys::Joint::pivot(anchor1, anchor2);
    // The weld is made together with the pivot, so a later switch only changes which of the two is
    // active. A non-null pivotJoint therefore implies a non-null weldJoint.
    weldJoint = phys::Joint::weld(anchor1, anchor2, phase);
    constraint = pivotJoint;
  } else if (subtype == "WeldJoint") {
    constraint = phys::Joint::weld(anchor1, anchor2, phase);
  } else if (subtype == "DistanceJoint") {
    constraint = phys::Joint::distance(anchor1, anchor2, jointMin, jointMax);
  } else if (subtype == "AngleJoint") {
    constraint = phys::Joint::angle(jointMin, jointMax, ratio);
  } else if (subtype == "LineJoint") {
    // The slide range runs from the first anchor to the second: anchors (0, 0) and (30, 40) give 0
    // to 50.
    direction = anchorWorld2 - anchorWorld1;
    jointMin = 0;
    jointMax = direction.length();
    constraint = phys::Joint::line(anchor1, anchor2, direction, jointMin, jointMax);
  } else {
    constraint = phys::Joint::motor(rate, ratio);
  }
  return true;
}

void VektPartConstraint::createNew(const codec::Value& saveData_, const VektPointList& points) {
  // Set before makeJoint, because readAnchors looks up its points in this list.
  pointList = points;
  loadSaveData(saveData_);
  if (!makeJoint(getSubtypeText())) return;
  // For a pivot part this covers both joints, so they start with equal settings. For other kinds
  // weldJoint is null and is passed over.
  for (const auto& joint : {constraint, weldJoint}) {
    if (!joint) continue;
    assignAllProperties([&](const std::string&, const std::string& property, const codec::Value& value) {
      if (const auto setting = asSetting(value))
        joint->setSetting(property, *setting);
      else if (joint == constraint)
        rt::trace("Warning: joint " + uniqueID + " has no number for \"" + property + "\". It keeps its own.");
    });
  }
}

void VektPartConstraint::assignBody(int which, const std::shared_ptr<VektPartBody>& bodyPart) {
  (which == 1 ? vektBody1 : vektBody2) = bodyPart;
  const std::shared_ptr<phys::Body> b = bodyPart ? bodyPart->getBody() : nullptr;
  if (!constraint || !b) return;
  // A pivot part links its pivot; the spare weld follows it.
  const std::shared_ptr<phys::Joint>& joint = pivotJoint ? pivotJoint : constraint;
  // Giving the same body again changes nothing. Recomputing the anchor after the body had moved
  // would shift it.
  if ((which == 1 ? joint->bodyA() : joint->bodyB()) == b) return;
  rt::Point& anchor = which == 1 ? anchor1 : anchor2;
  // An unrotated body at (100, 50) turns the world anchor (110, 55) into (10, 5). Joints without
  // anchors skip the result through anchorON.
  anchor = b->worldToLocal(which == 1 ? anchorWorld1 : anchorWorld2);
  for (const auto& j : {joint, weldJoint}) {
    if (!j) continue;
    if (which == 1) {
      if (anchorON) j->setAnchorA(anchor);
      j->setBodyA(b);
    } else {
      if (anchorON) j->setAnchorB(anchor);
      j->setBodyB(b);
    }
  }
}

void VektPartConstraint::assignBody1(const std::shared_ptr<VektPartBody>& bodyPart) { assignBody(1, bodyPart); }
void VektPartConstraint::assignBody2(const std::shared_ptr<VektPartBody>& bodyPart) { assignBody(2, bodyPart); }

void VektPartConstraint::setSpace(phys::Space* space, bool force) {
  if (!alive || !constraint) return;
  // A joint with a missing end may not enter a space, but null passes, so it can still be taken
  // out by force.
  if (space && (!constraint->bodyA() || !constraint->bodyB())) return;
  if (!constraint->space() || force) constraint->setSpace(space);
  // The joint of a pivot part that is not current waits inactive beside it.
  if (pivotJoint) {
    // The spare always shares the current joint's space, which is why the switches need not touch
    // the space.
    const auto& spare = constraint == pivotJoint ? weldJoint : pivotJoint;
    spare->setActive(false);
    spare->setSpace(constraint->space());
  }
}

void VektPartConstraint::switchFromPivotToWeldJoint() {
  if (!alive || !pivotJoint || constraint != pivotJoint) return;
  // The old joint is switched off before the other is switched on, so the two do not act together.
  pivotJoint->setActive(false);
  weldJoint->setActive(true);
  constraint = weldJoint;
}

void VektPartConstraint::switchFromWeldToPivotJoint() {
  // A part whose own kind is a weld has no pivotJoint and is turned away here.
  if (!alive || !pivotJoint || constraint != weldJoint) return;
  weldJoint->setActive(false);
  pivotJoint->setActive(true);
  constraint = pivotJoint;
}

void VektPartConstraint::overrideConstraintPropertyValue(const std::string& property, const codec::Value& value) {
  if (!alive || !constraint) return;
  // An unknown name is caught before anything is written.
  if (!constraint->setting(property)) {
    rt::trace("warning: property - " + property + ", does not exist in constraint");
    return;
  }
  if (const auto setting = asSetting(value))
    constraint->setSetting(property, *setting);
  else
    rt::trace("Warning: joint " + uniqueID + " is given no number for \"" + property + "\". It keeps its own.");
}

void VektPartConstraint::breakConstraint() {
  if (alive) destroy();
}

void VektPartConstraint::destroy() {
  if (!alive) return;
  // For a pivot part the current joint appears twice in this list; the second pass finds it
  // already out of the space and without bodies. The list holds its own references, so the joints
  // last until the loop ends.
  for (const auto& joint : {constraint, weldJoint, pivotJoint}) {
    if (!joint) continue;
    joint->setSpace(nullptr);
    joint->setBodies(nullptr, nullptr);
  }
  constraint = pivotJoint = weldJoint = nullptr;
  pointList = nullptr;
  vektBody1 = vektBody2 = nullptr;
  anchorWorld1 = anchorWorld2 = anchor1 = anchor2 = direction = rt::Point{};
  VektPart::destroy();
}

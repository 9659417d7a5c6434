/*
 * Turns the position and velocity of a followed body into a view matrix, in one of three modes
 * that finishAssign picks from the save data: a fixed follow, a smooth move, or a curved lead with
 * a zoom driven by speed. createNew sets a world point and assignBody1 turns it into an offset
 * from the body, so they run in that order. update starts from the state its caller passes in,
 * works on the member copies and leaves the result there for the getters, ready to be passed in
 * again.
 */
#include "world/parts/VektPartCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Global.h"
#include "physics/body.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/parts/VektPartCondition.h"

VektPartCamera::VektPartCamera(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartCamera::~VektPartCamera() = default;

void VektPartCamera::createNew(const codec::Value& saveData_, const VektPointList& points) {
  loadSaveData(saveData_);
  // The index is read from the stored member, so loading has to come first. An index outside the
  // list, or no list at all, leaves p at its default instead of failing.
  const int32_t index = saveData.get("cdp").get(0).toInt32();
  rt::Point p;
  if (points && index >= 0 && static_cast<size_t>(index) < points->size()) p = (*points)[static_cast<size_t>(index)];
  offsetPoint = {p.x + initX, p.y + initY};
}

void VektPartCamera::loadSaveData(const codec::Value& saveData_) {
  VektPart::loadSaveData(saveData_);
  const codec::Value ids = saveData.get("cuid");
  // Without a list the ids keep their former values; an entry absent from the list becomes empty
  // text.
  if (!ids.isList()) return;
  auto text = [](const codec::Value& v) { return v.isAbsent() ? std::string() : v.toText(); };
  connectedID1 = text(ids.get(0));
  connectedID2 = text(ids.get(1));
}

std::string VektPartCamera::getConnectedID1() const { return connectedID1; }
std::string VektPartCamera::getConnectedID2() const { return connectedID2; }

void VektPartCamera::assignBody1(const std::shared_ptr<VektPartBody>& body) {
  if (!body || body->getBody() == body1) return;
  body1 = body->getBody();
  // Measured from where the body starts, not from where it is now, so a late link gives the same
  // offset. A point at x 150 and a body starting at 100 give 50.
  offsetPos = rt::Point{offsetPoint.x - body->getInitX(), offsetPoint.y - body->getInitY()};
}

void VektPartCamera::assignCondition1(const std::shared_ptr<VektPartCondition>& condition_) { condition = condition_; }

void VektPartCamera::finishAssign() {
  // Any other behaviour leaves both flags false, which selects the curved mode. The mode has to be
  // settled before the first update, because checkSettings caches its verdict for the mode it
  // finds.
  moveToBody = staticFollow = false;
  const std::string behaviour = saveData.get("behaviour").isString() ? saveData.get("behaviour").asString() : "";
  if (behaviour == "staticFollowBody") staticFollow = true;
  if (behaviour == "smoothMoveToBody") moveToBody = true;
}

bool VektPartCamera::checkSettings() {
  if (settingsUsable) return *settingsUsable;
  using Keys = std::vector<const char*>;
  const Keys keys = staticFollow ? Keys{"zoomTransformMax"}
                    : moveToBody ? Keys{"posVelocityCurve", "zoomSpeedCoeff"}
                                 : Keys{"posVelocityMax", "posTransformMaxX", "posTransformMaxY", "posSpeedCoeff",
                                        "posVelocityCurve", "zoomVelocityMax", "zoomTransformMin",
                                        "zoomTransformMax", "zoomSpeedCoeff", "zoomVelocityCurve"};
  // The keys that divide: zero gives no finite view either.
  const Keys divisors = staticFollow ? Keys{"zoomTransformMax"}
                        : moveToBody ? Keys{"posVelocityCurve"}
                                     : Keys{"posVelocityMax", "posVelocityCurve", "zoomVelocityMax",
                                            "zoomVelocityCurve", "zoomTransformMin"};
  std::string missing;
  auto note = [&missing](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
  for (const char* key : keys)
    if (!std::isfinite(saveData.get(key).toNumber())) note(key);
  // A key noted above as not finite never equals zero, so no key is listed twice.
  for (const char* key : divisors)
    if (saveData.get(key).toNumber() == 0) note(std::string(key) + " = 0");
  settingsUsable = missing.empty();
  if (!*settingsUsable) rt::trace("warning: " + toString() + " has no usable " + missing + "; it never gives a view");
  return *settingsUsable;
}

namespace {
// From 0 at rest through 0.5 at half of vmax to 1 at vmax, signed as v.
double curve(double v, double vmax, double k) {
  // The clamp holds t between -1 and 1, and so f between 0 and 1. With vmax 10, v 5 gives t 0 and
  // f 0.5, and v 10 gives t 1 and f 1. A k of 0 would divide by atan(0), which is why the curve
  // keys are among the divisors.
  v = std::clamp(v, -vmax, vmax);
  const double t = 2 * std::abs(v) / vmax - 1;
  const double f = 0.5 * (std::atan(t * k) / std::atan(k) + 1);
  return v < 0 ? -f : f;
}
}  // namespace

void VektPartCamera::moveCurved(const rt::Point& B, const rt::Point& V) {
  const double vmax = saveData.get("posVelocityMax").toNumber();
  const double k = saveData.get("posVelocityCurve").toNumber();
  const double coeff = saveData.get("posSpeedCoeff").toNumber();
  auto axis = [&](double b, double v, double T, double& P, double& S) {
    const double destination = curve(v, vmax, k) * T + b;
    // S holds the body's place at the previous update, so b - S carries the camera along with the
    // body while coeff closes part of the gap to the lead point. With b 110, S 100, P 100, T 50,
    // half of vmax and coeff 0.1, the destination is 135, the step 3.5 + 10, and P becomes 113.5.
    const double step = (destination - P) * coeff + (b - S);
    S = b;
    P += step;
  };
  axis(B.x, V.x, saveData.get("posTransformMaxX").toNumber(), cameraPosition.x, cameraSpeed.x);
  axis(B.y, V.y, saveData.get("posTransformMaxY").toNumber(), cameraPosition.y, cameraSpeed.y);
}

void VektPartCamera::zoomCurved(double speed) {
  const double f =
      curve(speed, saveData.get("zoomVelocityMax").toNumber(), saveData.get("zoomVelocityCurve").toNumber());
  const double zMin = saveData.get("zoomTransformMin").toNumber();
  const double zMax = saveData.get("zoomTransformMax").toNumber();
  // cameraZoom.x is the eased distance above zoomTransformMin, not a scale. With limits 1 and 2,
  // full speed, a coefficient of 0.1 and a start at 0, it becomes 0.1 and the scale 1 / 1.1.
  cameraZoom.x += (f * (zMax - zMin) - cameraZoom.x) * saveData.get("zoomSpeedCoeff").toNumber();
  scale = 1 / (cameraZoom.x + zMin);
}

std::optional<rt::Matrix> VektPartCamera::update(const std::optional<rt::Point>& lastPosition,
                                                 const std::optional<rt::Point>& lastZoom,
                                                 const std::optional<rt::Point>& lastSpeed, double lastScale,
                                                 double offsetX, double offsetY) {
  if (!alive) return std::nullopt;
  if (condition && !condition->getState()) return std::nullopt;
  // The settings are checked last, so the warning appears only once the camera has a body and its
  // condition holds.
  if (!body1 || !checkSettings()) return std::nullopt;
  const rt::Point B = body1->position();
  if (!lastPosition) {
    cameraPosition = B;
    cameraZoom = {0, 0};
    // Seeding this with the body's place makes the first b - S in moveCurved zero; a zero point
    // here would throw the camera by the body's whole coordinate.
    cameraSpeed = B;
    scale = 1;
  } else {
    cameraPosition = *lastPosition;
    cameraZoom = lastZoom.value_or(rt::Point{});
    cameraSpeed = lastSpeed.value_or(B);
    scale = std::isfinite(lastScale) ? lastScale : 1;
  }
  const rt::Point V = body1->velocity();
  const double speed = std::sqrt(V.x * V.x + V.y * V.y);
  if (staticFollow) {
    cameraPosition = B;
    scale = 1 / saveData.get("zoomTransformMax").toNumber();
  } else if (moveToBody) {
    const double divisor = saveData.get("posVelocityCurve").toNumber() * 5;
    // In this mode cameraSpeed is the step itself, not the body's last place. A posVelocityCurve
    // of 4 gives a divisor of 20, so a gap of 100 closes by 5 in this update.
    cameraSpeed = {(B.x - cameraPosition.x) / divisor, (B.y - cameraPosition.y) / divisor};
    cameraPosition = {cameraPosition.x + cameraSpeed.x, cameraPosition.y + cameraSpeed.y};
    scale -= (scale - 1) * saveData.get("zoomSpeedCoeff").toNumber();
  } else {
    moveCurved(B, V);
    zoomCurved(speed);
  }
  const double W = Global::stageWidth, H = Global::stageHeight;
  const rt::Point offset = offsetPos.value_or(rt::Point{});
  // The translation puts the camera position plus offset at the middle of the stage at any scale.
  // With W 800, position 100, no offset and scale 0.5 it is 150 + 200 = 350, and 100 * 0.5 + 350
  // is 400. The shake is added afterwards, so the scale does not change it.
  matrix = rt::Matrix(scale, 0, 0, scale, (-cameraPosition.x - offset.x + W / 2) * scale - W / 2 * (scale - 1) + offsetX,
                      (-cameraPosition.y - offset.y + H / 2) * scale - H / 2 * (scale - 1) + offsetY);
  return matrix;
}

rt::Point VektPartCamera::getCameraPosition() const { return cameraPosition; }
rt::Point VektPartCamera::getCameraZoom() const { return cameraZoom; }
rt::Point VektPartCamera::getCameraSpeed() const { return cameraSpeed; }
double VektPartCamera::getScale() const { return scale; }

void VektPartCamera::destroy() {
  if (!alive) return;
  connectedID1.clear();
  body1.reset();
  condition.reset();
  offsetPos.reset();
  VektPart::destroy();
}

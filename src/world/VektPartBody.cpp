/*
 * Keeps one rigid body of the physics engine in step with a list of shape records, each with its
 * own save data, shapes and optional texture. Loading fills the list through addPart and ends with
 * align, whose shift is kept in bodyOffsetX and bodyOffsetY for shapes and textures. Linking then
 * hands out materials by name and bitmaps and layers per record, and the frame calls apply forces
 * and draw. Adding or removing a record takes the body out of its space, so setSpace has to
 * follow. After destroy the body is null, which the many null tests guard against.
 */
#include "world/VektPartBody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/AF.h"
#include "graphics/BitmapDataTexture.h"
#include "graphics/GraphicAssetList.h"
#include "physics/joint.h"
#include "physics/polygon.h"
#include "physics/shape.h"
#include "physics/space.h"
#include "runtime/display/sprite.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"
#include "store/GameSaveFile.h"

namespace {

// NaN marks a pose that was never set, since any finite number could be a real coordinate. It
// differs even from itself, so test it with std::isnan and not with ==.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
// The stand-in square for a polygon that crosses itself.
constexpr double kIntersectingPolygonSize = 100;

// Missing or unknown text falls through to Dynamic, the same type the constructor gives the body.
phys::BodyType bodyTypeFromText(const std::string& text) {
  if (text == "KINEMATIC") return phys::BodyType::Kinematic;
  if (text == "STATIC") return phys::BodyType::Static;
  return phys::BodyType::Dynamic;
}

// A number setting read from save data; one that does not read as a finite
// number keeps its default rather than poisoning the body.
double finiteOr(const codec::Value& saveData, std::string_view key, double fallback) {
  const double v = saveData.numberOr(key, fallback);
  return std::isfinite(v) ? v : fallback;
}

std::string textOf(const codec::Value& saveData, std::string_view key) {
  const codec::Value v = saveData.get(key);
  return v.isAbsent() ? "" : v.toText();
}

// A polygon the engine can give area to: finite corners, not all on one line.
bool hasArea(const phys::Polygon& points) {
  // Checked before the winding, which means nothing once a corner is NaN or infinite.
  for (const rt::Point& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return phys::winding(points) != phys::Winding::None;
}

void refuse(const std::string& uniqueID, const char* why) {
  rt::trace("Warning: shape record " + uniqueID + " " + why + ". It gets no shape.");
}

}  // namespace

VektPartBody::VektPartBody(int32_t x, int32_t y)
    : VektPart(x, y),
      body(phys::Body::create(phys::BodyType::Dynamic, {double(x), double(y)})),
      initBodyX(kUnset),
      initBodyY(kUnset),
      initBodyR(kUnset) {
  // Both keys name the member "filter", but the writer in addPart ignores that name and picks the
  // field by the key.
  registerProperty("collisionGroup", "filter");
  registerProperty("collisionMask", "filter");
}

// Covers a part that is dropped without destroy; after destroy the list is already empty. Clearing
// each tree breaks cycles that reference counting would never free.
VektPartBody::~VektPartBody() {
  for (VektShapeRecord& record : partList) codec::clearTree(record.saveData);
}

void VektPartBody::loadSaveData(const codec::Value& saveData_) {
  // Has to come first: the lines below read the member saveData, which this call sets.
  VektPart::loadSaveData(saveData_);
  setBodyType(textOf(saveData, "bodyType"));
  // The three velocities are read as whole numbers, so a fraction in the save data is lost.
  const double vx = saveData.get("velocityX").toInt32();
  const double vy = saveData.get("velocityY").toInt32();
  const double w = saveData.get("velocityAngular").toInt32();

  gravityForce = saveData.get("gravityForce").toBoolean();
  gravityForceX = gravityForce ? finiteOr(saveData, "gravityForceX", 0) : 0;
  gravityForceY = gravityForce ? finiteOr(saveData, "gravityForceY", 0) : 0;

  frictionVelocityCoeff = saveData.get("frictionVelocityCoeff").toBoolean();
  frictionVelocityCoeffX = frictionVelocityCoeffY = frictionVelocityCoeffR = 1;
  if (frictionVelocityCoeff) {
    // The XY value is the fallback for both axes but not for rotation. With XY 0.9 and only Y
    // given as 0.5, the factors become X 0.9, Y 0.5 and R 1.
    const double xy = finiteOr(saveData, "frictionVelocityCoeffXY", 1);
    frictionVelocityCoeffX = finiteOr(saveData, "frictionVelocityCoeffX", xy);
    frictionVelocityCoeffY = finiteOr(saveData, "frictionVelocityCoeffY", xy);
    frictionVelocityCoeffR = finiteOr(saveData, "frictionVelocityCoeffR", 1);
  }
  if (body) {
    body->setVelocity({vx, vy});
    body->setAngularVelocity(w);
  }
}

void VektPartBody::setBodyType(const std::string& bodyType) {
  const phys::BodyType type = bodyTypeFromText(bodyType);
  if (body && body->type() != type) body->setType(type);
}

// ---- shape records --------------------------------------------------------

std::vector<std::shared_ptr<phys::Shape>> VektPartBody::buildShapes(const VektGeometry& geometry,
                                                                    const std::string& uniqueID) const {
  std::vector<std::shared_ptr<phys::Shape>> shapes;
  if (const auto* circle = std::get_if<std::shared_ptr<phys::Shape>>(&geometry)) {
    // Written as a negated comparison so that a NaN area is refused too.
    if (!*circle || !((*circle)->area() > 0))
      refuse(uniqueID, "is a circle without area (its radius is less than 1)");
    else
      shapes.push_back(*circle);
    return shapes;
  }
  const VektPolygonGeometry& polygon = std::get<VektPolygonGeometry>(geometry);
  if (!hasArea(polygon)) {
    refuse(uniqueID, "is a polygon without area (fewer than three distinct points, or all on one line)");
    return shapes;
  }
  if (!phys::isSimple(polygon)) {
    rt::trace("Error: can't have intersecting polygon. Fix polygon and reload");
    shapes.push_back(phys::Shape::polygon(phys::boxPolygon(kIntersectingPolygonSize, kIntersectingPolygonSize)));
    return shapes;
  }
  // A concave outline yields several convex shapes, at least two for an L. They share one record,
  // so removePart takes them out together.
  for (const phys::Polygon& piece : phys::decomposeConvex(polygon)) shapes.push_back(phys::Shape::polygon(piece));
  return shapes;
}

void VektPartBody::addPart(const VektGeometry& geometry, const std::string& uniqueID, const std::string& modifyID,
                           int32_t layerNum_, const codec::Value& saveData_, double offsetX, double offsetY,
                           const VektPointList& texturePoints, const VektPointList& partPoints) {
  if (!body) return;
  // The body leaves its space before its shapes change and is not put back here.
  body->setSpace(nullptr);
  VektShapeRecord& record = partList.emplace_back();
  // The record needs a tree of its own, because removePart and the destructor clear it; without
  // the copy they would empty the caller's data.
  record.saveData = AF::getObjectCopy(saveData_);
  record.uniqueID = uniqueID;
  record.modifyID = modifyID;
  record.layerNum = layerNum_;
  record.partPoints = partPoints;
  // Even with no shapes the record keeps its ids, so findPart still finds it and isPartChanged can
  // compare it on the next load.
  record.shapeList = buildShapes(geometry, uniqueID);
  // A refused record has nothing to draw either.
  if (texturePoints && !record.shapeList.empty()) makeTextured(record, texturePoints, offsetX, offsetY);

  // Shapes added after an align must follow the shift it made. With a body offset of (-10, -5), a
  // record at offset (20, 0) is moved by (10, -5).
  const rt::Point move{offsetX + bodyOffsetX, offsetY + bodyOffsetY};
  for (const auto& shape : record.shapeList) {
    const PropertyWriter intoFilter = [&shape](const std::string&, const std::string& property,
                                               const codec::Value& value) {
      // The filter is read, changed in one field and written back, so the second key does not undo
      // the first. A key that the save data lacks leaves the shape's own value.
      phys::Filter filter = shape->filter();
      (property == "collisionGroup" ? filter.group : filter.mask) = value.toInt32();
      shape->setFilter(filter);
    };
    assignProperty("collisionGroup", intoFilter);
    assignProperty("collisionMask", intoFilter);
    shape->translate(move);
    body->addShape(shape);
  }
}

void VektPartBody::makeTextured(VektShapeRecord& record, const VektPointList& texturePoints, double offsetX,
                                double offsetY) {
  record.hasTexture = true;
  if (saveData.get("drawBorder").toBoolean()) {
    record.hasBorder = true;
    record.borderColor = rt::toUint32(saveData.numberOr("borderColor", 0));
    // A thickness of 0 or less is raised to 1.
    record.borderThickness = std::max(1, saveData.intOr("borderThickness", 1));
  }
  record.pointList = std::make_shared<std::vector<rt::Point>>();
  record.pointList->reserve(texturePoints->size());
  // Only the record's offset goes in here. The body's offset is handed over separately in
  // updateTextures; adding it here as well would count it twice.
  for (const rt::Point& p : *texturePoints) record.pointList->push_back({p.x + offsetX, p.y + offsetY});
  record.mc = rt::Sprite::create();
  // Stays true when textured records are removed later and is reset only by destroy, so
  // updateTextures does not throw for a body that has lost its last texture.
  hadTextures = true;
}

void VektPartBody::setPartUsed(int32_t index) {
  // With three records -1 becomes 2. With none it stays -1 and the range test below ignores it.
  if (index == -1) index = int32_t(partList.size()) - 1;
  if (index >= 0 && size_t(index) < partList.size()) partList[size_t(index)].used = true;
}

// First step of a reload: clear the marks, mark each record met again with setPartUsed, then let
// removeUnusedParts drop the rest.
void VektPartBody::setPartsUnused() {
  for (auto& record : partList) record.used = false;
}

int32_t VektPartBody::findPart(const std::string& uniqueID) const {
  for (size_t i = 0; i < partList.size(); ++i)
    if (partList[i].uniqueID == uniqueID) return int32_t(i);
  return -1;
}

bool VektPartBody::isPartChanged(int32_t index, const std::string& modifyID) const {
  // An index of -1 from findPart counts as changed, and removePart ignores it, so the result of
  // findPart can be passed straight to both.
  if (index < 0 || size_t(index) >= partList.size()) return true;
  return partList[size_t(index)].modifyID != modifyID;
}

void VektPartBody::dropTexture(VektShapeRecord& record) {
  if (record.BDT) record.BDT->destroy();
  record.BDT = nullptr;
  record.pointList = nullptr;
  // The layer sprite also holds this sprite, so clearing mc alone would leave it on display.
  if (record.mc && record.mc->parent()) record.mc->parent()->removeChild(*record.mc);
  record.mc = nullptr;
  record.bitmapData = nullptr;
  record.container = nullptr;
  record.hasTexture = false;
}

void VektPartBody::removePart(int32_t index) {
  if (!body || index < 0 || size_t(index) >= partList.size()) return;
  body->setSpace(nullptr);
  VektShapeRecord& record = partList[size_t(index)];
  record.partPoints = nullptr;
  // The record's own copy: a cycle in it would keep it alive.
  codec::clearTree(record.saveData);
  record.saveData = codec::Value();
  // The body holds the shapes as well; emptying the record's list alone would leave them
  // colliding.
  for (const auto& shape : record.shapeList) body->removeShape(shape);
  record.shapeList.clear();
  if (record.hasTexture) dropTexture(record);
  // Ends the life of the reference record and moves every later record down by one index.
  partList.erase(partList.begin() + index);
}

void VektPartBody::removeUnusedParts() {
  // Runs from the back because an erase shifts only later records. If 1 and 2 of four are unused,
  // 2 goes first and 1 keeps its index.
  for (int32_t i = int32_t(partList.size()) - 1; i >= 0; --i)
    if (!partList[size_t(i)].used) removePart(i);
}

void VektPartBody::align() {
  if (!body) return;
  // Without shapes there is no centre of mass to align to, and no start pose is stored.
  if (body->shapes().empty()) {
    body->setAllowTranslation(false);
    body->setAllowRotation(false);
    return;
  }
  // The shift is measured as old minus new position. A body at (100, 100) with its centre of mass
  // at (110, 105) moves there and adds (-10, -5). The sum is kept because a reload can align the
  // body again.
  const rt::Point p0 = body->position();
  body->align();
  const rt::Point p1 = body->position();
  bodyOffsetX += p0.x - p1.x;
  bodyOffsetY += p0.y - p1.y;
  // The aligned pose becomes the start pose that resetInitPosition returns to.
  setInitPosition();
}

// ---- linking --------------------------------------------------------------

void VektPartBody::tryToAssignMaterial(const std::shared_ptr<phys::Material>& material,
                                       const std::string& name) {
  if (!body) return;
  bool assigned = false;
  const codec::Value own = saveData.get("materialName");
  // The body's own material name is tried first, and only until it has matched once. Other names,
  // and later calls with the same name, go to the records. Records without shapes are passed over.
  if (materialName.empty() && !own.isAbsent() && own.toText() == name) {
    body->setMaterial(material);
    materialName = name;
    assigned = true;
  } else {
    for (const auto& record : partList) {
      const codec::Value recordName = record.saveData.get("materialName");
      if (recordName.isAbsent() || recordName.toText() != name || record.shapeList.empty()) continue;
      for (const auto& shape : record.shapeList) shape->setMaterial(material);
      assigned = true;
    }
  }
  // A new material can change the density, and update multiplies by the mass.
  if (assigned) body->recomputeMass();
}

bool VektPartBody::doesNeedUpdate() const { return gravityForce || frictionVelocityCoeff; }

bool VektPartBody::findAndSetTextures(const LayerLinks& layerLinks,
                                      const std::shared_ptr<GraphicAssetList>& textureAssets) {
  if (!hadTextures) return false;
  for (VektShapeRecord& record : partList) {
    if (!record.hasTexture) continue;
    GraphicAssetList::Asset asset;
    if (textureAssets) {
      // An unknown subtype falls back to the placeholder asset. If that is missing too, bitmapData
      // stays null.
      asset = textureAssets->getBitmapAnimationAsset(textOf(record.saveData, "subtype"));
      if (!asset) asset = textureAssets->getBitmapAnimationAsset(GameSaveFile::asset_placeholder_square);
    }
    record.bitmapData = nullptr;
    if (asset && asset->getBitmapAnimationStorage()) {
      const auto& frames = asset->getBitmapAnimationStorage()->getBitmapData();
      // Only the first frame of an animation is used as the texture.
      if (frames && !frames->empty()) record.bitmapData = frames->front();
    }
    auto layer = layerLinks.find(record.layerNum);
    // A null container is the mark by which updateTextures skips the record.
    record.container = layer == layerLinks.end() ? nullptr : layer->second;
    if (!record.container)
      rt::trace("Warning: textured shape record " + record.uniqueID + " names layer " +
                std::to_string(record.layerNum) + ", which the world lacks. It is not drawn.");
  }
  return true;
}

void VektPartBody::setInitPosition() {
  if (!body) return;
  initBodyX = body->position().x;
  initBodyY = body->position().y;
  initBodyR = body->rotation();
}

void VektPartBody::resetInitPosition() {
  if (!body) return;
  // A body that was never re-centred has no start pose; it only stops.
  if (!std::isnan(initBodyX)) {
    body->setPosition({initBodyX, initBodyY});
    body->setRotation(initBodyR);
  }
  body->setVelocity({0, 0});
  body->setAngularVelocity(0);
}

void VektPartBody::setSpace(phys::Space* space, bool force) {
  if (!body) return;
  // A null space without force changes nothing: a body inside a space is held by the test, and one
  // outside has nothing to leave.
  if (!body->space() || force) body->setSpace(space);
}

// ---- frames and teardown --------------------------------------------------

bool VektPartBody::update() {
  if (!alive || !body) return false;
  phys::Space* space = body->space();
  // A body outside a space has no gravity to read, but the part still lives, so the answer is
  // true.
  if (!space) return true;
  if (gravityForce) {
    const double m = body->mass();
    const rt::Point g = space->gravity();
    // Multiplying by the mass makes the acceleration independent of it. Factor -1, mass 2 and
    // gravity 600 give a force of -1200, which is an acceleration of -600. The force is set afresh
    // on each update, not added up.
    body->setForce({gravityForceX * m * g.x, gravityForceY * m * g.y});
  }
  if (frictionVelocityCoeff) {
    const rt::Point v = body->velocity();
    // The factor acts once per update, whatever time has passed: 0.9 takes a speed of 100 to 90,
    // then 81. A factor of 1 changes nothing.
    body->setVelocity({v.x * frictionVelocityCoeffX, v.y * frictionVelocityCoeffY});
    body->setAngularVelocity(body->angularVelocity() * frictionVelocityCoeffR);
  }
  return true;
}

void VektPartBody::updateTextures(double x, double y, int32_t width, int32_t height) {
  if (!body) return;
  // Comes after the null test because destroy also resets hadTextures; the other way round a
  // destroyed part would throw.
  if (!hadTextures) throw rt::Error("no textures in this body. no need to update: " + toString());
  const rt::Point at = body->position();
  // The body's angle is in radians and the sprite's in degrees, so pi / 2 becomes 90.
  const double degrees = body->rotation() * 180 / std::numbers::pi;
  for (VektShapeRecord& record : partList) {
    if (!record.hasTexture || !record.container) continue;
    // The texture is built on the first draw, once the layer and the view size are known. Later
    // calls only place the sprite and render.
    if (!record.BDT) {
      if (record.mc->parent() != record.container.get()) record.container->addChild(record.mc);
      record.BDT = std::make_shared<BitmapDataTexture>(record.mc, width, height, record.bitmapData, true);
      record.BDT->setPointList(record.pointList, bodyOffsetX, bodyOffsetY);
      if (record.hasBorder)
        record.BDT->setBorderLine(bodyOffsetX, bodyOffsetY, record.borderThickness, record.borderColor);
      if (const codec::Value v = saveData.get("bitmapDataTextureOffsetX"); !v.isAbsent())
        record.BDT->setBitmapOffsetX(v.toInt32());
      if (const codec::Value v = saveData.get("bitmapDataTextureOffsetY"); !v.isAbsent())
        record.BDT->setBitmapOffsetY(v.toInt32());
    }
    record.mc->setPosition(at.x, at.y);
    record.mc->setRotation(degrees);
    record.BDT->render(x, y, width, height);
  }
}

void VektPartBody::releaseJoints() {
  // The world's pointer-drag joint hangs from the world body and lets go by
  // itself; every other joint leaves the space and forgets this body.
  for (const auto& joint : body->attachedJoints()) {
    const auto& a = joint->bodyA();
    const auto& b = joint->bodyB();
    if ((a && a->isWorldBody()) || (b && b->isWorldBody())) continue;
    // The joint leaves the space before it loses an end, so the space does not hold a joint with a
    // missing body. Both ends are then tested, as either may be this body.
    joint->setSpace(nullptr);
    if (a == body) joint->setBodyA(nullptr);
    if (joint->bodyB() == body) joint->setBodyB(nullptr);
  }
}

void VektPartBody::destroy() {
  if (!alive) return;
  // Has to stay inside the test for a body: removePart returns without erasing when the body is
  // null, and this loop would never end.
  if (body) {
    while (!partList.empty()) removePart(0);
    releaseJoints();
    body->setSpace(nullptr);
    body = nullptr;
  }
  partList.clear();
  hadTextures = false;
  VektPart::destroy();
}

// ---- queries and overrides ------------------------------------------------

rt::Point VektPartBody::getBodyInitPosition() const { return {initBodyX, initBodyY}; }
// The placement given to the constructor side of the part, not the aligned pose that
// getBodyInitPosition returns.
rt::Point VektPartBody::getInitPosition() const { return {double(initX), double(initY)}; }

void VektPartBody::overrideMaterial(const std::shared_ptr<phys::Material>& material) {
  if (!body) return;
  body->setMaterial(material);
  body->recomputeMass();
}

void VektPartBody::overrideInteractionFilters(int32_t collisionGroup, int32_t collisionMask) {
  if (!body) return;
  // Replaces the whole filter, whereas addPart changes one field at a time.
  body->setFilter(phys::Filter(collisionGroup, collisionMask));
}

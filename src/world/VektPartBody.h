// The level part that owns one rigid body of the engine: built from shape
// records by the loader, given materials, textures and its final pose by the
// linker, updated each frame when it needs it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"
#include "world/VektPart.h"
#include "world/VektPartBuilder.h"

namespace phys {
class Body;
class Material;
class Shape;
class Space;
}  // namespace phys
namespace rt {
class Sprite;
}
class BitmapDataTexture;
class GraphicAssetList;

// One shape record of a body: what one "PartPoly" or "PartCircle" record
// added.
struct VektShapeRecord {
  codec::Value saveData;  // a deep copy of the record's own save data
  std::string uniqueID;
  std::string modifyID;
  int32_t layerNum = 1;
  bool used = false;
  VektPointList partPoints;  // the very list handed in; null when none
  std::vector<std::shared_ptr<phys::Shape>> shapeList;
  bool hasTexture = false;
  bool hasBorder = false;
  uint32_t borderColor = 0;
  int32_t borderThickness = 0;
  std::shared_ptr<std::vector<rt::Point>> pointList;  // texture outline, moved by the record's offset
  std::shared_ptr<rt::Sprite> mc;
  rt::PixelBufferPtr bitmapData;
  std::shared_ptr<rt::Sprite> container;
  std::shared_ptr<BitmapDataTexture> BDT;
};

class VektPartBody : public VektPart {
 public:
  VektPartBody(int32_t x, int32_t y);
  ~VektPartBody() override;
  const char* getClassName() const override { return "VektPartBody"; }

  // Loading (the loader, in this order: constructor, ids, loadSaveData, then
  // per shape record findPart / isPartChanged / removePart or addPart with
  // setPartUsed, and align after the body's last record).
  void loadSaveData(const codec::Value& saveData) override;
  void setBodyType(const std::string& bodyType);
  // Appends one shape record and adds its shapes, moved by the offset plus
  // the body's re-centring offset. A polygon that crosses itself becomes a
  // 100 x 100 square with a trace; geometry without area (a null or zero
  // circle, fewer than three distinct points, all points on one line) is
  // refused with a warning: the record is kept, without shapes.
  void addPart(const VektGeometry& geometry, const std::string& uniqueID, const std::string& modifyID, int32_t layerNum,
               const codec::Value& saveData, double offsetX, double offsetY, const VektPointList& texturePoints,
               const VektPointList& partPoints);
  // -1 marks the last record.
  void setPartUsed(int32_t index = -1);
  void setPartsUnused();
  // Index of the first record with that unique id, -1 when none.
  int32_t findPart(const std::string& uniqueID) const;
  bool isPartChanged(int32_t index, const std::string& modifyID) const;
  void removePart(int32_t index);
  void removeUnusedParts();
  // Re-centres the body on its centre of mass; a body without shapes is
  // pinned instead.
  void align();

  // Linking and batches.
  void tryToAssignMaterial(const std::shared_ptr<phys::Material>& material, const std::string& materialName);
  bool doesNeedUpdate() const;
  // False for a body that never had a textured record.
  bool findAndSetTextures(const LayerLinks& layerLinks, const std::shared_ptr<GraphicAssetList>& textureAssets);
  void setInitPosition();
  // Back to the start pose, at rest; a body never re-centred only stops.
  void resetInitPosition();
  // Joins space when in none; moves (null = leaves) only when forced.
  void setSpace(phys::Space* space, bool force = false);

  // Per frame and teardown.
  // False once the part is no longer alive.
  bool update();
  // Throws "no textures in this body. no need to update: ..." for a living
  // body that never had a textured record.
  void updateTextures(double x, double y, int32_t width = 640, int32_t height = 480);
  // Also makes every level joint that still holds the body leave its space
  // and let go of it, so that no joint steps against a body that is gone.
  void destroy() override;

  // Queries and overrides.
  const std::shared_ptr<phys::Body>& getBody() const { return body; }
  std::vector<VektShapeRecord>& getPartList() { return partList; }
  double getBodyOffsetX() const { return bodyOffsetX; }
  double getBodyOffsetY() const { return bodyOffsetY; }
  rt::Point getBodyInitPosition() const;
  rt::Point getInitPosition() const;
  void overrideMaterial(const std::shared_ptr<phys::Material>& material);
  void overrideInteractionFilters(int32_t collisionGroup, int32_t collisionMask);

 protected:
  std::shared_ptr<phys::Body> body;
  std::vector<VektShapeRecord> partList;
  std::string materialName;
  double bodyOffsetX = 0;
  double bodyOffsetY = 0;

 private:
  std::vector<std::shared_ptr<phys::Shape>> buildShapes(const VektGeometry& geometry,
                                                        const std::string& uniqueID) const;
  void makeTextured(VektShapeRecord& record, const VektPointList& texturePoints, double offsetX, double offsetY);
  void dropTexture(VektShapeRecord& record);
  void releaseJoints();

  bool gravityForce = false;
  double gravityForceX = 0;
  double gravityForceY = 0;
  bool frictionVelocityCoeff = false;
  double frictionVelocityCoeffX = 1;
  double frictionVelocityCoeffY = 1;
  double frictionVelocityCoeffR = 1;
  // Unset (NaN) until the first setInitPosition.
  double initBodyX;
  double initBodyY;
  double initBodyR;
  // The textured records are those of partList with hasTexture, in order;
  // this tells whether the body ever had one.
  bool hadTextures = false;
};

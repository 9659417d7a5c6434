// A level's bodies and joints built from the store's records through the
// body and joint parts, in the order the part-tree loader and the linker
// call them: free shapes, the template instance's shape placed at its link,
// pivots; materials by name, joint links, then the space. Used by the level
// tests and the build benchmark.
#pragma once

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "codec/value.h"
#include "physics/material.h"
#include "physics/space.h"
#include "store/GameSaveFile.h"
#include "store/MaterialList.h"
#include "store/NestedPartList.h"
#include "world/VektPartBody.h"
#include "world/VektPartBuilder.h"
#include "world/VektPartConstraint.h"

namespace levelparts {

struct Level {
  std::vector<std::shared_ptr<VektPartBody>> bodies;
  std::vector<std::shared_ptr<VektPartConstraint>> joints;
};

// Engine materials by name, in the material table's order.
struct Materials {
  // The two vectors run in parallel: the name at an index belongs to the material at the same
  // index, so both must grow together, as add does.
  std::vector<std::string> names;
  std::vector<std::shared_ptr<phys::Material>> materials;

  explicit Materials(const MaterialList& list) {
    auto add = [&](const std::string& name, const MaterialItem& m) {
      names.push_back(name);
      materials.push_back(
          phys::Material::create(m.density, m.dynamicFriction, m.elasticity, m.rollingFriction, m.staticFriction));
    };
    // Built-in materials go in before the level's own, and link offers them to the bodies in this
    // order.
    for (int32_t i = 0; i < list.getDefaultMaterialCount(); ++i)
      add(list.getDefaultMaterialNameByIndex(i), *list.getDefaultMaterialByIndex(i));
    for (int32_t i = 0; i < list.getMaterialCount(); ++i)
      add(list.getMaterialNameByIndex(i), *list.getMaterialByIndex(i));
  }
};

// Where a link puts its instance. Only the rotation is in degrees; link turns it into radians
// before use.
struct Placement {
  double x = 0, y = 0, rotation = 0;  // degrees
};

class Builder {
 public:
  // The builder keeps a reference and fills the caller's level, so the level must outlive it.
  explicit Builder(Level& level) : level(level) {}

  // The records of the array at the list's cursor.
  void loadRecords(NestedPartList& list, NestedPartList& world, const Placement* placement) {
    // The order of the keys fixes the indices used below and in identify: v[0] is the type, v[1]
    // and v[2] the two ids, v[3] the layer, v[4] the depth, v[5] and v[6] the position.
    static const std::vector<std::string> keys{"type", "UID", "MID", "layerNum", "depth", "currentX", "currentY"};
    const int32_t count = list.getPartCount();
    for (int32_t i = 0; i < count; ++i) {
      const auto v = list.getPartValues(keys, i);
      const std::string type = v[0].toText();
      const codec::Value saveData = list.getPartSaveDataReference(i);
      const int32_t x = v[5].toInt32(), y = v[6].toInt32();
      if (type == "PartPoly" || type == "PartCircle") {
        auto body = std::make_shared<VektPartBody>(x, y);
        // The ids must be set before the save data is loaded, because loadSaveData throws when
        // either is empty.
        identify(*body, v);
        body->loadSaveData(saveData);
        body->setUsed();
        auto points = std::make_shared<std::vector<rt::Point>>(list.getPartPoints(i, true));
        const VektGeometry geometry =
            type == "PartPoly" ? builder.buildGeomPoly(*points) : builder.buildCircleShape(*points);
        const codec::Value subtype = saveData.get("subtype");
        const bool textured = !subtype.isAbsent() && subtype.toText() != "";
        // The same point list is passed as the part points and, for a textured shape, as the
        // texture points too. Without a subtype the texture points are null.
        body->addPart(geometry, v[1].toText(), v[2].toText(), v[3].toInt32(), saveData, 0, 0,
                      textured ? points : nullptr, points);
        body->setPartUsed();
        body->align();
        // The body stays at its own coordinates for now. The placement is only noted here and
        // applied in link, after the joints have been given their bodies.
        if (placement) placed.push_back({body, *placement});
        level.bodies.push_back(body);
      } else if (type == "PartJoint") {
        if (saveData.get("subtype").toText() == "") continue;
        auto joint = std::make_shared<VektPartConstraint>(x, y);
        identify(*joint, v);
        joint->createNew(saveData, std::make_shared<std::vector<rt::Point>>(list.getPartPoints(i, true)));
        joint->setUsed();
        level.joints.push_back(joint);
      } else if (type == "PartGroupLink") {
        const codec::Value name = saveData.get("subtype");
        world.gotoPartList();
        // The cursor was put back to the top just before, since the group is looked up from there.
        // A link whose name matches no group adds nothing and raises no error.
        if (!world.gotoGroupBySaveDataProperty("subtype", name)) continue;
        const Placement here{double(x), double(y), saveData.numberOr("grot", 0)};
        // The group's records are read from the world list itself, and each body found there is
        // noted with this link's placement. Joints get no such entry, as they follow through their
        // bodies.
        loadRecords(world, world, &here);
        world.gotoPartList();
      }
    }
  }

  // The linker's steps for these kinds.
  void link(const Materials& materials, phys::Space& space) {
    for (size_t m = 0; m < materials.names.size(); ++m)
      for (const auto& body : level.bodies) body->tryToAssignMaterial(materials.materials[m], materials.names[m]);
    // Joints must get their bodies before the placing loop below, while joint and bodies still
    // share one set of coordinates. An id that matches no body leaves that side unassigned.
    for (const auto& joint : level.joints) {
      if (auto b = findBody(joint->getConnectedID1())) joint->assignBody1(b);
      if (auto b = findBody(joint->getConnectedID2())) joint->assignBody2(b);
    }
    for (const auto& [body, p] : placed) {
      phys::Body& b = *body->getBody();
      const double r = p.rotation * std::numbers::pi / 180;
      // Taken as a copy, so both new coordinates come from the old position. With a placement at
      // (100, 100) turned by 90 degrees, a body at (40, 0) goes to (100 + 0, 100 + 40) = (100,
      // 140).
      const rt::Point at = b.position();
      b.setPosition({p.x + at.x * std::cos(r) - at.y * std::sin(r), p.y + at.x * std::sin(r) + at.y * std::cos(r)});
      b.setRotation(b.rotation() + r);
      // Has to follow the move, so that the recorded start is the placed position.
      body->setInitPosition();
    }
    // Bodies enter the space before the joints that connect them, and only once they stand at
    // their final places.
    for (const auto& body : level.bodies) body->setSpace(&space);
    for (const auto& joint : level.joints) joint->setSpace(&space);
  }

 private:
  void identify(VektPart& part, const std::vector<codec::Value>& v) {
    part.setUniqueID(v[1].toText());
    part.setModifyID(v[2].toText());
    part.setLayer(v[3].toInt32());
    part.setDepth(v[4].toInt32());
  }
  // An empty id gives null without a search. If several bodies share an id, the first one loaded
  // wins.
  std::shared_ptr<VektPartBody> findBody(const std::string& id) const {
    if (id.empty()) return nullptr;
    for (const auto& body : level.bodies)
      if (body->getUniqueID() == id) return body;
    return nullptr;
  }

  struct Placed {
    std::shared_ptr<VektPartBody> body;
    Placement placement;
  };
  Level& level;
  VektPartBuilder builder;
  std::vector<Placed> placed;
};

// Passing a ready material table spares a caller who builds many levels from making the engine
// materials again; with null, one is made from the save file for this call. The top-level records
// get no placement, so they stay at their own coordinates.
inline Level build(GameSaveFile& gsf, int slot, phys::Space& space, const Materials* materials = nullptr) {
  Level level;
  auto list = gsf.getLevelPartList(slot);
  auto world = gsf.getWorldPartList(0);
  list->gotoPartList();
  world->gotoPartList();
  Builder builder(level);
  builder.loadRecords(*list, *world, nullptr);
  if (materials) {
    builder.link(*materials, space);
  } else {
    const Materials own(*gsf.getMaterialList());
    builder.link(own, space);
  }
  return level;
}

// The teardown's order: out of the space, then joints, then bodies.
inline void tearDown(Level& level) {
  // Everything leaves the space before anything is destroyed, and joints go before the bodies they
  // refer to.
  for (const auto& body : level.bodies) body->setSpace(nullptr, true);
  for (const auto& joint : level.joints) joint->setSpace(nullptr, true);
  for (const auto& joint : level.joints) joint->destroy();
  for (const auto& body : level.bodies) body->destroy();
}

}  // namespace levelparts

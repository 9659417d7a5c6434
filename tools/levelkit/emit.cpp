/*
 * Builds ordered JSON records from a Level, in memory only. A record gets its common keys first,
 * then its points or nested parts if it has them, and its id last, because the id hashes
 * everything already in the record. Part and joint records point at each other through part names,
 * and the part list reaches the template through templateName. The start poses read level.start,
 * which fold() fills, so folding has to come before them.
 */
#include "emit.h"

#include <cstdint>
#include <cstdio>

#include "tables.h"

namespace levelkit {
namespace {

// A modify id that changes whenever the record's content does.
std::string modifyId(const Tree& record) {
  // Each byte of the dump is xored in and multiplied, wrapping modulo 2^64. The dump follows
  // insertion order, so moving a key changes the id just as a new value does.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : record.dump()) h = (h ^ c) * 1099511628211ull;
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// Saves a record's common keys in the writer's order: saveData, then the
// identity and position, then the point arrays.
Tree record(Tree saveData, const std::string& type, const std::string& uid, int layer, int depth, int x, int y) {
  Tree r;
  r["saveData"] = std::move(saveData);
  r["type"] = type;
  r["UID"] = uid;
  // Holds the key's place in the order; stampModifyId later replaces the value without moving it.
  r["MID"] = "";
  r["layerNum"] = layer;
  r["depth"] = depth;
  r["currentX"] = x;
  r["currentY"] = y;
  return r;
}

// Points are stored relative to origin: with origin (100, 50), the point (103, 48) becomes PX 3
// and PY -2.
void addPoints(Tree& r, const Polygon& points, Vec2 origin) {
  Tree px = Tree::array(), py = Tree::array();
  for (Vec2 p : points) {
    px.push_back(p.x - origin.x);
    py.push_back(p.y - origin.y);
  }
  r["PX"] = px;
  r["PY"] = py;
  r["TPX"] = px;
  r["TPY"] = py;
}

void stampModifyId(Tree& r) {
  // Blanked first so that an earlier id never enters the hash. Any change made after stamping
  // leaves the id out of date.
  r["MID"] = "";
  r["MID"] = modifyId(r);
}

int whole(double v) { return int(std::lround(v)); }

}  // namespace

std::string templateName(int slot) { return "Level" + std::to_string(slot) + "Shape"; }

Tree levelPartList(const Level& level) {
  Tree list = Tree::array();
  // The template instance comes first, so the root stays the last static body.
  {
    Tree link = record({{"subtype", templateName(level.slot)}, {"grot", 0}, {"name", ""}, {"groupName", ""}},
                       "PartGroupLink", "outline", 5, 0, int(kOriginX), int(kOriginY));
    stampModifyId(link);
    list.push_back(link);
  }
  for (size_t i = 0; i < level.parts.size(); ++i) {
    const BuiltPart& p = level.parts[i];
    const Vec2 c = centroid(p.polygon);
    // The position is stored as whole numbers, so the points are taken from the rounded centre and
    // keep the fraction. A centroid at x 10.6 gives 11, and a vertex at 12.25 is stored as 1.25,
    // which still adds up to 12.25.
    const Vec2 at{double(whole(c.x)), double(whole(c.y))};
    Tree sd = {{"name", p.tutorial ? std::string("tutorialPart") : p.name},
               {"bodyType", p.root ? "STATIC" : "DYNAMIC"},
               {"materialName", kPartMaterial},
               {"collisionGroup", kPartCollisionGroup},
               {"collisionMask", kPartCollisionMask}};
    Tree r = record(sd, "PartPoly", p.name, 3, int(i), int(at.x), int(at.y));
    addPoints(r, p.polygon, at);
    stampModifyId(r);
    list.push_back(r);
  }
  // A second pass, so each joint comes after both parts it names.
  for (size_t i = 0; i < level.parts.size(); ++i) {
    const BuiltPart& p = level.parts[i];
    if (p.parent < 0) continue;
    // Floor also rounds negatives down: a pivot at (10.75, -3.25) gives position (10, -4) and the
    // point (0.75, 0.75).
    const Vec2 at{std::floor(p.pivot.x), std::floor(p.pivot.y)};
    Tree sd = {{"subtype", "PivotJoint"},
               {"cuid", Tree::array({level.parts[p.parent].name, p.name})},
               {"ddp", Tree::array({Tree::array({0}), Tree::array({0})})},
               {"name", "hinge_" + p.name}};
    Tree r = record(sd, "PartJoint", "hinge_" + p.name, 2, int(i), int(at.x), int(at.y));
    addPoints(r, Polygon{p.pivot}, at);
    stampModifyId(r);
    list.push_back(r);
  }
  return Tree{{"partList", list}};
}

Tree levelStartPoses(const Level& level) {
  Tree records = Tree::array();
  for (size_t i = 0; i < level.parts.size(); ++i) {
    const BuiltPart& p = level.parts[i];
    if (p.root) continue;
    // The physics body sits at the part's centre of mass.
    const Vec2 c = level.start[i].apply(centroid(p.polygon));
    records.push_back({{"uid", p.name}, {"x", c.x}, {"y", c.y}, {"r", level.start[i].angle}});
  }
  return Tree{{"InitData", records}};
}

Tree worldObjectPrototype(const Level& level) {
  Tree shape = record({{"name", "shape"},
                       {"bodyType", "STATIC"},
                       {"collisionGroup", kPartCollisionGroup},
                       {"collisionMask", kTemplateCollisionMask}},
                      "PartPoly", templateName(level.slot) + "_outline", 5, 0, 0, 0);
  // The outline is made relative to the origin because the link record in levelPartList is placed
  // there; the shape itself stays at 0, 0.
  addPoints(shape, level.outline, {kOriginX, kOriginY});
  stampModifyId(shape);
  Tree group = record({{"subtype", templateName(level.slot)}, {"bodyType", ""}, {"name", ""}}, "PartGroup",
                      templateName(level.slot), 5, level.slot, 0, 0);
  // The array takes a copy, so the shape must be stamped before this. The group's id then covers
  // the shape's content too.
  group["partList"] = Tree::array({shape});
  stampModifyId(group);
  return group;
}

Tree worldObjectFile(const std::vector<Tree>& prototypes) {
  Tree list = Tree::array();
  for (const Tree& p : prototypes) list.push_back(p);
  return Tree{{"partList", list}};
}

Tree materialFile() {
  // Density is replaced per part by the puzzle (every part weighs the same);
  // with no gravity and no contacts, friction and bounce hardly matter.
  auto material = [](const char* name, double friction) {
    return Tree{{"name", name},
                {"density", 1},
                {"dynamicFriction", friction},
                {"elasticity", 0.1},
                {"rollingFriction", 0.001},
                {"staticFriction", friction * 1.5}};
  };
  return Tree{{"materialList", Tree::array({material(kPartMaterial, 0.4), material(kSnapMaterial, 0.8)})}};
}

}  // namespace levelkit

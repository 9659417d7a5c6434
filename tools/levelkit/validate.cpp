/*
 * Checks the game's level data against the rules of the puzzle and collects the faults as text
 * instead of stopping at the first. decodeLevel() turns the parts, start and world trees of one
 * slot into bodies, joints, an outline and start poses. validateLevel() then tests the tiling, the
 * hinge tree, the start poses and a simulated solve. It relies on complete data, so it runs only
 * when decoding added nothing to the shared problem list. validateContent() first settles that the
 * expected items are there, then checks the materials and goes through the slots.
 */
#include "validate.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "blob.h"
#include "level.h"
#include "tables.h"

namespace levelkit {

// These names are the keys of the content map and, with ".sol" added, the file names readContent()
// opens. Slot numbers are not padded: slot 7 gives "Level7Parts".
std::vector<std::string> storeItemNames() {
  std::vector<std::string> names{"MaterialList0", "WorldObject0Parts"};
  for (int i = 0; i < kSlots; ++i) names.push_back("Level" + std::to_string(i) + "Parts");
  return names;
}

std::vector<std::string> startPoseItemNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kSlots; ++i) names.push_back("Level" + std::to_string(i) + "Init");
  return names;
}

// Gives an index into `bodies`, or -1. With a repeated uid the first body wins, so joints and
// start records can never reach the second one.
int DecodedLevel::find(const std::string& uid) const {
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].uid == uid) return int(i);
  return -1;
}

namespace {

// The largest distance, in scene units, at which two points that should coincide still count as
// one. It serves for joint anchors, for an anchor on a part's edge and for hinges in the start
// poses.
constexpr double kJointTolerance = 0.01;
// Compared with the excess cells divided by the sum of the cells each part covers.
constexpr double kMaxOverlapShare = 0.25;
// Compared with the cells two parts share divided by the cells of the smaller one.
constexpr double kMaxPairShare = 0.5;
// About a 10 x 10 square: the snap distance, and some 12 pixels across on screen.
constexpr double kMinPartArea = 100;

// Puts the item's name in front of each message and appends to the caller's list, which it holds
// by reference and which must outlive it. Several of these may write to one list.
class Problems {
 public:
  Problems(std::vector<std::string>& out, std::string item) : out_(out), item_(std::move(item)) {}
  void add(const std::string& what) { out_.push_back(item_ + ": " + what); }
  size_t count() const { return out_.size(); }

 private:
  std::vector<std::string>& out_;
  std::string item_;
};

// The tests run in this order so that the key is indexed only after it is known to exist.
bool isNumber(const Tree& t, const char* key) { return t.is_object() && t.contains(key) && t[key].is_number(); }
bool isText(const Tree& t, const char* key) { return t.is_object() && t.contains(key) && t[key].is_string(); }

// The record's points as scene coordinates (position + transformed points).
bool readPoints(const Tree& r, Polygon& out, Problems& p, const std::string& who, Vec2 origin = {}) {
  // Coordinates come from TPX and TPY; PX and PY only have to be arrays of the same length. The
  // comma in the returns reports the fault and then yields false.
  for (const char* k : {"PX", "PY", "TPX", "TPY"})
    if (!r.contains(k) || !r[k].is_array()) return p.add(who + " has no point array " + k), false;
  const Tree &x = r["TPX"], &y = r["TPY"];
  if (x.size() != y.size() || r["PX"].size() != x.size() || r["PY"].size() != x.size())
    return p.add(who + " has point arrays of different lengths"), false;
  // The record's own position is added to its points: currentX 100 and a TPX entry of 5 give x =
  // 105, plus `origin`.
  const Vec2 at{r.value("currentX", 0.0), r.value("currentY", 0.0)};
  // On a bad point `out` is left holding the points before it, so a caller may use it only when
  // the result is true.
  out.clear();
  for (size_t i = 0; i < x.size(); ++i) {
    if (!x[i].is_number() || !y[i].is_number()) return p.add(who + " has a point that is no number"), false;
    out.push_back(origin + at + Vec2{x[i].get<double>(), y[i].get<double>()});
  }
  return true;
}

// Lists the faults of a record together rather than stopping at the first, unless it is no record
// at all. Once this returns true, decodeLevel() reads these keys without asking again.
bool checkRecordKeys(const Tree& r, Problems& p, const std::string& who) {
  bool ok = r.is_object();
  if (!ok) return p.add(who + " is not a record"), false;
  if (!r.contains("saveData") || !r["saveData"].is_object()) p.add(who + " has no saveData record"), ok = false;
  for (const char* k : {"type", "UID", "MID"})
    if (!isText(r, k) || r[k].get<std::string>().empty()) p.add(who + " has no text " + k), ok = false;
  for (const char* k : {"layerNum", "depth", "currentX", "currentY"})
    if (!isNumber(r, k)) p.add(who + " has no number " + k), ok = false;
  // Tested apart from the loop above so that a missing number is not also reported as fractional.
  for (const char* k : {"layerNum", "depth", "currentX", "currentY"})
    if (isNumber(r, k) && !r[k].is_number_integer()) p.add(who + " has a fractional " + k + " (read as whole)"), ok = false;
  return ok;
}

// A missing key and a value that is no text both read as "", so callers can compare without
// checking first.
std::string text(const Tree& t, const char* key) { return isText(t, key) ? t[key].get<std::string>() : ""; }

// Brings an angle into -pi to pi, so that whole turns do not count: 6.3 becomes about 0.017.
double wrap(double a) { return std::atan2(std::sin(a), std::cos(a)); }

// Clipper works on integers, so a scene unit becomes 1024 steps: 0.5 is stored as 512. pathsArea()
// divides by 1024 squared to get back to scene units.
ClipperLib::Path toPath(const Polygon& poly) {
  ClipperLib::Path path;
  for (Vec2 v : poly) path.emplace_back(ClipperLib::cInt(std::llround(v.x * 1024)), ClipperLib::cInt(std::llround(v.y * 1024)));
  return path;
}

double pathsArea(const ClipperLib::Paths& ps) {
  double a = 0;
  // Clipper gives holes the opposite orientation, so their signed areas subtract. The absolute
  // value must therefore be taken of the sum, not of each path.
  for (const auto& p : ps) a += ClipperLib::Area(p);
  return std::fabs(a) / (1024.0 * 1024.0);
}

ClipperLib::Paths clip(ClipperLib::ClipType type, const ClipperLib::Paths& a, const ClipperLib::Paths& b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths out;
  // Non-zero filling keeps a region filled when two paths of the same orientation cover it;
  // even-odd would turn it into a hole.
  c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

}  // namespace

// Walks the joints breadth first from the root and gives one step per body reached, with the
// parent before the child. With root A and joints A-B and C-B the steps are B about A, then C
// about B. The result is empty without a root, and bodies not linked to it are left out.
std::vector<SolveStep> solveOrder(const DecodedLevel& level) {
  std::vector<SolveStep> steps;
  if (level.root < 0) return steps;
  std::vector<bool> seen(level.bodies.size(), false);
  seen[level.root] = true;
  std::vector<int> order{level.root};
  // `order` grows while it is being walked: bodies found here are visited later as parents.
  for (size_t k = 0; k < order.size(); ++k)
    for (const DecodedJoint& j : level.joints) {
      const int a = level.find(j.body1), b = level.find(j.body2);
      if (a < 0 || b < 0) continue;
      // A joint may name its two bodies in either order; `other` is the end that is not the
      // current body, or -1 when the joint does not touch it.
      const int other = a == order[k] ? b : (b == order[k] ? a : -1);
      // A body already reached keeps its first parent, so a ring of joints cannot make the walk
      // endless.
      if (other < 0 || seen[other]) continue;
      seen[other] = true;
      order.push_back(other);
      steps.push_back({other, order[k], j.anchor1});
    }
  return steps;
}

// Reports a faulty record, skips it and goes on, so one run can list many faults. The level
// returned may then be incomplete, and the caller has to see whether `problems` grew before
// relying on it.
DecodedLevel decodeLevel(int slot, const Tree& partsFile, const Tree& startFile, const Tree& worldFile,
                         std::vector<std::string>& problems) {
  DecodedLevel level;
  level.slot = slot;
  const std::string partsItem = "Level" + std::to_string(slot) + "Parts";
  Problems p(problems, partsItem);
  if (!partsFile.is_object() || !partsFile.contains("partList") || !partsFile["partList"].is_array()) {
    p.add("root has no \"partList\" array");
    return level;
  }
  int links = 0;
  for (const Tree& r : partsFile["partList"]) {
    const std::string who = "record " + text(r, "UID");
    if (!checkRecordKeys(r, p, who)) continue;
    const std::string type = r["type"];
    const Tree& sd = r["saveData"];
    if (type == "PartGroupLink") {
      ++links;
      const std::string name = text(sd, "subtype");
      const Tree* proto = nullptr;
      if (worldFile.is_object() && worldFile.contains("partList") && worldFile["partList"].is_array())
        for (const Tree& w : worldFile["partList"])
          if (w.is_object() && w.contains("saveData") && text(w["saveData"], "subtype") == name) {
            proto = &w;
            break;
          }
      // This also catches a world file without a part list, since the search is then not run.
      if (!proto) {
        p.add(who + " names the world object '" + name + "', which WorldObject0Parts lacks");
        continue;
      }
      if (!proto->contains("partList") || !(*proto)["partList"].is_array()) {
        p.add("world object '" + name + "' has no \"partList\"");
        continue;
      }
      if (isNumber(sd, "grot") && sd["grot"].get<double>() != 0) p.add(who + " turns the template; it must stand upright");
      int shapes = 0;
      for (const Tree& s : (*proto)["partList"]) {
        // Other bodies of the template are passed over; only those named "shape" give the outline.
        if (!s.is_object() || !s.contains("saveData") || text(s["saveData"], "name") != "shape") continue;
        ++shapes;
        if (text(s, "type") != "PartPoly") p.add("template 'shape' of '" + name + "' is no polygon");
        // A missing mask reads as -1, which has all bits set, and so is reported as colliding.
        if (s["saveData"].value("collisionMask", -1) != 0) p.add("template 'shape' of '" + name + "' collides with parts");
        // The silhouette is drawn from the outline's own points about the
        // silhouette centre, which the instance's position rounds to the
        // design stage's centre.
        const int X = r["currentX"], Y = r["currentY"];
        int offX = X % 10, offY = Y % 10;
        if (offX > 0 && X < 320) offX = -offX;
        if (offY > 0 && Y < 240) offY = -offY;
        Polygon pts;
        // readPoints() adds a record's own position, which must not shift the outline here. The
        // position is zeroed in a copy because the world tree is const and the same one serves
        // each slot.
        Tree local = s;
        local["currentX"] = 0;
        local["currentY"] = 0;
        if (readPoints(local, pts, p, "template 'shape'", Vec2{320.0 + offX, 240.0 + offY})) level.outline = pts;
      }
      if (shapes != 1) p.add("world object '" + name + "' holds " + std::to_string(shapes) + " bodies named 'shape'");
    } else if (type == "PartPoly") {
      DecodedBody b;
      b.uid = r["UID"];
      b.name = text(sd, "name");
      const std::string bodyType = text(sd, "bodyType");
      if (bodyType != "STATIC" && bodyType != "DYNAMIC") p.add(who + " has body type '" + bodyType + "'");
      // A body type that is neither of the two has been reported above and is treated as movable
      // from here on.
      b.dynamic = bodyType != "STATIC";
      if (!readPoints(r, b.polygon, p, who)) continue;
      if (b.name == "shape") p.add(who + " is named 'shape' outside a world object");
      if (text(sd, "subtype") != "") p.add(who + " would be drawn as a texture");
      // The group and the mask may not share a bit. A missing mask reads as -1 and therefore
      // shares every bit the group has.
      const int group = sd.value("collisionGroup", 0), mask = sd.value("collisionMask", -1);
      if (group != kPartCollisionGroup || (mask & group) != 0)
        p.add(who + " would collide with other parts (group " + std::to_string(group) + ", mask " + std::to_string(mask) + ")");
      // The area centroid is the point that start records place and that the snap distance is
      // measured from.
      b.centre = centroid(b.polygon);
      level.bodies.push_back(std::move(b));
    } else if (type == "PartJoint") {
      DecodedJoint j;
      j.uid = r["UID"];
      if (text(sd, "subtype") != "PivotJoint") {
        p.add(who + " is no pivot joint");
        continue;
      }
      // A missing entry becomes an empty Tree, which the array tests below refuse with a message.
      const Tree cuid = sd.value("cuid", Tree());
      const Tree ddp = sd.value("ddp", Tree());
      Polygon pts;
      if (!readPoints(r, pts, p, who)) continue;
      if (!cuid.is_array() || cuid.size() != 2 || !cuid[0].is_string() || !cuid[1].is_string()) {
        p.add(who + " does not name two bodies in \"cuid\"");
        continue;
      }
      // Sizes are tested before the elements are touched, so ddp[0][0] is read only when it
      // exists.
      if (!ddp.is_array() || ddp.size() != 2 || !ddp[0].is_array() || !ddp[1].is_array() || ddp[0].empty() ||
          ddp[1].empty() || !ddp[0][0].is_number_integer() || !ddp[1][0].is_number_integer()) {
        p.add(who + " has no anchor indices in \"ddp\"");
        continue;
      }
      // The first entry of each list is an index into the joint's own points and picks the anchor
      // for the body at the same place in "cuid".
      const int a = ddp[0][0], c = ddp[1][0];
      if (a < 0 || c < 0 || a >= int(pts.size()) || c >= int(pts.size())) {
        p.add(who + " has anchor indices outside its points");
        continue;
      }
      j.body1 = cuid[0];
      j.body2 = cuid[1];
      j.anchor1 = pts[a];
      j.anchor2 = pts[c];
      level.joints.push_back(j);
    } else {
      p.add(who + " has the type '" + type + "', which a puzzle level does not use");
    }
  }
  if (links != 1) p.add("holds " + std::to_string(links) + " template instances instead of one");
  // The loop does not stop at the first static body; validateLevel() reports when there is more
  // than one.
  for (size_t i = 0; i < level.bodies.size(); ++i)
    if (!level.bodies[i].dynamic) level.root = int(i);  // the last static body is the root

  // Start poses.
  const std::string initItem = "Level" + std::to_string(slot) + "Init";
  Problems q(problems, initItem);
  if (!startFile.is_object() || !startFile.contains("InitData") || !startFile["InitData"].is_array()) {
    q.add("root has no \"InitData\" array");
    return level;
  }
  std::set<std::string> seen;
  for (const Tree& r : startFile["InitData"]) {
    if (!isText(r, "uid") || !isNumber(r, "x") || !isNumber(r, "y") || !isNumber(r, "r")) {
      q.add("a record lacks \"uid\", \"x\", \"y\" or \"r\"");
      continue;
    }
    const std::string uid = r["uid"];
    if (!seen.insert(uid).second) q.add("two records for '" + uid + "' (only the first counts)");
    const int i = level.find(uid);
    if (i < 0) {
      q.add("a record for '" + uid + "', which is no body of the level");
      continue;
    }
    DecodedBody& b = level.bodies[i];
    if (!b.dynamic) q.add("a record for the static part '" + uid + "'");
    // A repeated record has been reported above, and leaving here keeps the pose of the first.
    if (b.hasStart) continue;
    b.hasStart = true;
    b.startAngle = r["r"];
    b.startAt = {r["x"].get<double>(), r["y"].get<double>()};
    // The record says where the centre lands, but a Pose turns about the origin, so the turned
    // centre is taken off the offset. For centre (10, 0), a quarter turn and target (50, 50), the
    // turned centre is (0, 10) and the offset (50, 40); applied to the centre this gives (50, 50).
    b.start = Pose{b.startAngle, b.startAt - rotate(b.centre, b.startAngle)};
  }
  for (const DecodedBody& b : level.bodies)
    if (b.dynamic && !b.hasStart) q.add("no start pose for the movable part '" + b.uid + "'");
  return level;
}

namespace {

// The decoded polygons are the solved picture, so a part's solved pose is the default Pose, and
// each start pose says how far the part is from it. Without a root or an outline the other checks
// have nothing to measure against, hence the early returns.
void validateLevel(const DecodedLevel& level, std::vector<std::string>& problems) {
  Problems p(problems, "Level" + std::to_string(level.slot) + "Parts");
  Problems q(problems, "Level" + std::to_string(level.slot) + "Init");
  const auto& bodies = level.bodies;
  const size_t n = bodies.size();
  if (level.root < 0) return p.add("no static root part");
  if (level.outline.size() < 3) return p.add("no template outline");

  int statics = 0, tutorials = 0;
  std::set<std::string> uids;
  for (const auto& b : bodies) {
    statics += !b.dynamic;
    if (b.name == "tutorialPart") ++tutorials;
    if (!uids.insert(b.uid).second) p.add("two bodies share the unique id '" + b.uid + "'");
    if (!isSimple(b.polygon)) p.add("part '" + b.uid + "' is not a simple polygon");
    if (area(b.polygon) < kMinPartArea) p.add("part '" + b.uid + "' is too small to grab");
  }
  if (statics != 1) p.add(std::to_string(statics) + " static parts; the puzzle needs exactly one root");
  const bool firstLevel = level.slot == kLevelOrder[0];
  if (firstLevel && tutorials != 1) p.add("the first level needs one part named 'tutorialPart'");
  if (!firstLevel && tutorials != 0) p.add("only the first level has a 'tutorialPart'");
  if (firstLevel && tutorials == 1)
    for (const auto& b : bodies)
      if (b.name == "tutorialPart" && !b.dynamic) p.add("'tutorialPart' must be movable");

  // Part count along the play order.
  const int position = playPosition(level.slot);
  // Position 12 asks for 3 + 12 / 5 = 5 parts, so 4 to 6 pass. A slot that is never played has
  // position -1 and asks for 8.
  const int want = targetPartCount(position);
  // n is unsigned; without the cast, n - want would wrap round when there are too few parts.
  if (std::abs(int(n) - want) > 1)
    p.add(std::to_string(n) + " parts where its place in the play order asks for about " + std::to_string(want));
  // The tolerance above would let 2 parts pass where 3 are wanted; this refuses them.
  if (position >= 0 && position < 5 && (n < 3 || n > 4)) p.add("the first levels have 3 or 4 parts");
  if (position >= kPlayed - 5 && (n < 12 || n > 14)) p.add("the last levels have 12 to 14 parts");

  // The parts tile the outline: no gap, no overlap.
  {
    ClipperLib::Paths parts, outline{toPath(level.outline)};
    double sum = 0;
    for (const auto& b : bodies) parts.push_back(toPath(b.polygon)), sum += area(b.polygon);
    const double whole = area(level.outline);
    const ClipperLib::Paths united = clip(ClipperLib::ctUnion, parts, {});
    // Outline minus union gives the gaps, union minus outline the spill. Neither shows parts lying
    // over each other, because the union counts such a region once.
    const double gaps = pathsArea(clip(ClipperLib::ctDifference, outline, united));
    const double spill = pathsArea(clip(ClipperLib::ctDifference, united, outline));
    const double tol = 0.5;
    if (gaps > tol) p.add("the parts leave " + std::to_string(gaps) + " units of the outline uncovered");
    if (spill > tol) p.add("the parts reach " + std::to_string(spill) + " units beyond the outline");
    // Overlap shows in the plain sum of areas: parts adding up to 10100 in an outline of 10000
    // without gaps or spill cover 100 units twice. The second term lets the tolerance grow with
    // the picture, here to 0.51.
    if (std::fabs(sum - whole) > tol + 1e-6 * whole) p.add("the parts overlap each other in the solved picture");
    // Neighbours share every vertex along their cut.
    auto key = [](Vec2 a) { return std::make_pair(std::llround(a.x * 1e4), std::llround(a.y * 1e4)); };
    // Counts directed edges, with corners rounded to 1/10000 unit so that tiny differences do not
    // part them. Where two parts wound the same way share a cut, one runs it from P to Q and the
    // other from Q to P.
    std::map<std::pair<std::pair<long long, long long>, std::pair<long long, long long>>, int> edges;
    for (const auto& b : bodies)
      for (size_t i = 0; i < b.polygon.size(); ++i)
        ++edges[{key(b.polygon[i]), key(b.polygon[(i + 1) % b.polygon.size()])}];
    // The outline goes in backwards, as if it were the neighbour outside, so that part edges along
    // the rim find a twin too. This needs the outline and the parts to be wound the same way.
    for (size_t i = 0; i < level.outline.size(); ++i)
      ++edges[{key(level.outline[(i + 1) % level.outline.size()]), key(level.outline[i])}];
    int loose = 0;
    for (const auto& [e, count] : edges) {
      auto twin = edges.find({e.second, e.first});
      // An edge and its reverse must each occur exactly once. If one part has an extra corner M on
      // the cut between A and B, then A-B, B-M and M-A all stay loose, although no area is
      // missing.
      if (count != 1 || twin == edges.end() || twin->second != 1) ++loose;
    }
    if (loose) p.add(std::to_string(loose) + " edges are not shared point for point by a neighbour or the outline");
  }

  // The hinge tree: one pivot joint per movable part, reaching the root, no rings.
  {
    // Groups the parts joined so far: up[i] leads towards the group's top, and a part that points
    // to itself is a top. top() shortens the chain as it climbs.
    std::vector<int> up(n);
    for (size_t i = 0; i < n; ++i) up[i] = int(i);
    std::function<int(int)> top = [&](int i) { return up[i] == i ? i : up[i] = top(up[i]); };
    for (const auto& j : level.joints) {
      const int a = level.find(j.body1), b = level.find(j.body2);
      if (a < 0 || b < 0 || a == b) {
        p.add("joint '" + j.uid + "' does not join two parts of the level");
        continue;
      }
      if (distance(j.anchor1, j.anchor2) > kJointTolerance) p.add("joint '" + j.uid + "' has anchors apart in the solved picture");
      for (int k : {a, b})
        if (distanceToBoundary(bodies[k].polygon, j.anchor1) > kJointTolerance)
          p.add("joint '" + j.uid + "' is not on the edge of '" + bodies[k].uid + "'");
      // Must be asked before the groups are merged below: two parts with the same top are already
      // connected, so one more joint between them closes a ring.
      if (top(a) == top(b)) p.add("joint '" + j.uid + "' closes a ring");
      up[top(a)] = top(b);
    }
    // A tree of n parts has n - 1 joints, so 5 parts need 4.
    if (level.joints.size() + 1 != n) p.add(std::to_string(level.joints.size()) + " joints for " + std::to_string(n) + " parts");
    for (size_t i = 0; i < n; ++i)
      if (top(int(i)) != top(level.root)) p.add("part '" + bodies[i].uid + "' is not hinged to the root");
  }
  // Start poses. Bodies without a record were reported while decoding.
  bool allStarts = true;
  std::vector<Pose> start(n);
  for (size_t i = 0; i < n; ++i) {
    if (bodies[i].dynamic && !bodies[i].hasStart) allStarts = false;
    // The root stays where it is in the solved picture, which is the default Pose.
    start[i] = bodies[i].dynamic ? bodies[i].start : Pose{};
  }
  // The checks below compare and place all parts together, so one missing pose rules them out.
  if (!allStarts) return;
  for (const auto& j : level.joints) {
    const int a = level.find(j.body1), b = level.find(j.body2);
    if (a < 0 || b < 0) continue;
    // Each side carries its own anchor with its own start pose; a hinge that holds brings both to
    // the same place.
    if (distance(start[a].apply(j.anchor1), start[b].apply(j.anchor2)) > kJointTolerance)
      q.add("joint '" + j.uid + "' is pulled apart in the start pose");
  }
  const Box stage = visibleScene(level.slot, level.outline);
  std::vector<Polygon> placed;
  for (size_t i = 0; i < n; ++i) {
    placed.push_back(transformed(bodies[i].polygon, start[i]));
    if (bodies[i].dynamic) {
      const double d = distance(start[i].apply(bodies[i].centre), bodies[i].centre);
      const double a = std::fabs(wrap(start[i].angle));
      // A part is in snap range only when both limits are met: one moved 8 units but turned 0.3
      // radians is not. wrap() makes a turn of nearly a full circle count as a small one.
      if (d <= kSnapDistance && a <= kSnapAngle) q.add("part '" + bodies[i].uid + "' starts within snap range");
    }
    // Testing the corners is enough, because a polygon with its corners inside a rectangle lies
    // inside it. The break keeps it to one message per part.
    for (Vec2 v : placed.back())
      if (v.x < stage.x0 || v.x > stage.x1 || v.y < stage.y0 || v.y > stage.y1) {
        q.add("part '" + bodies[i].uid + "' starts off the stage");
        break;
      }
  }
  {
    CoverageGrid grid(bounds(placed), 1.0);
    // The grid takes tags below kMaxTags, so the index of a part serves as its tag only up to
    // there.
    for (size_t i = 0; i < n && i < size_t(CoverageGrid::kMaxTags); ++i) grid.add(placed[i], int(i));
    long covered = 0;
    for (size_t i = 0; i < n; ++i) covered += grid.covered(int(i));
    // A cell under two parts adds 1 to the excess and 2 to `covered`. Two parts of 100 cells
    // sharing 30 give 30 / 200 = 0.15, which passes. The first test avoids dividing by zero.
    if (covered && double(grid.excess()) / double(covered) > kMaxOverlapShare)
      q.add("the parts overlap too much at the start");
    for (size_t i = 0; i < n; ++i)
      for (size_t k = i + 1; k < n; ++k) {
        const double smaller = double(std::min(grid.covered(int(i)), grid.covered(int(k))));
        // Measured against the smaller part so that a small one hidden by a large one is noticed:
        // 60 of 100 cells under a part of 1000 is 0.6 here, but only 60 / 1100 of the total above.
        if (smaller > 0 && grid.shared(int(i), int(k)) / smaller > kMaxPairShare)
          q.add("parts '" + bodies[i].uid + "' and '" + bodies[k].uid + "' lie on top of each other at the start");
      }
  }

  // Geometric solve: from the root outwards, turn each part about its hinge
  // into place, carrying the parts below it along; each must then snap.
  {
    // Parents come before children, so when a part's turn comes its parent is already back in its
    // solved pose.
    const std::vector<SolveStep> steps = solveOrder(level);
    std::vector<int> parentOf(n, -1);
    for (const SolveStep& s : steps) parentOf[s.body] = s.parent;
    std::vector<Pose> pose = start;
    for (const SolveStep& s : steps) {
      const int i = s.body;
      // The hinge must already be where the parent holds it, or no turn about it could bring the
      // part home. Later steps build on this one, so the loop ends here.
      if (distance(pose[i].apply(s.pivot), pose[s.parent].apply(s.pivot)) > kJointTolerance) {
        q.add("part '" + bodies[i].uid + "' cannot be turned into place about its hinge");
        break;
      }
      // The turn that undoes the part's pose, applied to it and everything below it.
      const Pose undo{-pose[i].angle, Vec2{} - rotate(pose[i].offset, -pose[i].angle)};
      for (size_t k = 0; k < n; ++k) {
        // Climbs from k towards the root and stops at i if k is i or hangs below it; the root's
        // parent of -1 ends the climb otherwise.
        int up = int(k);
        while (up >= 0 && up != i) up = parentOf[up];
        // The current pose comes first, then the undo. Part i ends in its solved pose, and the
        // parts below move rigidly with it, so their hinges hold: with i at 0.5 radians, a child
        // at 0.8 is left at 0.3.
        if (up == i) pose[k] = undo.after(pose[k]);
      }
      const double d = distance(pose[i].apply(bodies[i].centre), bodies[i].centre);
      if (d > kSnapDistance || std::fabs(wrap(pose[i].angle)) > kSnapAngle)
        q.add("part '" + bodies[i].uid + "' does not snap once turned into place");
    }
  }
}

void validateMaterials(const Tree& file, std::vector<std::string>& problems) {
  Problems p(problems, "MaterialList0");
  if (!file.is_object() || !file.contains("materialList") || !file["materialList"].is_array())
    return p.add("root has no \"materialList\" array");
  const Tree& list = file["materialList"];
  // The order counts: entry i of the list must carry name i.
  const std::vector<std::string> want{kPartMaterial, kSnapMaterial};
  if (list.size() != want.size()) p.add("holds " + std::to_string(list.size()) + " materials instead of 2");
  // Bounded by both lengths, so a list that is too short or too long still has its common front
  // checked.
  for (size_t i = 0; i < list.size() && i < want.size(); ++i) {
    if (text(list[i], "name") != want[i]) p.add("material " + std::to_string(i) + " is not '" + want[i] + "'");
    for (const char* k : {"density", "dynamicFriction", "elasticity", "rollingFriction", "staticFriction"})
      if (!isNumber(list[i], k)) p.add("material '" + want[i] + "' lacks " + k);
  }
}

}  // namespace

std::vector<std::string> validateContent(const std::map<std::string, Tree>& items) {
  std::vector<std::string> problems;
  auto names = storeItemNames();
  for (const auto& s : startPoseItemNames()) names.push_back(s);
  for (const auto& name : names)
    if (!items.count(name)) problems.push_back(name + ": missing");
  for (const auto& [name, tree] : items)
    if (std::find(names.begin(), names.end(), name) == names.end()) problems.push_back(name + ": not a built-in item");
  // The lookups below use at(), which throws for a key that is not there, so nothing more is
  // checked until the set of items is right.
  if (!problems.empty()) return problems;
  validateMaterials(items.at("MaterialList0"), problems);
  const Tree& world = items.at("WorldObject0Parts");
  if (!world.is_object() || !world.contains("partList") || !world["partList"].is_array())
    problems.push_back("WorldObject0Parts: root has no \"partList\" array");
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string s = std::to_string(slot);
    // Comparing the count per slot lets a slot that decodes without faults be checked in full,
    // even when the materials or another slot had problems.
    const size_t before = problems.size();
    const DecodedLevel level = decodeLevel(slot, items.at("Level" + s + "Parts"), items.at("Level" + s + "Init"), world, problems);
    if (problems.size() == before) validateLevel(level, problems);
  }
  return problems;
}

std::vector<std::string> validateLevelFiles(int slot, const Tree& parts, const Tree& starts, const Tree& world) {
  std::vector<std::string> problems;
  const DecodedLevel level = decodeLevel(slot, parts, starts, world, problems);
  if (problems.empty()) validateLevel(level, problems);
  return problems;
}

// Returns the items that could be read. One that raises a LevelError gets a message and no entry
// in the map, so validateContent() will also list it as missing.
std::map<std::string, Tree> readContent(const std::string& dir, std::vector<std::string>& problems) {
  std::map<std::string, Tree> items;
  auto names = storeItemNames();
  for (const auto& s : startPoseItemNames()) names.push_back(s);
  for (const auto& name : names) {
    try {
      items[name] = decodeBlob(readFile(dir + "/" + name + ".sol"), name);
    } catch (const LevelError& e) {
      problems.push_back(e.what());
    }
  }
  return items;
}

}  // namespace levelkit

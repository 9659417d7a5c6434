// Turns a level source into parts: the outline and the cuts form a planar
// graph whose faces are the parts, so neighbouring parts share every vertex
// along their cut and together tile the outline exactly.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "level.h"
#include "tables.h"

namespace levelkit {

Box visibleScene(int slot, const Polygon& outline) {
  // Dividing by the scale turns stage pixels into scene units: at scale 2, half as many units fit
  // across the stage. The box is centred on the outline's centre less the level offsets.
  const double s = kLevelScales.at(slot);
  const Vec2 c = bounds(outline).centre();
  const double cx = c.x - kLevelOffsetX, cy = c.y - kLevelOffsetsY.at(slot);
  return {cx - kStageWidth / 2 / s, cy - kStageHeight / 2 / s, cx + kStageWidth / 2 / s,
          cy + kStageHeight / 2 / s};
}

namespace {

// Spacing of the points that sample a curve, in scene units.
constexpr double kCurveStep = 6;

struct Control {
  // Kept with the point so that the order of controls can be reversed without losing which graph
  // vertex belongs to which place.
  int vertex;  // graph vertex of this control point
  Vec2 at;
  bool smooth;
};

// Samples the run of control points (closed: wraps around) into a polyline.
// A segment next to a smooth point is a cubic through the neighbours
// (Catmull-Rom); at a corner the curve leaves with no bend of its own.
std::vector<std::vector<Vec2>> sampleSegments(const std::vector<Control>& c, bool closed) {
  const int n = int(c.size());
  // Wraps an index in both directions. The extra + n is needed because % keeps the sign: with n =
  // 4, index -1 becomes 3.
  auto at = [&](int i) { return c[((i % n) + n) % n].at; };
  std::vector<Vec2> tangent(n);
  for (int i = 0; i < n; ++i) {
    // Corners are skipped here; their tangent depends on the segment and is worked out below.
    if (!c[i].smooth) continue;
    const bool ends = !closed && (i == 0 || i == n - 1);
    // The ends of an open run lack a neighbour on one side, so a smooth end gets a zero tangent.
    tangent[i] = ends ? Vec2{} : (at(i + 1) - at(i - 1)) * 0.5;
  }
  std::vector<std::vector<Vec2>> segments;
  const int count = closed ? n : n - 1;
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % n;
    const Vec2 p0 = c[i].at, p1 = c[j].at;
    std::vector<Vec2> inner;
    if (c[i].smooth || c[j].smooth) {
      Vec2 t0 = tangent[i], t1 = tangent[j];
      // Natural end: no curvature at a corner.
      if (!c[i].smooth) t0 = ((p1 - p0) * 3 - t1) * 0.5;
      // Solves for the tangent that makes the curve's second derivative zero at the corner. At
      // least one end is smooth in this branch, so at most one of the two formulas runs and it
      // uses a known tangent.
      if (!c[j].smooth) t1 = ((p1 - p0) * 3 - t0) * 0.5;
      // At least two steps, so even a short curve gets one point between its ends. A chord of 20
      // units gives ceil(20 / 6) = 4 steps and three inner points.
      const int steps = std::max(2, int(std::ceil(distance(p0, p1) / kCurveStep)));
      // Starts at 1 and stops before steps, because both end points are already vertices of the
      // graph.
      for (int k = 1; k < steps; ++k) {
        const double u = double(k) / steps, u2 = u * u, u3 = u2 * u;
        const double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2,
                     h11 = u3 - u2;
        inner.push_back(p0 * h00 + t0 * h10 + p1 * h01 + t1 * h11);
      }
    }
    // Straight segments add an empty list, which keeps segment i lined up with control point i.
    segments.push_back(std::move(inner));
  }
  return segments;
}

// An undirected graph: link records an edge once in the set and in the neighbour lists of both
// ends. add makes a new vertex even where one already lies, so lines that are to meet must be
// given the same vertex number.
struct Graph {
  std::vector<Vec2> at;
  std::set<std::pair<int, int>> edges;  // (low, high)
  std::vector<std::vector<int>> adjacent;
  std::vector<std::string> where;  // what made each edge, for messages (by edge order)

  int add(Vec2 p) {
    at.push_back(p);
    adjacent.emplace_back();
    return int(at.size()) - 1;
  }
  void link(int a, int b, const std::string& fail) {
    if (a == b) throw LevelError(fail + ": two points of it coincide");
    const auto key = std::minmax(a, b);
    // The pair is stored low number first, so 3-7 and 7-3 count as the same edge. A doubled edge
    // would put a neighbour into the list twice and upset the walk around the faces.
    if (!edges.insert(key).second) throw LevelError(fail + ": runs along an edge that is already there");
    adjacent[a].push_back(b);
    adjacent[b].push_back(a);
  }
};

}  // namespace

Level buildLevel(const LevelSource& src, int slot) {
  // Problems in the source are thrown as LevelError with the file, and for cuts and parts also the
  // line. The steps build on each other: scale, outline, cuts, faces, parts, hinges, order.
  if (slot < 0 || slot >= kSlots) throw LevelError(src.file + ": slot " + std::to_string(slot) + " does not exist");
  const std::string& file = src.file;
  if (src.outline.size() < 3) throw LevelError(file + ": the outline needs at least three points");

  // Fit the picture into its share of the slot's visible stage, centred on the origin.
  std::vector<Vec2> all;
  for (const auto& p : src.outline) all.push_back(p.at);
  for (const auto& p : src.points) all.push_back(p.at);
  const Box box = bounds(Polygon(all.begin(), all.end()));
  if (box.width() <= 0 || box.height() <= 0) throw LevelError(file + ": the outline has no area");
  const double s = kLevelScales.at(slot);
  // The smaller ratio is used for both directions, so the picture keeps its proportions. If 600 x
  // 400 units are visible, a 300 x 100 picture with size 0.5 gets 0.5 * min(2, 4) = 1.
  const double fit = src.size * std::min(kStageWidth / s / box.width(), kStageHeight / s / box.height());
  const Vec2 mid = box.centre();
  // All source coordinates go through this one mapping. Messages undo it by dividing by fit and
  // adding mid, so they show the numbers written in the source.
  auto place = [&](Vec2 p) { return Vec2{kOriginX, kOriginY} + (p - mid) * fit; };

  Graph g;
  std::map<std::string, int> named;     // named point -> vertex (once it is in the graph)
  std::map<std::string, Vec2> interior;  // named interior points not yet in the graph
  for (const auto& p : src.points) {
    if (interior.count(p.name)) throw LevelError(file + ": point '" + p.name + "' is defined twice");
    interior[p.name] = place(p.at);
  }

  // The outline.
  std::vector<Control> ring;
  for (const auto& p : src.outline) {
    const int v = g.add(place(p.at));
    if (!p.name.empty()) {
      if (named.count(p.name) || interior.count(p.name))
        throw LevelError(file + ": point '" + p.name + "' is defined twice");
      named[p.name] = v;
    }
    ring.push_back({v, g.at[v], p.smooth});
  }
  {
    Polygon controls;
    for (const auto& c : ring) controls.push_back(c.at);
    if (signedArea(controls) < 0) {
      // Keep outlines clockwise on screen whichever way they were written.
      std::reverse(ring.begin(), ring.end());
    }
  }
  std::vector<int> outlineVertices;
  const auto outlineSegments = sampleSegments(ring, true);
  // Puts the curve points of a segment right behind the control point it starts from, which gives
  // the ring in drawing order.
  for (size_t i = 0; i < ring.size(); ++i) {
    outlineVertices.push_back(ring[i].vertex);
    for (Vec2 p : outlineSegments[i]) outlineVertices.push_back(g.add(p));
  }
  for (size_t i = 0; i < outlineVertices.size(); ++i)
    g.link(outlineVertices[i], outlineVertices[(i + 1) % outlineVertices.size()], file + ": the outline");
  Polygon outline;
  for (int v : outlineVertices) outline.push_back(g.at[v]);
  if (!isSimple(outline)) {
    // Say where, in the source's own units.
    std::string near;
    const size_t m = outline.size();
    for (size_t i = 0; i < m && near.empty(); ++i)
      for (size_t j = i + 2; j < m && near.empty(); ++j) {
        // Edges that share a corner are left out: j starts two further on, and this line skips the
        // first and last edge, which meet at the ring's start.
        if (i == 0 && j == m - 1) continue;
        if (segmentsCross(outline[i], outline[(i + 1) % m], outline[j], outline[(j + 1) % m])) {
          const Vec2 a = (outline[i] - Vec2{kOriginX, kOriginY}) * (1 / fit) + mid;
          const Vec2 b = (outline[j] - Vec2{kOriginX, kOriginY}) * (1 / fit) + mid;
          near = " near (" + std::to_string(int(std::lround(a.x))) + ", " + std::to_string(int(std::lround(a.y))) +
                 ") and (" + std::to_string(int(std::lround(b.x))) + ", " + std::to_string(int(std::lround(b.y))) + ")";
        }
      }
    throw LevelError(file + ": the outline crosses itself" + near);
  }

  // The cuts.
  for (const auto& cut : src.cuts) {
    const std::string where = file + ":" + std::to_string(cut.line) + ": cut";
    std::vector<Control> run;
    for (size_t i = 0; i < cut.points.size(); ++i) {
      const SourcePoint& p = cut.points[i];
      int v;
      if (p.reference) {
        if (auto it = named.find(p.name); it != named.end()) {
          v = it->second;
        } else if (auto jt = interior.find(p.name); jt != interior.end()) {
          // An interior point becomes a vertex when a cut first uses it and then moves to the
          // named ones. Later cuts find it there and share the vertex, which is what joins the
          // cuts.
          v = g.add(jt->second);
          named[p.name] = v;
          interior.erase(jt);
        } else {
          throw LevelError(where + " names the unknown point '" + p.name + "'");
        }
      } else if (i == 0 || i + 1 == cut.points.size()) {
        // An end given by its coordinates must land on a point already drawn.
        const Vec2 at = place(p.at);
        v = -1;
        // Searches all vertices so far, including curve samples and earlier cuts. A cut that ends
        // on another cut's point by coordinates must therefore come after it in the source.
        for (size_t k = 0; k < g.at.size(); ++k)
          if (distance(g.at[k], at) < 1e-6) v = int(k);
        if (v < 0)
          throw LevelError(where + " ends at (" + std::to_string(p.at.x) + ", " + std::to_string(p.at.y) +
                           "), where no point of the outline or of another cut lies");
      } else {
        // A point in the middle of a cut gets a vertex of its own; meeting another cut there takes
        // a named point.
        v = g.add(place(p.at));
      }
      run.push_back({v, g.at[v], p.smooth});
    }
    const auto segments = sampleSegments(run, false);
    // Links the control points through their curve samples in a chain. With no samples the two
    // control points are linked directly.
    for (size_t i = 0; i + 1 < run.size(); ++i) {
      int from = run[i].vertex;
      for (Vec2 p : segments[i]) {
        const int v = g.add(p);
        g.link(from, v, where);
        from = v;
      }
      g.link(from, run[i + 1].vertex, where);
    }
  }
  // Points still in the map were defined but not used by a cut, which is reported as a mistake in
  // the source.
  if (!interior.empty()) throw LevelError(file + ": point '" + interior.begin()->first + "' is on no cut");

  // No two edges may cross; every vertex closes a face on both sides.
  {
    std::vector<std::pair<int, int>> list(g.edges.begin(), g.edges.end());
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j) {
        const auto [a, b] = list[i];
        const auto [c, d] = list[j];
        if (segmentsCross(g.at[a], g.at[b], g.at[c], g.at[d]))
          throw LevelError(file + ": lines cross near (" + std::to_string(int(g.at[a].x)) + ", " +
                           std::to_string(int(g.at[a].y)) + ") without a shared point");
      }
    // A vertex with a single edge would send the face walk back along the edge it came from,
    // giving a face with a spike in it.
    for (size_t v = 0; v < g.at.size(); ++v)
      if (g.adjacent[v].size() < 2) throw LevelError(file + ": a cut ends loose inside the outline");
  }

  // Faces: sort each vertex's neighbours by angle and walk half-edges; the
  // faces with positive area lie inside the outline.
  for (size_t v = 0; v < g.at.size(); ++v) {
    // The walk below relies on the neighbours being in order around the vertex, so this must be
    // done after the last link.
    auto& adj = g.adjacent[v];
    std::sort(adj.begin(), adj.end(), [&](int a, int b) {
      const Vec2 da = g.at[a] - g.at[v], db = g.at[b] - g.at[v];
      return std::atan2(da.y, da.x) < std::atan2(db.y, db.x);
    });
  }
  std::map<std::pair<int, int>, int> faceOf;  // half-edge -> face
  std::vector<std::vector<int>> faces;
  for (size_t u = 0; u < g.at.size(); ++u) {
    for (int v0 : g.adjacent[u]) {
      // Each edge is walked once in each direction, and a direction belongs to exactly one face.
      // One that already has a face is skipped.
      if (faceOf.count({int(u), v0})) continue;
      std::vector<int> cycle;
      int a = int(u), b = v0;
      const int id = int(faces.size());
      while (!faceOf.count({a, b})) {
        faceOf[{a, b}] = id;
        cycle.push_back(a);
        const auto& adj = g.adjacent[b];
        const size_t k = std::find(adj.begin(), adj.end(), a) - adj.begin();
        // Arriving at b from a, the walk leaves by the neighbour just before a in angular order,
        // so it keeps to one face. Adding size - 1 steps back with wrapping: position 0 of 3 leads
        // to 2.
        const int c = adj[(k + adj.size() - 1) % adj.size()];
        a = b;
        b = c;
      }
      faces.push_back(cycle);
    }
  }
  std::vector<int> inner;
  for (size_t f = 0; f < faces.size(); ++f) {
    Polygon p;
    for (int v : faces[f]) p.push_back(g.at[v]);
    // Around the outside the walk runs the other way, so that face has negative area and is
    // dropped. For the square (0,0), (1,0), (1,1), (0,1), the walk in this order has area +1 and
    // its reverse -1.
    if (signedArea(p) > 0) inner.push_back(int(f));
  }

  // Name the faces by the parts' inside points.
  Level level;
  level.slot = slot;
  level.title = src.title;
  level.seed = src.seed;
  level.overlap = src.overlap;
  level.outline = outline;
  std::map<std::string, int> partIndex;
  std::vector<int> faceToPart(faces.size(), -1);
  std::vector<BuiltPart> parts;
  // Runs parallel to parts: the entry at i is the face that part i was made from.
  std::vector<int> partFace;
  for (const auto& sp : src.parts) {
    const std::string where = file + ":" + std::to_string(sp.line) + ": part '" + sp.name + "'";
    if (partIndex.count(sp.name)) throw LevelError(where + " is defined twice");
    if (sp.name == "shape" || sp.name == "tutorialPart") throw LevelError(where + ": that name is reserved");
    const Vec2 q = place(sp.inside);
    int found = -1;
    for (int f : inner) {
      Polygon p;
      for (int v : faces[f]) p.push_back(g.at[v]);
      if (contains(p, q)) found = f;
    }
    if (found < 0) throw LevelError(where + ": its inside point lies in no part of the outline");
    if (faceToPart[found] >= 0)
      throw LevelError(where + ": its inside point lies in the same part as '" + parts[faceToPart[found]].name + "'");
    // Read before the push below, so the size is the index this part will get.
    faceToPart[found] = int(parts.size());
    partIndex[sp.name] = int(parts.size());
    BuiltPart bp;
    bp.name = sp.name;
    bp.root = sp.root;
    bp.tutorial = sp.tutorial;
    bp.foldDegrees = sp.foldDegrees;
    for (int v : faces[found]) bp.polygon.push_back(g.at[v]);
    parts.push_back(std::move(bp));
    partFace.push_back(found);
  }
  // With the checks above this makes faces and parts match one to one: a part takes one free face,
  // and here no inner face may be left over.
  for (int f : inner)
    if (faceToPart[f] < 0) {
      const Vec2 c = centroid([&] { Polygon p; for (int v : faces[f]) p.push_back(g.at[v]); return p; }());
      const Vec2 srcAt = (c - Vec2{kOriginX, kOriginY}) * (1 / fit) + mid;
      throw LevelError(file + ": the part around (" + std::to_string(int(std::lround(srcAt.x))) + ", " +
                       std::to_string(int(std::lround(srcAt.y))) + ") has no 'part' line");
    }

  // The hinge tree.
  int root = -1, tutorials = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].root) {
      if (root >= 0) throw LevelError(file + ": more than one root part");
      root = int(i);
    }
    tutorials += parts[i].tutorial;
  }
  if (root < 0) throw LevelError(file + ": no root part");
  if (tutorials > 1) throw LevelError(file + ": more than one tutorial part");
  for (size_t i = 0; i < parts.size(); ++i) {
    // The indexes of parts and src.parts agree because the loop above adds one part for each
    // source line or throws.
    const SourcePart& sp = src.parts[i];
    if (sp.root) continue;
    const std::string where = file + ":" + std::to_string(sp.line) + ": part '" + sp.name + "'";
    auto it = partIndex.find(sp.parent);
    if (it == partIndex.end()) throw LevelError(where + " hangs from the unknown part '" + sp.parent + "'");
    const int parent = it->second;
    parts[i].parent = parent;
    // The cut shared with the parent: half-edges of this face whose twins lie in the parent's face.
    const auto& cycle = faces[partFace[i]];
    const int n = int(cycle.size());
    std::vector<bool> shared(n);
    for (int k = 0; k < n; ++k) {
      // Two neighbouring faces walk their common edge in opposite directions: 4 to 9 in one is 9
      // to 4 in the other. Looking up the reversed pair tells which face lies across the edge.
      auto tw = faceOf.find({cycle[(k + 1) % n], cycle[k]});
      shared[k] = tw != faceOf.end() && tw->second == partFace[parent];
    }
    if (std::none_of(shared.begin(), shared.end(), [](bool b) { return b; }))
      throw LevelError(where + " does not touch its parent '" + sp.parent + "'");
    Vec2 pivot;
    if (sp.pivot) {
      Vec2 want;
      if (sp.pivot->reference) {
        auto nv = named.find(sp.pivot->name);
        if (nv == named.end()) throw LevelError(where + ": unknown pivot point '" + sp.pivot->name + "'");
        want = g.at[nv->second];
      } else {
        want = place(sp.pivot->at);
      }
      // A given pivot is moved to the nearest point of the shared cut, so the hinge lies on the
      // cut even when the source's point is a little off it.
      double best = 1e300;
      for (int k = 0; k < n; ++k) {
        if (!shared[k]) continue;
        const Vec2 c = closestOnSegment(want, g.at[cycle[k]], g.at[cycle[(k + 1) % n]]);
        if (distance(c, want) < best) best = distance(c, want), pivot = c;
      }
    } else {
      // The middle, by length, of the longest run of shared edges.
      int bestStart = -1, bestLen = 0;
      double bestLength = -1;
      for (int k = 0; k < n; ++k) {
        // A run is measured from its first edge only, one whose predecessor is not shared. The
        // indexes wrap, so a run across the start of the cycle is not split in two.
        if (!shared[k] || shared[(k + n - 1) % n]) continue;
        double len = 0;
        int m = 0;
        while (m < n && shared[(k + m) % n]) len += distance(g.at[cycle[(k + m) % n]], g.at[cycle[(k + m + 1) % n]]), ++m;
        // On equal lengths the earlier run stays.
        if (len > bestLength) bestLength = len, bestStart = k, bestLen = m;
      }
      // When all edges are shared, no edge starts a run. Length 0 then puts the pivot on the first
      // vertex of the cycle.
      if (bestStart < 0) bestStart = 0, bestLen = n, bestLength = 0;  // shares its whole outline
      double half = bestLength / 2;
      for (int m = 0; m < bestLen; ++m) {
        const Vec2 a = g.at[cycle[(bestStart + m) % n]], b = g.at[cycle[(bestStart + m + 1) % n]];
        const double l = distance(a, b);
        // Walks edges until half the length is used up. With lengths 3, 5 and 2, half is 5: the
        // first edge leaves 2, and the pivot lies 2/5 along the second. The last edge is taken in
        // any case, in case rounding leaves a remainder.
        if (half <= l || m == bestLen - 1) {
          pivot = a + (b - a) * (l > 0 ? std::min(1.0, half / l) : 0);
          break;
        }
        half -= l;
      }
    }
    parts[i].pivot = pivot;
  }
  // Every part reaches the root, and no part hangs from itself through others.
  for (size_t i = 0; i < parts.size(); ++i) {
    int at = int(i), steps = 0;
    while (at != root) {
      at = parts[at].parent;
      // A path to the root visits no part twice, so more steps than there are parts means the
      // parents form a ring.
      if (++steps > int(parts.size()))
        throw LevelError(file + ": part '" + parts[i].name + "' hangs in a ring, not from the root");
    }
  }
  // Tree order: the root, then breadth first, children in source order.
  std::vector<int> order{root};
  // The list grows while it is being read, so it is walked by index; pushing could invalidate
  // iterators. Parents end up before their children.
  for (size_t k = 0; k < order.size(); ++k)
    for (size_t i = 0; i < parts.size(); ++i)
      if (parts[i].parent == order[k]) order.push_back(int(i));
  std::vector<int> newIndex(parts.size());
  // Turns the order around: with order 2, 0, 1 the old part 2 becomes 0, part 0 becomes 1 and part
  // 1 becomes 2. Parent numbers are translated with this table below.
  for (size_t k = 0; k < order.size(); ++k) newIndex[order[k]] = int(k);
  for (int i : order) {
    BuiltPart p = parts[i];
    if (p.parent >= 0) p.parent = newIndex[p.parent];
    level.parts.push_back(std::move(p));
  }
  // Filled after the reordering, so the child lists hold the new numbers.
  for (size_t i = 0; i < level.parts.size(); ++i)
    if (level.parts[i].parent >= 0) level.parts[level.parts[i].parent].children.push_back(int(i));
  // One default pose for each part, so that start can be indexed like parts from here on.
  level.start.assign(level.parts.size(), Pose{});
  return level;
}

}  // namespace levelkit

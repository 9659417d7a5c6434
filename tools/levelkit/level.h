// A level as the tools see it: the readable source, and the picture it builds
// into (parts that tile the outline, the hinge tree, the start poses).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "geometry.h"

namespace levelkit {

// A fault in a level source or in built data, with the place it was found.
class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SourcePoint {
  std::string name;  // empty for an unnamed point
  Vec2 at;
  bool smooth = false;  // the curve passes smoothly through it
  bool reference = false;  // names a point defined elsewhere
};

struct SourcePart {
  std::string name;
  Vec2 inside;  // any point inside the part
  bool root = false;
  bool tutorial = false;
  std::string parent;
  std::optional<SourcePoint> pivot;  // default: the middle of the shared cut
  std::optional<double> foldDegrees;  // fixed start fold; default: searched
  int line = 0;
};

struct SourceCut {
  std::vector<SourcePoint> points;  // first and last name points of the outline or of other cuts
  int line = 0;
};

struct LevelSource {
  std::string file;
  std::string title;
  unsigned seed = 1;
  double size = 0.5;        // share of the visible stage the picture may fill
  double overlap = 0.12;    // share of the parts' area that may lie under other parts
  std::vector<SourcePoint> outline;
  std::vector<SourcePoint> points;  // named interior points
  std::vector<SourceCut> cuts;
  std::vector<SourcePart> parts;
};

LevelSource parseLevelSource(const std::string& text, const std::string& file);
LevelSource readLevelSource(const std::string& path);

struct BuiltPart {
  std::string name;     // also the part's unique id
  bool root = false;
  bool tutorial = false;
  int parent = -1;      // index into Level::parts, -1 for the root
  Vec2 pivot;           // hinge to the parent, scene units
  Polygon polygon;      // solved outline in scene units, clockwise on screen
  std::optional<double> foldDegrees;
  std::vector<int> children;
};

// The visible part of the scene (scene units) when the level is shown on the
// 640 x 480 design stage at its slot's scale and offsets.
Box visibleScene(int slot, const Polygon& outline);

struct Level {
  int slot = 0;
  std::string title;
  unsigned seed = 1;
  double overlap = 0.12;
  Polygon outline;                 // scene units
  std::vector<BuiltPart> parts;    // tree order: the root first, every parent before its children
  std::vector<Pose> start;         // per part, the fold that takes the solved pose to the start pose
};

// Scales the source into the slot's stage, cuts the outline into parts and
// builds the hinge tree. Start poses are left to fold().
Level buildLevel(const LevelSource& source, int slot);

// Searches start poses (seeded, deterministic) and stores them in level.start.
struct FoldReport {
  double overlapShare = 0;  // share of the parts' area lying under other parts
  int tries = 0;
};
FoldReport fold(Level& level);

// The start pose of every part by folding each joint by its angle (radians).
std::vector<Pose> foldPoses(const Level& level, const std::vector<double>& jointAngles);

}  // namespace levelkit
